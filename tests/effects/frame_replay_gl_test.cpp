// A frame of the engine recorded at the GL device and replayed without the
// engine: the frozen-bars field under the sample's "Specular" technique
// (the sample's "bars" scene, 441 shaded draws) replays to the very
// picture the engine drew, with all its calls or without those that set
// what GL already had, after the engine drew a different frame.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "effects/effect_frozen_bars.h"
#include "engine/matrix.h"
#include "generators/mosa_mesh.h"
#include "gl_effects_fixture.h"
#include "bench/support/gl_frame_recorder.h"
#include "platform/gl/gl_instancing.h"
#include "tests/support/box_mesh.h"

namespace Mosa::Testing {
namespace {

namespace Platform = Orka::Platform;
namespace M = Orka::Math;

constexpr Platform::Color kBackground = 0xFF202020;

class FrameReplayTest : public GLEffectsTest {
 protected:
  FrameReplayTest() : GLEffectsTest(256, 192) {}

  void SetUp() override {
    ResetDemoModel();
    GLEffectsTest::SetUp();
    if (IsSkipped()) return;
    std::string errors;
    shader_ = device_->CreateEffectFromFile(
        std::string(MOSA_SOURCE_DIR) + "/samples/BasicShaders.fx", &errors);
    ASSERT_TRUE(shader_) << errors;
    const M::TVector3<float> eye{0, 18, -24};
    engine_->SetView(M::MatrixLookAtLH(eye, {0, 0, 0}, {0, 1, 0}), eye,
                     {-eye.x, -eye.y, -eye.z});
    engine_->SetProjection(
        M::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, 4.0f / 3.0f, 1.0f, 100.0f));
    engine_->SetCurrentEffect(shader_.get(), "Specular");
    bar_.name = "KSC_box_ChamferBox01";
    bar_.AddModifier(new Orka::Testing::CBoxSource(0.45f));
    GetMeshMap().emplace(bar_.name, &bar_);
  }

  void TearDown() override {
    if (engine_) engine_->SetCurrentEffect(nullptr, "");
    ResetDemoModel();
    shader_.reset();
    GLEffectsTest::TearDown();
  }

  void Frame(double t) {
    bar_.ResetModifiers();
    BeginFrame(kBackground);
    bars_.Render(t);
    device_->EndScene();
  }

  std::vector<uint32_t> Picture() {
    std::vector<uint32_t> argb;
    EXPECT_TRUE(Platform::Succeeded(device_->ReadBackBuffer(&argb)));
    return argb;
  }

  static size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
  }

  std::unique_ptr<Platform::Effect> shader_;
  CMosaMesh bar_;
  CEffectFrozenBars bars_;
};

TEST_F(FrameReplayTest, TheBarsFrameReplaysToTheEnginesPicture) {
  Frame(0.5);  // the first frame links the technique and builds the mesh
  Platform::GLFrameRecorder recorder;
  Frame(0.5);
  const Platform::GLFrameRecording recording = recorder.Finish();
  ASSERT_TRUE(recording.Replayable()) << recording.Problem();
  // The 21 x 21 bars share their state and go to GL as one instanced batch,
  // in pieces of kInstancesPerPiece.
  constexpr uint32_t kBars = 21 * 21;
  EXPECT_EQ(recording.Count(Platform::GLCallKind::kDraw),
            (kBars + Platform::kInstancesPerPiece - 1) / Platform::kInstancesPerPiece);
  const std::vector<uint32_t> drawn = Picture();
  size_t lit = 0;
  for (uint32_t pixel : drawn) lit += pixel != kBackground;
  EXPECT_GT(lit, drawn.size() / 10) << "the field covers the picture";

  Frame(1.7);  // the bars elsewhere, other matrices in the uniforms
  ASSERT_GT(Differing(Picture(), drawn), 0u);
  recording.RestoreStartState();
  recording.Replay();
  EXPECT_EQ(Differing(Picture(), drawn), 0u);
  recording.RestoreStartState();
  recording.Replay(Platform::GLFrameRecording::Leaving::kRedundantCalls);
  EXPECT_EQ(Differing(Picture(), drawn), 0u) << "without the redundant calls";
}

}  // namespace
}  // namespace Mosa::Testing
