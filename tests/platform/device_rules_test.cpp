// The device rules: one table of calls run against the recording device and
// against the GL device on a headless EGL context. Each call is taken by
// both or refused by both; a refused call fails and leaves every state as it
// was, a taken one sets what it names. Beside the table, a clear covers the
// same pixels on both.
#include "platform/device_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/recording/recording_device.h"
#include "tests/platform/gl/gl_fixture.h"
#include "tests/support/child_process.h"

namespace Orka::Platform::Testing {
namespace {

enum class Kind { kRecording, kGL };

// What the Device interface lets one read back: the state a refused call
// must leave alone.
struct Readable {
  Viewport viewport;
  PixelRect scissorRect;
  RenderStates states;
  std::array<SamplerStates, DeviceRules::kStages> samplers;
  Matrix world, view, projection;
  bool operator==(const Readable&) const = default;
};

constexpr RenderState kAllStates[] = {
    RenderState::kZEnable,         RenderState::kZWriteEnable,     RenderState::kSrcBlend,
    RenderState::kDestBlend,       RenderState::kCullMode,         RenderState::kAlphaBlendEnable,
    RenderState::kLighting,        RenderState::kScissorTestEnable, RenderState::kBlendFactor};
constexpr SamplerState kAllSamplerStates[] = {
    SamplerState::kAddressU,  SamplerState::kAddressV,  SamplerState::kBorderColor,
    SamplerState::kMagFilter, SamplerState::kMinFilter, SamplerState::kMipFilter};

Readable ReadStates(const Device& device) {
  Readable r;
  r.viewport = device.GetViewport();
  r.scissorRect = device.GetScissorRect();
  for (RenderState state : kAllStates) *r.states.Field(state) = device.GetRenderState(state);
  for (uint32_t stage = 0; stage < DeviceRules::kStages; ++stage)
    for (SamplerState state : kAllSamplerStates)
      *r.samplers[stage].Field(state) = device.GetSamplerState(stage, state);
  r.world = device.GetTransform(TransformKind::kWorld);
  r.view = device.GetTransform(TransformKind::kView);
  r.projection = device.GetTransform(TransformKind::kProjection);
  return r;
}

// An effect file both devices take: technique "Two" of two passes (the
// recording device is told of it).
constexpr const char* kEffectText = R"(technique Two
pass First
vertex
in vec3 inPosition;
void main() { gl_Position = vec4(inPosition, 1.0); }
fragment
out vec4 color;
void main() { color = vec4(1.0); }
end
pass Second
vertex
in vec3 inPosition;
void main() { gl_Position = vec4(inPosition, 1.0); }
fragment
out vec4 color;
void main() { color = vec4(0.5); }
end
)";

// Resources a case makes in its set-up and uses in its call.
struct Scratch {
  std::string effectPath;
  std::unique_ptr<Effect> effect;
  std::unique_ptr<Line> line;
  uint32_t passes = 0;
  std::unique_ptr<VertexBuffer> buffer;
  std::unique_ptr<Texture> texture;
  std::vector<ScreenVertex> screen = std::vector<ScreenVertex>(8);
  std::vector<SceneVertex> scene = std::vector<SceneVertex>(8);
};

using Step = std::function<void(Device&, Scratch&)>;
using Call = std::function<Result(Device&, Scratch&)>;
using Check = std::function<void(const Device&, Scratch&)>;

Result Made(const void* resource) { return resource ? kOk : kFail; }

// A buffer of three scene vertices, bound as stream 0 with the given offset
// and stride, scene vertices as the format.
Step SceneBuffer(uint32_t offset = 0, uint32_t stride = sizeof(SceneVertex)) {
  return [=](Device& d, Scratch& s) {
    s.buffer = d.CreateVertexBuffer(3 * sizeof(SceneVertex), kFvfSceneVertex, Pool::kManaged);
    ASSERT_TRUE(s.buffer);
    d.SetStreamSource(0, s.buffer.get(), offset, stride);
    d.SetFvf(kFvfSceneVertex);
  };
}

Step ScreenFormat() {
  return [](Device& d, Scratch&) { d.SetFvf(kFvfScreenVertex); };
}

// The effect, made and then taken as far as the given calls go.
enum class EffectAt { kMade, kBegun, kInFirstPass, kFirstPassEnded };
Step EffectUpTo(EffectAt at) {
  return [=](Device& d, Scratch& s) {
    s.effect = d.CreateEffectFromFile(s.effectPath, nullptr);
    ASSERT_TRUE(s.effect);
    if (at == EffectAt::kMade) return;
    ASSERT_EQ(s.effect->Begin(&s.passes), kOk);
    if (at == EffectAt::kBegun) return;
    ASSERT_EQ(s.effect->BeginPass(0), kOk);
    if (at == EffectAt::kInFirstPass) return;
    ASSERT_EQ(s.effect->EndPass(), kOk);
  };
}

Step MadeLine(bool begun) {
  return [=](Device& d, Scratch& s) {
    s.line = d.CreateLine();
    ASSERT_TRUE(s.line);
    if (begun) {
      ASSERT_EQ(s.line->Begin(), kOk);
    }
  };
}

Call DrawScreen(PrimitiveType type, uint32_t primitives, uint32_t stride = sizeof(ScreenVertex)) {
  return [=](Device& d, Scratch& s) {
    return d.DrawPrimitiveUP(type, primitives, s.screen.data(), stride);
  };
}

Call SetState(RenderState state, uint32_t value) {
  return [=](Device& d, Scratch&) { return d.SetRenderState(state, value); };
}

Check StateIs(RenderState state, uint32_t value) {
  return [=](const Device& d, Scratch&) { EXPECT_EQ(d.GetRenderState(state), value); };
}

struct RuleCase {
  std::string name;
  Step setUp;  // may be empty
  Call call;
  bool taken;
  Check after;  // what a taken call set; may be empty
};

std::vector<RuleCase> Cases() {
  const Viewport inside{8, 4, 16, 12, 0.25f, 0.75f};
  const PixelRect scissor{4, 6, 20, 30};
  std::vector<RuleCase> cases = {
      // Viewports lie inside the back buffer (64 x 48).
      {"viewport of the whole back buffer", {},
       [](Device& d, Scratch&) { return d.SetViewport({0, 0, 64, 48, 0, 1}); }, true,
       [](const Device& d, Scratch&) { EXPECT_EQ(d.GetViewport(), (Viewport{0, 0, 64, 48, 0, 1})); }},
      {"viewport inside the back buffer", {},
       [=](Device& d, Scratch&) { return d.SetViewport(inside); }, true,
       [=](const Device& d, Scratch&) { EXPECT_EQ(d.GetViewport(), inside); }},
      {"empty viewport at the far corner", {},
       [](Device& d, Scratch&) { return d.SetViewport({64, 48, 0, 0, 0, 1}); }, true, {}},
      {"viewport past the right edge", {},
       [](Device& d, Scratch&) { return d.SetViewport({60, 0, 5, 48, 0, 1}); }, false, {}},
      {"viewport past the bottom edge", {},
       [](Device& d, Scratch&) { return d.SetViewport({0, 40, 64, 9, 0, 1}); }, false, {}},
      {"viewport whose right edge wraps 32 bits", {},
       [](Device& d, Scratch&) { return d.SetViewport({0xFFFFFFF0u, 0, 0x20, 8, 0, 1}); }, false, {}},

      // Scissor rectangles may be empty or larger than the back buffer, not
      // inverted.
      {"scissor rectangle inside", {},
       [=](Device& d, Scratch&) { return d.SetScissorRect(scissor); }, true,
       [=](const Device& d, Scratch&) { EXPECT_EQ(d.GetScissorRect(), scissor); }},
      {"empty scissor rectangle", {},
       [](Device& d, Scratch&) { return d.SetScissorRect({10, 10, 10, 10}); }, true,
       [](const Device& d, Scratch&) { EXPECT_EQ(d.GetScissorRect(), (PixelRect{10, 10, 10, 10})); }},
      {"scissor rectangle beyond the back buffer", {},
       [](Device& d, Scratch&) { return d.SetScissorRect({-10, -10, 100, 100}); }, true, {}},
      {"scissor rectangle with right before left", {},
       [](Device& d, Scratch&) { return d.SetScissorRect({20, 0, 10, 10}); }, false, {}},
      {"scissor rectangle with bottom above top", {},
       [](Device& d, Scratch&) { return d.SetScissorRect({0, 20, 10, 10}); }, false, {}},

      // Render states: known states with values they take.
      {"depth test off", {}, SetState(RenderState::kZEnable, 0), true,
       StateIs(RenderState::kZEnable, 0)},
      {"depth writes off", {}, SetState(RenderState::kZWriteEnable, 0), true,
       StateIs(RenderState::kZWriteEnable, 0)},
      {"blending on", {}, SetState(RenderState::kAlphaBlendEnable, 1), true,
       StateIs(RenderState::kAlphaBlendEnable, 1)},
      {"lighting off", {}, SetState(RenderState::kLighting, 0), true,
       StateIs(RenderState::kLighting, 0)},
      {"scissor test on", {}, SetState(RenderState::kScissorTestEnable, 1), true,
       StateIs(RenderState::kScissorTestEnable, 1)},
      {"source blend of the inverse blend factor", {},
       SetState(RenderState::kSrcBlend, kBlendInvBlendFactor), true,
       StateIs(RenderState::kSrcBlend, kBlendInvBlendFactor)},
      {"destination blend ZERO", {}, SetState(RenderState::kDestBlend, kBlendZero), true,
       StateIs(RenderState::kDestBlend, kBlendZero)},
      {"no culling", {}, SetState(RenderState::kCullMode, kCullNone), true,
       StateIs(RenderState::kCullMode, kCullNone)},
      {"any colour as the blend factor", {}, SetState(RenderState::kBlendFactor, 0x12345678), true,
       StateIs(RenderState::kBlendFactor, 0x12345678)},
      {"switch set to 2", {}, SetState(RenderState::kZEnable, 2), false, {}},
      {"blend value 0", {}, SetState(RenderState::kSrcBlend, 0), false, {}},
      {"blend value past the last one", {}, SetState(RenderState::kDestBlend, kBlendInvBlendFactor + 1),
       false, {}},
      {"cull mode 0", {}, SetState(RenderState::kCullMode, 0), false, {}},
      {"cull mode past CCW", {}, SetState(RenderState::kCullMode, kCullCCW + 1), false, {}},
      {"unknown render state", {}, SetState(static_cast<RenderState>(9999), 1), false, {}},
      {"render state no device keeps (fill mode)", {}, SetState(static_cast<RenderState>(8), 3),
       false, {}},

      // Sampler states: stages 0 to 7, values their state takes.
      {"linear minification on the last stage", {},
       [](Device& d, Scratch&) { return d.SetSamplerState(7, SamplerState::kMinFilter, kFilterLinear); },
       true,
       [](const Device& d, Scratch&) {
         EXPECT_EQ(d.GetSamplerState(7, SamplerState::kMinFilter), uint32_t(kFilterLinear));
       }},
      {"border colour", {},
       [](Device& d, Scratch&) { return d.SetSamplerState(0, SamplerState::kBorderColor, 0x80FF0000); },
       true,
       [](const Device& d, Scratch&) {
         EXPECT_EQ(d.GetSamplerState(0, SamplerState::kBorderColor), 0x80FF0000u);
       }},
      {"no mip filter", {},
       [](Device& d, Scratch&) { return d.SetSamplerState(1, SamplerState::kMipFilter, kFilterNone); },
       true, {}},
      {"sampler state of stage 8", {},
       [](Device& d, Scratch&) { return d.SetSamplerState(8, SamplerState::kMinFilter, kFilterLinear); },
       false, {}},
      {"no filter as minification", {},
       [](Device& d, Scratch&) { return d.SetSamplerState(0, SamplerState::kMinFilter, kFilterNone); },
       false, {}},
      {"address mode past border", {},
       [](Device& d, Scratch&) { return d.SetSamplerState(0, SamplerState::kAddressU, kAddressBorder + 1); },
       false, {}},
      {"unknown sampler state", {},
       [](Device& d, Scratch&) { return d.SetSamplerState(0, static_cast<SamplerState>(3), 1); },
       false, {}},

      // Transforms: world, view and projection.
      {"world transform", {},
       [](Device& d, Scratch&) {
         Matrix m = Matrix::Identity();
         m.m[3][0] = 5;
         return d.SetTransform(TransformKind::kWorld, m);
       },
       true,
       [](const Device& d, Scratch&) { EXPECT_EQ(d.GetTransform(TransformKind::kWorld).m[3][0], 5.0f); }},
      {"unknown transform", {},
       [](Device& d, Scratch&) { return d.SetTransform(static_cast<TransformKind>(1), Matrix{}); },
       false, {}},

      // Stages and streams.
      {"texture on the last stage", {},
       [](Device& d, Scratch&) { return d.SetTexture(7, nullptr); }, true, {}},
      {"texture on stage 8", {}, [](Device& d, Scratch&) { return d.SetTexture(8, nullptr); },
       false, {}},
      {"stream source 0", {},
       [](Device& d, Scratch&) { return d.SetStreamSource(0, nullptr, 0, 0); }, true, {}},
      {"stream source 1", {},
       [](Device& d, Scratch&) { return d.SetStreamSource(1, nullptr, 0, 0); }, false, {}},

      // Scenes do not nest.
      {"scene begun", {}, [](Device& d, Scratch&) { return d.BeginScene(); }, true, {}},
      {"scene begun inside a scene", [](Device& d, Scratch&) { d.BeginScene(); },
       [](Device& d, Scratch&) { return d.BeginScene(); }, false, {}},
      {"scene ended", [](Device& d, Scratch&) { d.BeginScene(); },
       [](Device& d, Scratch&) { return d.EndScene(); }, true, {}},
      {"scene ended outside a scene", {}, [](Device& d, Scratch&) { return d.EndScene(); }, false,
       {}},
      {"scene ended twice",
       [](Device& d, Scratch&) {
         d.BeginScene();
         d.EndScene();
       },
       [](Device& d, Scratch&) { return d.EndScene(); }, false, {}},

      // Draws from memory.
      {"fan of screen vertices", ScreenFormat(), DrawScreen(PrimitiveType::kTriangleFan, 2), true, {}},
      {"line list of screen vertices", ScreenFormat(), DrawScreen(PrimitiveType::kLineList, 2), true,
       {}},
      {"draw of no primitives", ScreenFormat(), DrawScreen(PrimitiveType::kTriangleList, 0), true,
       {}},
      {"stride longer than the vertex", ScreenFormat(),
       DrawScreen(PrimitiveType::kLineList, 1, 2 * sizeof(ScreenVertex)), true, {}},
      {"stride shorter than the vertex", ScreenFormat(),
       DrawScreen(PrimitiveType::kTriangleFan, 2, sizeof(ScreenVertex) - 4), false, {}},
      {"stride 0 from memory", ScreenFormat(), DrawScreen(PrimitiveType::kTriangleFan, 2, 0), false,
       {}},
      {"draw with no vertex format", [](Device& d, Scratch&) { d.SetFvf(0); },
       DrawScreen(PrimitiveType::kTriangleFan, 2), false, {}},
      {"draw with an unknown vertex format", [](Device& d, Scratch&) { d.SetFvf(0x42); },
       DrawScreen(PrimitiveType::kTriangleFan, 2), false, {}},
      {"point list (no device draws points)", ScreenFormat(),
       DrawScreen(static_cast<PrimitiveType>(1), 2), false, {}},
      {"draw from no vertices", ScreenFormat(),
       [](Device& d, Scratch&) {
         return d.DrawPrimitiveUP(PrimitiveType::kTriangleFan, 2, nullptr, sizeof(ScreenVertex));
       },
       false, {}},
      {"more primitives than a draw may hold", ScreenFormat(),
       DrawScreen(PrimitiveType::kTriangleList, DeviceRules::kMaxPrimitives + 1), false, {}},

      // Draws from a vertex buffer of three scene vertices.
      {"triangle from the whole buffer", SceneBuffer(),
       [](Device& d, Scratch&) { return d.DrawPrimitive(PrimitiveType::kTriangleList, 0, 1); }, true,
       {}},
      {"stream stride 0 draws with the vertex size", SceneBuffer(0, 0),
       [](Device& d, Scratch&) { return d.DrawPrimitive(PrimitiveType::kTriangleList, 0, 1); }, true,
       {}},
      {"triangle reading past the buffer's end", SceneBuffer(),
       [](Device& d, Scratch&) { return d.DrawPrimitive(PrimitiveType::kTriangleList, 1, 1); },
       false, {}},
      {"offset pushing the last vertex out", SceneBuffer(4),
       [](Device& d, Scratch&) { return d.DrawPrimitive(PrimitiveType::kTriangleList, 0, 1); },
       false, {}},
      {"draw from no stream source", [](Device& d, Scratch&) { d.SetFvf(kFvfSceneVertex); },
       [](Device& d, Scratch&) { return d.DrawPrimitive(PrimitiveType::kTriangleList, 0, 1); },
       false, {}},
      {"buffer draw with a stride shorter than the vertex", SceneBuffer(0, 16),
       [](Device& d, Scratch&) { return d.DrawPrimitive(PrimitiveType::kLineList, 0, 1); }, false,
       {}},

      // Resources.
      {"texture of 4 x 4 with a full chain", {},
       [](Device& d, Scratch& s) {
         s.texture = d.CreateTexture(4, 4, 0, Format::kA8R8G8B8, Pool::kManaged);
         return Made(s.texture.get());
       },
       true, [](const Device&, Scratch& s) { EXPECT_EQ(s.texture->GetLevelCount(), 3u); }},
      {"texture asking for more levels than its chain", {},
       [](Device& d, Scratch& s) {
         s.texture = d.CreateTexture(8, 2, 10, Format::kX8R8G8B8, Pool::kDefault);
         return Made(s.texture.get());
       },
       true, [](const Device&, Scratch& s) { EXPECT_EQ(s.texture->GetLevelCount(), 4u); }},
      {"texture of width 0", {},
       [](Device& d, Scratch&) { return Made(d.CreateTexture(0, 4, 1, Format::kA8R8G8B8, Pool::kManaged).get()); },
       false, {}},
      {"texture of no format", {},
       [](Device& d, Scratch&) { return Made(d.CreateTexture(4, 4, 1, Format::kUnknown, Pool::kManaged).get()); },
       false, {}},
      {"texture wider than any device holds", {},
       [](Device& d, Scratch&) {
         return Made(d.CreateTexture(1u << 20, 1, 1, Format::kA8R8G8B8, Pool::kManaged).get());
       },
       false, {}},
      {"vertex buffer", {},
       [](Device& d, Scratch&) { return Made(d.CreateVertexBuffer(32, kFvfSceneVertex, Pool::kManaged).get()); },
       true, {}},
      {"vertex buffer of no bytes", {},
       [](Device& d, Scratch&) { return Made(d.CreateVertexBuffer(0, kFvfSceneVertex, Pool::kManaged).get()); },
       false, {}},
      {"vertex buffer larger than a buffer may be", {},
       [](Device& d, Scratch&) {
         return Made(d.CreateVertexBuffer(DeviceRules::kMaxVertexBytes + 1, kFvfSceneVertex,
                                          Pool::kManaged).get());
       },
       false, {}},
      {"vertex buffer locked twice",
       [](Device& d, Scratch& s) {
         s.buffer = d.CreateVertexBuffer(32, kFvfSceneVertex, Pool::kManaged);
         void* data = nullptr;
         ASSERT_EQ(s.buffer->Lock(&data), kOk);
       },
       [](Device&, Scratch& s) {
         void* data = nullptr;
         return s.buffer->Lock(&data);
       },
       false, [](const Device&, Scratch& s) { EXPECT_EQ(s.buffer->Unlock(), kOk); }},
      {"vertex buffer unlocked while not locked",
       [](Device& d, Scratch& s) { s.buffer = d.CreateVertexBuffer(32, kFvfSceneVertex, Pool::kManaged); },
       [](Device&, Scratch& s) { return s.buffer->Unlock(); }, false, {}},
      {"texture level locked twice",
       [](Device& d, Scratch& s) {
         s.texture = d.CreateTexture(4, 4, 1, Format::kA8R8G8B8, Pool::kManaged);
         LockedRect rect;
         ASSERT_EQ(s.texture->LockRect(0, &rect), kOk);
       },
       [](Device&, Scratch& s) {
         LockedRect rect;
         return s.texture->LockRect(0, &rect);
       },
       false, [](const Device&, Scratch& s) { EXPECT_EQ(s.texture->UnlockRect(0), kOk); }},
      {"texture level past the last one locked",
       [](Device& d, Scratch& s) { s.texture = d.CreateTexture(4, 4, 1, Format::kA8R8G8B8, Pool::kManaged); },
       [](Device&, Scratch& s) {
         LockedRect rect;
         return s.texture->LockRect(1, &rect);
       },
       false, {}},

      // Effects: Begin again restarts, passes need a begun technique and
      // may follow each other without EndPass.
      {"effect begun", EffectUpTo(EffectAt::kMade),
       [](Device&, Scratch& s) { return s.effect->Begin(&s.passes); }, true,
       [](const Device&, Scratch& s) { EXPECT_EQ(s.passes, 2u); }},
      {"effect begun again", EffectUpTo(EffectAt::kBegun),
       [](Device&, Scratch& s) { return s.effect->Begin(&s.passes); }, true, {}},
      {"last pass", EffectUpTo(EffectAt::kBegun),
       [](Device&, Scratch& s) { return s.effect->BeginPass(1); }, true, {}},
      {"pass while another is active", EffectUpTo(EffectAt::kInFirstPass),
       [](Device&, Scratch& s) { return s.effect->BeginPass(1); }, true,
       [](const Device&, Scratch& s) { EXPECT_EQ(s.effect->EndPass(), kOk); }},
      {"pass past the last", EffectUpTo(EffectAt::kBegun),
       [](Device&, Scratch& s) { return s.effect->BeginPass(2); }, false, {}},
      {"pass before Begin", EffectUpTo(EffectAt::kMade),
       [](Device&, Scratch& s) { return s.effect->BeginPass(0); }, false, {}},
      {"pass ended", EffectUpTo(EffectAt::kInFirstPass),
       [](Device&, Scratch& s) { return s.effect->EndPass(); }, true, {}},
      {"pass ended twice", EffectUpTo(EffectAt::kFirstPassEnded),
       [](Device&, Scratch& s) { return s.effect->EndPass(); }, false, {}},
      {"pass ended with none begun", EffectUpTo(EffectAt::kBegun),
       [](Device&, Scratch& s) { return s.effect->EndPass(); }, false, {}},
      {"effect ended", EffectUpTo(EffectAt::kFirstPassEnded),
       [](Device&, Scratch& s) { return s.effect->End(); }, true, {}},
      {"effect ended without Begin", EffectUpTo(EffectAt::kMade),
       [](Device&, Scratch& s) { return s.effect->End(); }, false, {}},
      {"unknown technique", EffectUpTo(EffectAt::kMade),
       [](Device&, Scratch& s) { return s.effect->SetTechnique("Missing"); }, false, {}},

      // Lines: widths above 0; Begin and End need not pair.
      {"line width 2", MadeLine(false), [](Device&, Scratch& s) { return s.line->SetWidth(2.0f); },
       true, {}},
      {"line width 0", MadeLine(false), [](Device&, Scratch& s) { return s.line->SetWidth(0.0f); },
       false, {}},
      {"line width not a number", MadeLine(false),
       [](Device&, Scratch& s) { return s.line->SetWidth(std::nanf("")); }, false, {}},
      {"line begun twice", MadeLine(true), [](Device&, Scratch& s) { return s.line->Begin(); }, true,
       {}},
      {"line ended without Begin", MadeLine(false), [](Device&, Scratch& s) { return s.line->End(); },
       true, {}},
      {"line of no points", MadeLine(true),
       [](Device&, Scratch& s) { return s.line->Draw(nullptr, 0, 0xFFFFFFFF); }, true, {}},
      {"line of points not given", MadeLine(true),
       [](Device&, Scratch& s) { return s.line->Draw(nullptr, 2, 0xFFFFFFFF); }, false, {}},
  };
  return cases;
}

class DeviceRulesTest : public GLDeviceTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::kGL) GLDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    effectPath_ = folder_.File("rules.fx");
    std::ofstream(effectPath_, std::ios::binary) << kEffectText;
    FreshDevice();
  }

  void TearDown() override {
    GLDeviceTest::TearDown();
    recording_.reset();
  }

  // A new device of the kind under test, in its first state.
  void FreshDevice() {
    recording_.reset();
    if (GetParam() == Kind::kRecording) {
      recording_ = std::make_unique<RecordingDevice>(kWidth, kHeight);
      recording_->SetEffectTechniques({{"Two", 2, {}}});
      return;
    }
    device_.reset();
    std::string error;
    device_ = GLDevice::Create(kWidth, kHeight, GLDevice::Target::kOwnFramebuffer, &error);
    ASSERT_TRUE(device_) << error;
  }

  Device& Current() { return recording_ ? static_cast<Device&>(*recording_) : *device_; }

  std::unique_ptr<RecordingDevice> recording_;
  Mosa::Testing::TempFolder folder_;
  std::string effectPath_;
};

TEST_P(DeviceRulesTest, EachCallIsTakenOrRefusedAsTheRulesSay) {
  for (const RuleCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    FreshDevice();
    Device& device = Current();
    // Some states away from the defaults, so that a refused call that
    // resets one shows.
    device.SetRenderState(RenderState::kCullMode, kCullCW);
    device.SetRenderState(RenderState::kSrcBlend, kBlendSrcAlpha);
    device.SetScissorRect({1, 2, 30, 40});
    device.SetViewport({2, 2, 40, 30, 0, 1});
    Scratch scratch;
    scratch.effectPath = effectPath_;
    if (c.setUp) c.setUp(device, scratch);
    ASSERT_FALSE(HasFatalFailure());
    const Readable before = ReadStates(device);
    const Result result = c.call(device, scratch);
    if (!c.taken) {
      EXPECT_EQ(result, kFail);
      EXPECT_TRUE(ReadStates(device) == before) << "a refused call changed the device's state";
    } else {
      EXPECT_EQ(result, kOk);
    }
    if (c.after) c.after(device, scratch);
  }
}

TEST_P(DeviceRulesTest, NewDevicesStartWithTheSameStates) {
  Readable expected;
  expected.viewport = Viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
  expected.scissorRect = PixelRect{0, 0, int32_t(kWidth), int32_t(kHeight)};
  expected.world = expected.view = expected.projection = Matrix::Identity();
  EXPECT_TRUE(ReadStates(Current()) == expected);
}

// A clear covers the viewport and, with the scissor test on, only the
// scissor rectangle of it: the same pixels on both devices.
TEST_P(DeviceRulesTest, ClearsCoverTheSamePixels) {
  struct ClearCase {
    const char* name;
    Viewport viewport;
    bool scissorTest;
    PixelRect scissor;
    PixelRect covered;
  } cases[] = {
      {"whole back buffer", {0, 0, kWidth, kHeight, 0, 1}, false, {}, {0, 0, 64, 48}},
      {"viewport only", {8, 4, 20, 10, 0, 1}, false, {0, 0, 1, 1}, {8, 4, 28, 14}},
      {"scissor inside the viewport", {8, 4, 40, 30, 0, 1}, true, {10, 10, 20, 20}, {10, 10, 20, 20}},
      {"scissor across the viewport's edge", {8, 4, 20, 10, 0, 1}, true, {0, 0, 12, 64},
       {8, 4, 12, 14}},
      {"scissor beyond the back buffer", {0, 0, kWidth, kHeight, 0, 1}, true, {40, 30, 100, 100},
       {40, 30, 64, 48}},
      {"empty scissor", {0, 0, kWidth, kHeight, 0, 1}, true, {5, 5, 5, 20}, {0, 0, 0, 0}},
  };
  constexpr Color kBlack = 0xFF000000, kRed = 0xFFFF0000;
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshDevice();
    Device& device = Current();
    ASSERT_EQ(device.Clear(kClearTarget, kBlack, 1.0f, 0), kOk);
    ASSERT_EQ(device.SetViewport(c.viewport), kOk);
    ASSERT_EQ(device.SetScissorRect(c.scissor), kOk);
    ASSERT_EQ(device.SetRenderState(RenderState::kScissorTestEnable, c.scissorTest ? 1 : 0), kOk);
    ASSERT_EQ(device.Clear(kClearTarget, kRed, 1.0f, 0), kOk);
    std::vector<uint32_t> pixels;
    ASSERT_EQ(device.ReadBackBuffer(&pixels), kOk);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    int wrong = 0;
    for (int y = 0; y < int(kHeight); ++y)
      for (int x = 0; x < int(kWidth); ++x) {
        const bool in = x >= c.covered.left && x < c.covered.right && y >= c.covered.top &&
                        y < c.covered.bottom;
        wrong += pixels[size_t(y) * kWidth + x] != (in ? kRed : kBlack);
      }
    EXPECT_EQ(wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BothDevices, DeviceRulesTest,
                         ::testing::Values(Kind::kRecording, Kind::kGL),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return std::string(info.param == Kind::kGL ? "GL" : "Recording");
                         });

}  // namespace
}  // namespace Orka::Platform::Testing
