// The frame recorder: a recorded frame replays to the very pixels the
// device drew, from whatever state GL was left in, with or without the
// calls that set what GL already had; recording leaves GL's
// function pointers as they were; a frame that makes GL objects says it
// cannot be replayed; and every GL function the device calls is one the
// recorder knows.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "bench/support/gl_frame_recorder.h"
#include "tests/platform/gl/gl_fixture.h"

namespace Orka::Platform::Testing {
namespace {

// How many pixels of two pictures differ, and where the first one is.
std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                        uint32_t width) {
  if (a.size() != b.size()) return "sizes differ";
  size_t count = 0, first = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && !count++) first = i;
  if (!count) return "";
  std::ostringstream text;
  text << count << " pixels differ, the first at (" << first % width << ", " << first / width
       << "): " << std::hex << a[first] << " instead of " << b[first];
  return text.str();
}

// Pass Tinted paints the texture times vecDiffuseColor, placed by
// matWorldViewProj.
constexpr const char* kTintedEffect = R"(# test effect
technique Tinted
pass Only
vertex
in vec3 inPosition;
in vec2 inTexCoord;
uniform mat4 matWorldViewProj;
out vec2 uv;
void main() { gl_Position = vec4(inPosition, 1.0) * matWorldViewProj; uv = inTexCoord; }
fragment
uniform sampler2D txScene;
uniform vec4 vecDiffuseColor;
in vec2 uv;
out vec4 color;
void main() { color = texture(txScene, uv) * vecDiffuseColor; }
end
)";

class GLFrameRecorderTest : public GLDeviceTest {
 protected:
  void SetUp() override {
    GLDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string path = Path("tinted.fx");
    std::ofstream(path, std::ios::binary) << kTintedEffect;
    std::string errors;
    effect_ = device_->CreateEffectFromFile(path, &errors);
    ASSERT_TRUE(effect_) << errors;
    checker_ = device_->CreateTexture(4, 4, 1, Format::kA8R8G8B8, Pool::kManaged);
    ASSERT_TRUE(checker_);
    mesh_ = device_->CreateVertexBuffer(6 * sizeof(SceneVertex), kFvfSceneVertex,
                                        Pool::kManaged);
    ASSERT_TRUE(mesh_);
    void* data = nullptr;
    ASSERT_EQ(mesh_->Lock(&data), kOk);
    const SceneVertex v[6] = {{-1, -1, 0.5f, 0, 0, -1, 0, 1}, {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                              {1, 1, 0.5f, 0, 0, -1, 1, 0},   {-1, -1, 0.5f, 0, 0, -1, 0, 1},
                              {1, 1, 0.5f, 0, 0, -1, 1, 0},   {1, -1, 0.5f, 0, 0, -1, 1, 1}};
    std::memcpy(data, v, sizeof v);
    mesh_->Unlock();
  }
  void TearDown() override {
    effect_.reset();
    checker_.reset();
    mesh_.reset();
    GLDeviceTest::TearDown();
  }

  // Rewrites the checker texture; the device uploads it on the next draw.
  void PaintChecker(Color a, Color b) {
    LockedRect locked;
    ASSERT_EQ(checker_->LockRect(0, &locked), kOk);
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 4; ++x)
        static_cast<uint32_t*>(locked.bits)[y * locked.pitch / 4 + x] = (x + y) % 2 ? a : b;
    checker_->UnlockRect(0);
  }

  // A frame that uses most of what the device does: a clear, an effect pass
  // with its uniforms and texture, a vertex buffer, a texture written this
  // frame, screen quads from memory with and without a texture, blending,
  // sampler states, the scissor test.
  void Frame() {
    device_->SetRenderState(RenderState::kScissorTestEnable, 0);
    device_->Clear(kClearTarget | kClearZBuffer, 0xFF102030, 1.0f, 0);
    PaintChecker(0xFFFFFFFF, 0xFF808080);

    Matrix m = Matrix::Identity();
    m.m[0][0] = m.m[1][1] = 0.5f;
    m.m[3][0] = -0.4f;
    effect_->SetTechnique("Tinted");
    effect_->SetMatrix("matWorldViewProj", m);
    effect_->SetVector("vecDiffuseColor", Vector4{1.0f, 0.5f, 0.25f, 1.0f});
    effect_->SetTexture("txScene", checker_.get());
    device_->SetRenderState(RenderState::kAlphaBlendEnable, 0);
    device_->SetFvf(kFvfSceneVertex);
    device_->SetStreamSource(0, mesh_.get(), 0, sizeof(SceneVertex));
    uint32_t passes = 0;
    ASSERT_EQ(effect_->Begin(&passes), kOk);
    ASSERT_EQ(effect_->BeginPass(0), kOk);
    ASSERT_EQ(device_->DrawPrimitive(PrimitiveType::kTriangleList, 0, 2), kOk);
    ASSERT_EQ(effect_->EndPass(), kOk);
    ASSERT_EQ(effect_->End(), kOk);

    device_->SetSamplerState(0, SamplerState::kMagFilter, kFilterLinear);
    device_->SetTexture(0, checker_.get());
    device_->SetRenderState(RenderState::kAlphaBlendEnable, 1);
    device_->SetRenderState(RenderState::kSrcBlend, kBlendOne);
    device_->SetRenderState(RenderState::kDestBlend, kBlendOne);
    ASSERT_EQ(DrawQuad(Quad(36, 4, 60, 28, 0xFF400000)), kOk);

    device_->SetTexture(0, nullptr);
    device_->SetRenderState(RenderState::kScissorTestEnable, 1);
    device_->SetScissorRect(PixelRect{8, 30, 50, 40});
    device_->SetRenderState(RenderState::kSrcBlend, kBlendSrcAlpha);
    device_->SetRenderState(RenderState::kDestBlend, kBlendInvSrcAlpha);
    ASSERT_EQ(DrawQuad(Quad(0, 26, 64, 48, 0x8000FF00)), kOk);
  }

  // Another frame, to leave GL in other states before a replay.
  void OtherFrame() {
    device_->SetRenderState(RenderState::kScissorTestEnable, 0);
    device_->Clear(kClearTarget | kClearZBuffer, 0xFFFFFFFF, 0.0f, 0);
    PaintChecker(0xFF0000FF, 0xFF00FFFF);
    device_->SetSamplerState(0, SamplerState::kMagFilter, kFilterPoint);
    device_->SetTexture(0, checker_.get());
    device_->SetRenderState(RenderState::kAlphaBlendEnable, 1);
    device_->SetRenderState(RenderState::kSrcBlend, kBlendZero);
    device_->SetRenderState(RenderState::kDestBlend, kBlendSrcColor);
    ASSERT_EQ(DrawQuad(Quad(0, 0, 64, 48, 0xFFFFFFFF)), kOk);
    effect_->SetVector("vecDiffuseColor", Vector4{0, 0, 1, 1});
  }

  std::unique_ptr<Effect> effect_;
  std::unique_ptr<Texture> checker_;
  std::unique_ptr<VertexBuffer> mesh_;
};

TEST_F(GLFrameRecorderTest, ARecordedFrameReplaysToTheSamePixelsFromAnyState) {
  Frame();  // the first frame links the pass and makes the texture's storage
  GLFrameRecording recording;
  {
    GLFrameRecorder recorder;
    ASSERT_TRUE(recorder.Recording());
    Frame();
    recording = recorder.Finish();
  }
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  ASSERT_TRUE(recording.Replayable()) << recording.Problem();
  EXPECT_EQ(recording.Count(GLCallKind::kDraw), 3u);
  EXPECT_EQ(recording.Count(GLCallKind::kClear), 1u);
  EXPECT_GT(recording.Count(GLCallKind::kUniform), 0u);
  EXPECT_GT(recording.Count(GLCallKind::kUpload), 0u);  // the checker and the quads
  const std::vector<uint32_t> drawn = Read();
  // The frame shows all three draws: the tinted mesh, the added quad and
  // the blended strip, so a replay that missed one would differ.
  EXPECT_NE(Pixel(10, 20), 0xFF102030);
  EXPECT_NE(Pixel(50, 10), 0xFF102030);
  EXPECT_NE(Pixel(20, 35), Pixel(20, 45));

  // From another frame's state, then from the state a replay leaves. (The
  // device's own notes of GL's state would be wrong after a replay that
  // follows another frame: no device call comes after the first replay.)
  OtherFrame();
  ASSERT_NE(Differences(Read(), drawn, kWidth), "");
  recording.RestoreStartState();
  recording.Replay(GLFrameRecording::Leaving::kRedundantCalls);
  EXPECT_EQ(Differences(Read(), drawn, kWidth), "") << "without the redundant calls";
  for (int replay = 0; replay < 2; ++replay) {
    recording.RestoreStartState();
    recording.Replay();
    EXPECT_EQ(Differences(Read(), drawn, kWidth), "") << "replay " << replay;
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLFrameRecorderTest, RecordingLeavesTheGLFunctionsAsTheyWere) {
  Frame();
  const auto drawArrays = epoxy_glDrawArrays;
  const auto uniform4f = epoxy_glUniform4f;
  const auto mapBufferRange = epoxy_glMapBufferRange;
  EXPECT_FALSE(GLFrameRecorder::WrappersInstalled());
  {
    GLFrameRecorder recorder;
    EXPECT_TRUE(GLFrameRecorder::WrappersInstalled());
    EXPECT_NE(epoxy_glDrawArrays, drawArrays);
    GLFrameRecorder second;  // one recorder at a time
    EXPECT_FALSE(second.Recording());
    EXPECT_EQ(second.Finish().Calls(), 0u);
    EXPECT_TRUE(GLFrameRecorder::WrappersInstalled());
    Frame();
    EXPECT_GT(recorder.Finish().Calls(), 0u);
    EXPECT_FALSE(GLFrameRecorder::WrappersInstalled());
    EXPECT_EQ(epoxy_glDrawArrays, drawArrays);
  }
  {
    GLFrameRecorder abandoned;  // the destructor takes the wrappers out too
    Frame();
  }
  EXPECT_FALSE(GLFrameRecorder::WrappersInstalled());
  EXPECT_EQ(epoxy_glDrawArrays, drawArrays);
  EXPECT_EQ(epoxy_glUniform4f, uniform4f);
  EXPECT_EQ(epoxy_glMapBufferRange, mapBufferRange);
}

TEST_F(GLFrameRecorderTest, CallsThatSetWhatGLHasAreRedundant) {
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  GLFrameRecorder recorder;
  glEnable(GL_BLEND);                  // changes
  glEnable(GL_BLEND);                  // redundant
  glBlendFunc(GL_ONE, GL_ZERO);        // redundant
  glBlendFunc(GL_SRC_ALPHA, GL_ZERO);  // changes
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);  // redundant
  glActiveTexture(GL_TEXTURE1);
  glActiveTexture(GL_TEXTURE1);  // redundant
  glActiveTexture(GL_TEXTURE0);
  const GLFrameRecording recording = recorder.Finish();
  EXPECT_EQ(recording.Calls(), 9u);
  EXPECT_EQ(recording.Redundant(), 4u);
  uint32_t blendFuncs = 0, redundantBlendFuncs = 0;
  for (const GLCallCount& count : recording.Counts())
    if (count.function == "glBlendFunc") {
      blendFuncs = count.count;
      redundantBlendFuncs = count.redundant;
    }
  EXPECT_EQ(blendFuncs, 2u);
  EXPECT_EQ(redundantBlendFuncs, 1u);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
}

TEST_F(GLFrameRecorderTest, AFrameThatMakesGLObjectsIsNotReplayable) {
  Frame();
  GLFrameRecorder recorder;
  Frame();
  auto texture = device_->CreateTexture(2, 2, 1, Format::kA8R8G8B8, Pool::kManaged);
  const GLFrameRecording recording = recorder.Finish();
  EXPECT_FALSE(recording.Replayable());
  EXPECT_NE(recording.Problem().find("glGenTextures"), std::string::npos) << recording.Problem();
}

TEST(GLFrameRecorderFunctions, EveryGLFunctionOfTheDeviceIsKnown) {
  const std::vector<std::string> known = GLFrameRecorder::KnownFunctions();
  const std::set<std::string> knownSet(known.begin(), known.end());
  const std::filesystem::path folder = std::filesystem::path(MOSA_SOURCE_DIR) / "platform" / "gl";
  const std::regex call(R"(\bgl[A-Z][A-Za-z0-9]*(?=\s*\())");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("gl_", 0) != 0) continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    // The web player's OpenGL ES forms (#if MOSA_GLES up to its #else or
    // #endif, see gl_api.h) never run on the desktop.
    static const std::regex gles(R"(#if MOSA_GLES\b[\s\S]*?#(else|endif))");
    const std::string source = std::regex_replace(text.str(), gles, "");
    ++files;
    for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
      EXPECT_TRUE(knownSet.count(it->str())) << it->str() << " in " << name
                                             << " is not known to the frame recorder";
  }
  EXPECT_GE(files, 5);
}

}  // namespace
}  // namespace Orka::Platform::Testing
