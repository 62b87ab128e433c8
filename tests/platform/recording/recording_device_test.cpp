// The recording device: default states, state tracking, what draws record,
// resources in memory, effects, failure injection and the log helpers.
#include "platform/recording/recording_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/image/image_file.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"
#include "tests/support/refused_files.h"

namespace Orka::Platform {
namespace {

class RecordingDeviceTest : public ::testing::Test {
 protected:
  RecordingDevice device{64, 48};
};

TEST_F(RecordingDeviceTest, StartsWithDirect3DDefaultStates) {
  struct Case {
    RenderState state;
    uint32_t value;
  };
  const Case cases[] = {
      {RenderState::kZEnable, 1},          {RenderState::kZWriteEnable, 1},
      {RenderState::kSrcBlend, kBlendOne}, {RenderState::kDestBlend, kBlendZero},
      {RenderState::kCullMode, kCullCCW},  {RenderState::kAlphaBlendEnable, 0},
      {RenderState::kLighting, 1},         {RenderState::kScissorTestEnable, 0},
      {RenderState::kBlendFactor, 0xFFFFFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(device.GetRenderState(c.state), c.value) << static_cast<int>(c.state);
  EXPECT_EQ(device.GetViewport(), (Viewport{0, 0, 64, 48, 0.0f, 1.0f}));
  EXPECT_EQ(device.GetBackBufferDesc(), (SurfaceDesc{Format::kX8R8G8B8, 64, 48}));
  for (TransformKind kind : {TransformKind::kWorld, TransformKind::kView, TransformKind::kProjection})
    EXPECT_EQ(device.GetTransform(kind), Matrix::Identity());
  EXPECT_EQ(device.GetTexture(0), nullptr);
  EXPECT_TRUE(device.Calls().empty());
}

// The sampler states mirror the GL device's: the same defaults on every
// stage, the same values refused, recorded calls, and draws that carry them.
TEST_F(RecordingDeviceTest, SamplerStatesStartAtTheDefaultsAndTravelWithDraws) {
  for (uint32_t stage = 0; stage < RecordingDevice::kStages; ++stage) {
    EXPECT_EQ(device.CurrentDrawState().samplers[stage], SamplerStates{}) << stage;
    EXPECT_EQ(device.GetSamplerState(stage, SamplerState::kMagFilter), kFilterPoint);
    EXPECT_EQ(device.GetSamplerState(stage, SamplerState::kMipFilter), kFilterNone);
    EXPECT_EQ(device.GetSamplerState(stage, SamplerState::kAddressV), kAddressWrap);
  }
  EXPECT_EQ(device.SetSamplerState(2, SamplerState::kMinFilter, kFilterLinear), kOk);
  EXPECT_EQ(device.SetSamplerState(8, SamplerState::kMinFilter, kFilterLinear), kFail);
  EXPECT_EQ(device.SetSamplerState(0, SamplerState::kMinFilter, kFilterNone), kFail);
  EXPECT_EQ(device.SetSamplerState(0, SamplerState::kAddressU, 5), kFail);
  const auto calls = device.CallsOf(CallKind::kSetSamplerState);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].stage, 2u);
  EXPECT_EQ(calls[0].samplerState, SamplerState::kMinFilter);
  EXPECT_EQ(calls[0].value, kFilterLinear);
  EXPECT_EQ(calls[1].result, kFail);

  device.SetFvf(kFvfSceneVertex);
  const SceneVertex tri[3] = {};
  device.DrawPrimitiveUP(PrimitiveType::kTriangleList, 1, tri, sizeof(SceneVertex));
  SamplerStates expected;
  expected.minFilter = kFilterLinear;
  EXPECT_EQ(device.Draws().back().draw.samplers[2], expected);
  EXPECT_EQ(device.Draws().back().draw.samplers[0], SamplerStates{});
}

TEST_F(RecordingDeviceTest, DrawFromMemoryRecordsVerticesAndStates) {
  auto texture = device.CreateTexture(4, 4, 1, Format::kA8R8G8B8, Pool::kManaged);
  ASSERT_TRUE(texture);
  Matrix world = Matrix::Identity();
  world.m[3][0] = 5.0f;
  device.SetTransform(TransformKind::kWorld, world);
  device.SetRenderState(RenderState::kAlphaBlendEnable, 1);
  device.SetRenderState(RenderState::kSrcBlend, kBlendSrcAlpha);
  device.SetRenderState(RenderState::kDestBlend, kBlendInvSrcAlpha);
  device.SetRenderState(RenderState::kBlendFactor, 0x80808080);
  device.SetRenderState(RenderState::kScissorTestEnable, 1);
  device.SetScissorRect({1, 2, 30, 40});
  device.SetTexture(0, texture.get());
  device.SetFvf(kFvfScreenVertex);
  device.ClearLog();

  const ScreenVertex quad[4] = {{0, 0, 0, 1, 0xFF0000FF, 0, 0},
                                {10, 0, 0, 1, 0xFF00FF00, 1, 0},
                                {10, 10, 0, 1, 0xFFFF0000, 1, 1},
                                {0, 10, 0, 1, 0xFFFFFFFF, 0, 1}};
  ASSERT_EQ(device.BeginScene(), kOk);
  ASSERT_EQ(device.DrawPrimitiveUP(PrimitiveType::kTriangleFan, 2, quad, sizeof(ScreenVertex)), kOk);

  const auto draws = device.Draws();
  ASSERT_EQ(draws.size(), 1u);
  const RecordedCall& draw = draws[0];
  EXPECT_EQ(draw.kind, CallKind::kDrawPrimitiveUP);
  EXPECT_EQ(draw.primitive, PrimitiveType::kTriangleFan);
  EXPECT_EQ(draw.primitiveCount, 2u);
  EXPECT_EQ(draw.fvf, kFvfScreenVertex);
  const auto vertices = draw.ScreenVertices();
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(vertices[2].x, 10.0f);
  EXPECT_EQ(vertices[2].diffuse, 0xFFFF0000u);
  EXPECT_TRUE(draw.SceneVertices().empty()) << "stride does not match a scene vertex";
  EXPECT_TRUE(draw.draw.alphaBlendEnable);
  EXPECT_EQ(draw.draw.srcBlend, kBlendSrcAlpha);
  EXPECT_EQ(draw.draw.destBlend, kBlendInvSrcAlpha);
  EXPECT_EQ(draw.draw.blendFactor, 0x80808080u);
  EXPECT_TRUE(draw.draw.scissorTestEnable);
  EXPECT_EQ(draw.draw.scissorRect, (PixelRect{1, 2, 30, 40}));
  EXPECT_EQ(draw.draw.world, world);
  EXPECT_EQ(draw.draw.texture0, texture.get());
  EXPECT_TRUE(draw.draw.inScene);
  EXPECT_EQ(draw.draw.effect, nullptr);
  EXPECT_EQ(draw.draw.pass, -1);

  // The record is a copy: later changes to the source do not alter it.
  device.SetRenderState(RenderState::kAlphaBlendEnable, 0);
  EXPECT_TRUE(device.Draws()[0].draw.alphaBlendEnable);
}

TEST_F(RecordingDeviceTest, DrawFromVertexBufferCopiesTheBoundRange) {
  auto buffer = device.CreateVertexBuffer(6 * sizeof(SceneVertex), kFvfSceneVertex, Pool::kManaged);
  ASSERT_TRUE(buffer);
  void* data = nullptr;
  ASSERT_EQ(buffer->Lock(&data), kOk);
  auto* vertices = static_cast<SceneVertex*>(data);
  for (int i = 0; i < 6; ++i) vertices[i] = SceneVertex{float(i), 0, 0, 0, 0, 1, 0, 0};
  ASSERT_EQ(buffer->Unlock(), kOk);

  device.SetStreamSource(0, buffer.get(), 0, sizeof(SceneVertex));
  device.SetFvf(kFvfSceneVertex);
  ASSERT_EQ(device.DrawPrimitive(PrimitiveType::kTriangleList, 3, 1), kOk);
  const auto drawn = device.Draws().at(0).SceneVertices();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].x, 3.0f);
  EXPECT_EQ(drawn[2].x, 5.0f);
  EXPECT_EQ(device.Draws().at(0).buffer, buffer.get());

  // Past the end of the buffer: refused, nothing read.
  EXPECT_FALSE(Succeeded(device.DrawPrimitive(PrimitiveType::kTriangleList, 4, 1)));
  EXPECT_EQ(device.Draws().size(), 1u);
  EXPECT_EQ(device.CountOf(CallKind::kDrawPrimitive), 2u);

  // A released buffer is unbound, so a later draw cannot read freed memory.
  buffer.reset();
  EXPECT_EQ(device.GetStreamSource(0), nullptr);
  EXPECT_FALSE(Succeeded(device.DrawPrimitive(PrimitiveType::kTriangleList, 0, 1)));
}

TEST_F(RecordingDeviceTest, ReleasedTextureIsUnboundAndRecorded) {
  auto texture = device.CreateTexture(8, 8, 1, Format::kA8R8G8B8, Pool::kDefault);
  device.SetTexture(0, texture.get());
  const Texture* address = texture.get();
  EXPECT_EQ(device.LiveTextures(), 1);
  texture.reset();
  EXPECT_EQ(device.GetTexture(0), nullptr);
  EXPECT_EQ(device.LiveTextures(), 0);
  ASSERT_EQ(device.CallsOf(CallKind::kReleaseTexture).size(), 1u);
  EXPECT_EQ(device.CallsOf(CallKind::kReleaseTexture)[0].object, address);
}

TEST_F(RecordingDeviceTest, ResourcesMayOutliveTheDevice) {
  std::unique_ptr<Texture> texture;
  {
    RecordingDevice shortLived;
    texture = shortLived.CreateTexture(2, 2, 1, Format::kA8R8G8B8, Pool::kManaged);
  }
  LockedRect rect;
  EXPECT_EQ(texture->LockRect(0, &rect), kOk);
  EXPECT_EQ(texture->UnlockRect(0), kOk);
}

TEST_F(RecordingDeviceTest, TextureLevelsAndLocking) {
  auto texture = device.CreateTexture(16, 4, 0, Format::kA8R8G8B8, Pool::kManaged);
  ASSERT_TRUE(texture);
  ASSERT_EQ(texture->GetLevelCount(), 5u);  // 16x4, 8x2, 4x1, 2x1, 1x1
  EXPECT_EQ(texture->GetLevelDesc(2), (SurfaceDesc{Format::kA8R8G8B8, 4, 1}));
  EXPECT_EQ(texture->GetLevelDesc(4), (SurfaceDesc{Format::kA8R8G8B8, 1, 1}));
  EXPECT_EQ(texture->GetLevelDesc(5), SurfaceDesc{});

  LockedRect rect;
  ASSERT_EQ(texture->LockRect(1, &rect), kOk);
  EXPECT_EQ(rect.pitch, 32);
  static_cast<uint32_t*>(rect.bits)[8 + 3] = 0xDEADBEEF;  // row 1, column 3
  EXPECT_FALSE(Succeeded(texture->LockRect(1, &rect))) << "a level locks once";
  EXPECT_EQ(texture->UnlockRect(1), kOk);
  EXPECT_FALSE(Succeeded(texture->UnlockRect(1)));
  EXPECT_FALSE(Succeeded(texture->LockRect(5, &rect)));
  auto* recorded = static_cast<RecordingTexture*>(texture.get());
  EXPECT_EQ(recorded->Texels(1)[11], 0xDEADBEEFu);

  // A level count larger than the chain is clamped to the chain.
  EXPECT_EQ(device.CreateTexture(4, 4, 9, Format::kA8R8G8B8, Pool::kManaged)->GetLevelCount(), 3u);
}

TEST_F(RecordingDeviceTest, InvalidTextureRequestsFail) {
  struct Case {
    uint32_t width, height;
    Format format;
  };
  const Case cases[] = {{0, 4, Format::kA8R8G8B8},
                        {4, 0, Format::kA8R8G8B8},
                        {4, 4, Format::kUnknown},
                        {RecordingDevice::kMaxTextureSize + 1, 4, Format::kA8R8G8B8}};
  for (const Case& c : cases) {
    EXPECT_EQ(device.CreateTexture(c.width, c.height, 1, c.format, Pool::kManaged), nullptr)
        << c.width << "x" << c.height;
  }
  EXPECT_EQ(device.CountOf(CallKind::kCreateTexture), 4u);
  EXPECT_EQ(device.LiveTextures(), 0);
}

TEST_F(RecordingDeviceTest, TextureFromFileHoldsTheImageAndItsMips) {
  Mosa::Testing::TempFolder folder;
  const std::string path = folder.File("recording_device_test.png");
  // 2x2: red, green / blue, white, opaque.
  ASSERT_TRUE(WritePngFile(path, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
  auto texture = device.CreateTextureFromFile(path, Pool::kManaged);
  std::filesystem::remove(path);
  ASSERT_TRUE(texture);
  ASSERT_EQ(texture->GetLevelCount(), 2u);
  auto* recorded = static_cast<RecordingTexture*>(texture.get());
  EXPECT_EQ(recorded->Texels(0)[2], 0xFF0000FFu);
  // The 1x1 level is the average of the four texels.
  EXPECT_EQ(recorded->Texels(1)[0], 0xFF808080u);
  EXPECT_EQ(device.CallsOf(CallKind::kCreateTextureFromFile).at(0).path, path);

  EXPECT_EQ(device.CreateTextureFromFile("/nonexistent/none.png", Pool::kManaged), nullptr);
}

TEST_F(RecordingDeviceTest, ClearFillsTheViewportAndScissor) {
  device.SetViewport({8, 8, 16, 16, 0, 1});
  ASSERT_EQ(device.Clear(kClearTarget | kClearZBuffer, 0xFF112233, 1.0f, 0), kOk);
  std::vector<uint32_t> pixels;
  ASSERT_EQ(device.ReadBackBuffer(&pixels), kOk);
  ASSERT_EQ(pixels.size(), 64u * 48u);
  EXPECT_EQ(pixels[8 * 64 + 8], 0xFF112233u);
  EXPECT_EQ(pixels[23 * 64 + 23], 0xFF112233u);
  EXPECT_EQ(pixels[24 * 64 + 24], 0u);
  EXPECT_EQ(pixels[7 * 64 + 8], 0u);

  device.SetRenderState(RenderState::kScissorTestEnable, 1);
  device.SetScissorRect({10, 10, 12, 12});
  device.Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0);
  device.ReadBackBuffer(&pixels);
  EXPECT_EQ(pixels[10 * 64 + 10], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[12 * 64 + 12], 0xFF112233u);

  // A depth-only clear leaves the colours.
  device.Clear(kClearZBuffer, 0xFF000000, 1.0f, 0);
  device.ReadBackBuffer(&pixels);
  EXPECT_EQ(pixels[10 * 64 + 10], 0xFFFFFFFFu);

  const auto clears = device.CallsOf(CallKind::kClear);
  ASSERT_EQ(clears.size(), 3u);
  EXPECT_EQ(clears[0].clearFlags, kClearTarget | kClearZBuffer);
  EXPECT_EQ(clears[0].color, 0xFF112233u);
  EXPECT_EQ(clears[0].z, 1.0f);
}

TEST_F(RecordingDeviceTest, ViewportOutsideTheBackBufferIsRefused) {
  EXPECT_FALSE(Succeeded(device.SetViewport({60, 0, 10, 10, 0, 1})));
  EXPECT_EQ(device.GetViewport(), (Viewport{0, 0, 64, 48, 0, 1}));
  device.SetBackBufferSize(128, 96);
  EXPECT_EQ(device.GetViewport(), (Viewport{0, 0, 128, 96, 0, 1}));
  EXPECT_EQ(device.SetViewport({60, 0, 10, 10, 0, 1}), kOk);
}

TEST_F(RecordingDeviceTest, SceneNestingAndInjectedFailures) {
  EXPECT_FALSE(Succeeded(device.EndScene()));
  EXPECT_EQ(device.BeginScene(), kOk);
  EXPECT_FALSE(Succeeded(device.BeginScene()));
  EXPECT_EQ(device.EndScene(), kOk);

  device.InjectFailure(CallKind::kBeginScene, -7);
  EXPECT_EQ(device.BeginScene(), -7);
  EXPECT_FALSE(device.InScene());
  device.InjectFailure(CallKind::kCreateTexture);
  device.InjectFailure(CallKind::kCreateVertexBuffer);
  device.InjectFailure(CallKind::kCreateFont);
  EXPECT_EQ(device.CreateTexture(4, 4, 1, Format::kA8R8G8B8, Pool::kManaged), nullptr);
  EXPECT_EQ(device.CreateVertexBuffer(64, 0, Pool::kManaged), nullptr);
  EXPECT_EQ(device.CreateFont(FontDesc{}), nullptr);
  EXPECT_NE(device.CreateLine(), nullptr) << "only the named kinds fail";
  EXPECT_EQ(device.CallsOf(CallKind::kBeginScene).back().result, -7);

  device.ClearFailures();
  EXPECT_EQ(device.BeginScene(), kOk);
  EXPECT_NE(device.CreateTexture(4, 4, 1, Format::kA8R8G8B8, Pool::kManaged), nullptr);
}

class RecordingEffectTest : public RecordingDeviceTest {
 protected:
  void SetUp() override {
    path = folder.File("recording_effect_test.fx");
    std::ofstream(path) << "technique Specular\n";
  }
  Mosa::Testing::TempFolder folder;
  std::string path;
};

TEST_F(RecordingEffectTest, MissingFileFailsWithAnErrorText) {
  std::string errors;
  EXPECT_EQ(device.CreateEffectFromFile("/nonexistent/Basic.fx", &errors), nullptr);
  EXPECT_NE(errors.find("/nonexistent/Basic.fx"), std::string::npos) << errors;
  EXPECT_EQ(device.CreateEffectFromFile("/nonexistent/Basic.fx", nullptr), nullptr);

  device.InjectFailure(CallKind::kCreateEffectFromFile);
  errors.clear();
  EXPECT_EQ(device.CreateEffectFromFile(path, &errors), nullptr);
  EXPECT_FALSE(errors.empty());
}

// The same files as the GL device refuses, with the same reasons.
TEST_F(RecordingEffectTest, NoRegularEffectFileIsRefusedWithTheReason) {
  ScopedRecordingServices services;
  Mosa::Testing::RefusedFiles refused(folder.Path(), ".fx", "technique Specular\n", kEffectFile,
                                      "/dev/zero");
  ASSERT_TRUE(refused.Ready());
  for (const Mosa::Testing::RefusedFile& c : refused.Cases()) {
    SCOPED_TRACE(c.name);
    services.debugOutput.debug.clear();
    std::string errors;
    EXPECT_EQ(device.CreateEffectFromFile(c.path, &errors), nullptr);
    EXPECT_EQ(errors, c.path + ": file not found\n");
    EXPECT_EQ(services.debugOutput.debug, std::vector<std::string>{c.line});
  }
}

TEST_F(RecordingEffectTest, PassesAreRecordedAndTaggedOnDraws) {
  device.SetEffectPassCount(2);
  auto effect = device.CreateEffectFromFile(path, nullptr);
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->SetTechnique("Anything"), kOk);
  Matrix m = Matrix::Identity();
  m.m[0][1] = 2.0f;
  effect->SetMatrix("matWorldViewProj", m);
  effect->SetVector("vecLightDir", {0, 1, 0, 0});
  uint32_t passes = 0;
  ASSERT_EQ(effect->Begin(&passes), kOk);
  ASSERT_EQ(passes, 2u);
  const SceneVertex tri[3] = {};
  device.SetFvf(kFvfSceneVertex);
  for (uint32_t p = 0; p < passes; ++p) {
    ASSERT_EQ(effect->BeginPass(p), kOk);
    device.DrawPrimitiveUP(PrimitiveType::kTriangleList, 1, tri, sizeof(SceneVertex));
    ASSERT_EQ(effect->EndPass(), kOk);
  }
  EXPECT_FALSE(Succeeded(effect->BeginPass(2)));
  ASSERT_EQ(effect->End(), kOk);
  device.DrawPrimitiveUP(PrimitiveType::kTriangleList, 1, tri, sizeof(SceneVertex));

  const auto draws = device.Draws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].draw.effect, effect.get());
  EXPECT_EQ(draws[0].draw.pass, 0);
  EXPECT_EQ(draws[1].draw.pass, 1);
  EXPECT_EQ(draws[2].draw.effect, nullptr);

  const auto matrices = device.CallsOf(CallKind::kEffectSetMatrix);
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_EQ(matrices[0].name, "matWorldViewProj");
  EXPECT_EQ(matrices[0].matrix, m);
  auto* recorded = static_cast<RecordingEffect*>(effect.get());
  ASSERT_NE(recorded->GetVector("vecLightDir"), nullptr);
  EXPECT_EQ(recorded->GetVector("vecLightDir")->y, 1.0f);
  EXPECT_EQ(recorded->GetMatrix("unset"), nullptr);
}

TEST_F(RecordingEffectTest, ConfiguredTechniquesRefuseUnknownNames) {
  device.SetEffectTechniques({{"Specular", 1, {}}, {"Glow", 3, {}}});
  auto effect = device.CreateEffectFromFile(path, nullptr);
  ASSERT_TRUE(effect);
  auto* recorded = static_cast<RecordingEffect*>(effect.get());
  EXPECT_EQ(recorded->CurrentTechnique(), "Specular");
  EXPECT_FALSE(Succeeded(effect->SetTechnique("Missing")));
  EXPECT_EQ(recorded->CurrentTechnique(), "Specular");
  EXPECT_EQ(effect->SetTechnique("Glow"), kOk);
  uint32_t passes = 0;
  effect->Begin(&passes);
  EXPECT_EQ(passes, 3u);
  EXPECT_EQ(effect->Begin(&passes), kOk) << "begun again, as on the GL device";
  EXPECT_EQ(passes, 3u);
  effect->End();
  EXPECT_FALSE(Succeeded(effect->End()));
}

// As on the GL device: a technique's sampler settings are set at each
// BeginPass, stay after EndPass and are put back at End.
TEST_F(RecordingEffectTest, TechniqueSamplerSettingsLastFromTheirPassToEnd) {
  device.SetEffectTechniques(
      {{"Smooth", 2, {{0, SamplerState::kMagFilter, kFilterLinear}}}, {"Plain", 1, {}}});
  device.SetSamplerState(0, SamplerState::kMagFilter, kFilterPoint);
  auto effect = device.CreateEffectFromFile(path, nullptr);
  ASSERT_TRUE(effect);
  uint32_t passes = 0;
  ASSERT_EQ(effect->Begin(&passes), kOk);
  EXPECT_EQ(device.GetSamplerState(0, SamplerState::kMagFilter), kFilterPoint);
  ASSERT_EQ(effect->BeginPass(0), kOk);
  effect->EndPass();
  EXPECT_EQ(device.GetSamplerState(0, SamplerState::kMagFilter), kFilterLinear);
  const SceneVertex tri[3] = {};
  device.SetFvf(kFvfSceneVertex);
  ASSERT_EQ(device.DrawPrimitiveUP(PrimitiveType::kTriangleList, 1, tri, sizeof(SceneVertex)), kOk);
  EXPECT_EQ(device.Draws().back().draw.samplers[0].magFilter, kFilterLinear);
  effect->End();
  EXPECT_EQ(device.GetSamplerState(0, SamplerState::kMagFilter), kFilterPoint);
}

TEST_F(RecordingEffectTest, ReleasedEffectInAPassLeavesNoActivePass) {
  auto effect = device.CreateEffectFromFile(path, nullptr);
  uint32_t passes = 0;
  effect->Begin(&passes);
  effect->BeginPass(0);
  effect.reset();
  EXPECT_EQ(device.CurrentDrawState().effect, nullptr);
  EXPECT_EQ(device.CurrentDrawState().pass, -1);
}

TEST_F(RecordingDeviceTest, FontsAndLinesRecordWhatTheyDraw) {
  FontDesc desc;
  desc.height = -12;
  auto font = device.CreateFont(desc);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->DrawText("two\nlines", {0, 0, 100, 50}, kTextCenter, 0xFFFFFF00), 24);
  EXPECT_EQ(font->DrawText("", {0, 0, 100, 50}, 0, 0xFFFFFF00), 0);
  const auto texts = device.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "two\nlines");
  EXPECT_EQ(texts[0].rect, (PixelRect{0, 0, 100, 50}));
  EXPECT_EQ(texts[0].textFlags, kTextCenter);
  EXPECT_EQ(texts[0].color, 0xFFFFFF00u);
  EXPECT_EQ(texts[0].font.height, -12);
  EXPECT_EQ(texts[0].object, font.get());

  // Half the line height per character of the widest line, code points
  // counted, and nothing recorded: tests can predict what a text measures.
  device.ClearLog();
  const struct {
    const char* text;
    int32_t width;
  } measures[] = {{"", 0}, {"abc", 18}, {"two\nlines", 30}, {"\xC3\xA9t\xC3\xA9", 18}};
  for (const auto& measure : measures) {
    EXPECT_EQ(font->MeasureText(measure.text), measure.width) << measure.text;
  }
  EXPECT_TRUE(device.Texts().empty());

  auto line = device.CreateLine();
  ASSERT_TRUE(line);
  const LinePoint points[2] = {{1, 2}, {3, 4}};
  line->SetWidth(2.0f);
  EXPECT_EQ(line->Begin(), kOk);
  EXPECT_EQ(line->Draw(points, 2, 0xFF00FF00), kOk);
  EXPECT_EQ(line->End(), kOk);
  const auto lines = device.CallsOf(CallKind::kLineDraw);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].points.size(), 2u);
  EXPECT_EQ(lines[0].points[1].y, 4.0f);
  EXPECT_EQ(lines[0].lineWidth, 2.0f);
}

TEST_F(RecordingDeviceTest, KindsListTheCallsInOrder) {
  device.Clear(kClearTarget, 0, 1, 0);
  device.BeginScene();
  device.SetFvf(kFvfSceneVertex);
  device.EndScene();
  device.ShowCursor(false);
  EXPECT_EQ(device.Kinds(), (std::vector<CallKind>{CallKind::kClear, CallKind::kBeginScene,
                                                   CallKind::kSetFvf, CallKind::kEndScene,
                                                   CallKind::kShowCursor}));
  EXPECT_FALSE(device.IsCursorShown());
  EXPECT_STREQ(CallKindName(CallKind::kDrawPrimitiveUP), "DrawPrimitiveUP");
  device.ClearLog();
  EXPECT_TRUE(device.Calls().empty());
  EXPECT_EQ(device.GetFvf(), kFvfSceneVertex) << "clearing the log keeps the state";
}

}  // namespace
}  // namespace Orka::Platform
