// One frame each of the frozen bars, the maze and the fluid contour,
// rendered headless on the OpenGL device and compared with the pictures in
// tests/golden/effects/ (scripts/update-golden.sh rewrites them).
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effect_fluid_dynamics.h"
#include "effects/effect_frozen_bars.h"
#include "effects/effect_maze.h"
#include "engine/matrix.h"
#include "gl_effects_fixture.h"
#include "procedural_fixture.h"

namespace Mosa::Testing {
namespace {

namespace fs = std::filesystem;
namespace M = Orka::Math;

class GoldenGridEffectsTest : public GLEffectsTest {
 protected:
  GoldenGridEffectsTest() : GLEffectsTest(320, 240) {}

  void SetUp() override {
    ResetDemoModel();
    ResetSimulationState();
    GLEffectsTest::SetUp();
  }

  void TearDown() override {
    ResetDemoModel();
    ResetSimulationState();  // lets go of the fluid's line before the device goes
    if (engine_) engine_->SetCurrentEffect(nullptr, "");
    shader_.reset();
    GLEffectsTest::TearDown();
  }

  // The sample's "Specular" technique and a camera at eye looking at the
  // origin.
  void LitScene(const Orka::Math::TVector3<float>& eye) {
    std::string errors;
    shader_ = device_->CreateEffectFromFile(
        (fs::path(MOSA_SOURCE_DIR) / "samples" / "BasicShaders.fx").string(), &errors);
    ASSERT_NE(shader_, nullptr) << errors;
    const Orka::Math::TVector3<float> at{0, 0, 0}, up{0, 1, 0};
    engine_->SetView(M::MatrixLookAtLH(eye, at, up), eye,
                     {at.x - eye.x, at.y - eye.y, at.z - eye.z});
    engine_->SetProjection(M::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4,
                                                     4.0f / 3.0f, 1.0f, 100.0f));
    engine_->SetCurrentEffect(shader_.get(), "Specular");
  }

  std::unique_ptr<Platform::Effect> shader_;
};

TEST_F(GoldenGridEffectsTest, FrozenBarsWithABulge) {
  CTestMesh bar("KSC_box_ChamferBox01", 0.45f);
  CEffectFrozenBars effect;
  SetParameter(effect, "bombo", 1.0f);
  LitScene({0.0f, 16.0f, -24.0f});
  BeginFrame(0xFF202020);
  effect.Render(0.6);
  ExpectPicture("frozen_bars");
}

TEST_F(GoldenGridEffectsTest, MazeAfterItsActivationStepAndOneTimedStep) {
  CTestMesh block("KSC_box_box01", 0.5f);
  CEffectMaze effect;
  effect.Activate();
  LitScene({0.0f, 20.0f, -20.0f});
  BeginFrame(0xFF202020);
  effect.Render(0.5);
  ExpectPicture("maze");
}

TEST_F(GoldenGridEffectsTest, FluidContour) {
  CTestMesh anchor("KSC_box_ChamferBox01");
  CEffectFluidDynamics effect;
  effect.Activate();
  BeginFrame(0xFFF0F0F0);
  effect.Render(0.5);
  ExpectPicture("fluid_contour");
}

}  // namespace
}  // namespace Mosa::Testing
