// The effects that draw one mesh many times (the frozen bars, the maze, the
// particles), each with the sample's techniques and with the fixed
// pipeline, drawn headless with the device's batching off and on: the
// pictures are the same to the bit, and with batching on their draws went
// to GL as instanced draws.
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effect_frozen_bars.h"
#include "effects/effect_maze.h"
#include "effects/effect_particle.h"
#include "effects/maze_automaton.h"
#include "engine/matrix.h"
#include "gl_effects_fixture.h"
#include "procedural_fixture.h"

namespace Mosa::Testing {
namespace {

namespace fs = std::filesystem;
namespace M = Orka::Math;
namespace Platform = Orka::Platform;

struct BatchCase {
  const char* name;
  const char* technique;  // null: the fixed pipeline
  std::function<void(double)> render;
};

class BatchingTest : public GLEffectsTest {
 protected:
  BatchingTest() : GLEffectsTest(320, 240) {}

  void SetUp() override {
    ResetDemoModel();
    ResetSimulationState();
    GLEffectsTest::SetUp();
  }

  void TearDown() override {
    ResetDemoModel();
    ResetSimulationState();
    if (engine_) engine_->SetCurrentEffect(nullptr, "");
    shader_.reset();
    GLEffectsTest::TearDown();
  }

  void Camera(const char* technique) {
    const M::TVector3<float> eye{0.0f, 16.0f, -22.0f}, at{0, 0, 0}, up{0, 1, 0};
    engine_->SetView(M::MatrixLookAtLH(eye, at, up), eye,
                     {at.x - eye.x, at.y - eye.y, at.z - eye.z});
    engine_->SetProjection(
        M::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, 4.0f / 3.0f, 1.0f, 100.0f));
    if (!technique) return engine_->SetCurrentEffect(nullptr, "");
    std::string errors;
    if (!shader_)
      shader_ = device_->CreateEffectFromFile(
          (fs::path(MOSA_SOURCE_DIR) / "samples" / "BasicShaders.fx").string(), &errors);
    ASSERT_NE(shader_, nullptr) << errors;
    engine_->SetCurrentEffect(shader_.get(), technique);
  }

  // One frame at time t with batching on or off; the counters of its GL calls.
  std::vector<uint32_t> Frame(bool batching, const std::function<void(double)>& render,
                              double t, Platform::GLDevice::Counters* counters) {
    device_->SetBatching(batching);
    device_->ResetCounters();
    BeginFrame(0xFF202020);
    render(t);
    device_->EndScene();
    *counters = device_->GetCounters();
    std::vector<uint32_t> argb;
    EXPECT_TRUE(Platform::Succeeded(device_->ReadBackBuffer(&argb)));
    return argb;
  }

  std::unique_ptr<Platform::Effect> shader_;
};

TEST_F(BatchingTest, InstancedDrawsGiveTheSeparateDrawsPictures) {
  CTestMesh bar("KSC_box_ChamferBox01", 0.45f);
  CTestMesh block("KSC_box_box01", 0.5f);
  CTestMesh sting("KSC_quartz_sting", 0.2f);
  CEffectFrozenBars bars;
  SetParameter(bars, "bombo", 1.0f);
  CEffectMaze maze;
  maze.Activate();
  const CMazeAutomaton cells = GetMazeAutomaton();  // each frame draws these
  CEffectParticle particles;
  SetParameter(particles, "type", 0);
  SetParameter(particles, "radius", 6.0f);
  SetParameter(particles, "size", 8.0f);

  const BatchCase cases[] = {
      {"frozen bars, Specular", "Specular", [&](double t) { bars.Render(t); }},
      {"frozen bars, fixed pipeline", nullptr, [&](double t) { bars.Render(t); }},
      {"maze, Textured", "Textured",
       [&](double t) {
         // A step would draw the next random numbers: the frame shows the
         // cells as they are.
         GetMazeAutomaton() = cells;
         GetMazeAutomaton().lastStep = t;
         maze.Render(t);
       }},
      {"particles, Diffuse", "Diffuse", [&](double t) { particles.Render(t); }},
      {"particles, fixed pipeline", nullptr, [&](double t) { particles.Render(t); }},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Camera(c.technique);
    for (const double t : {0.25, 1.7}) {
      Platform::GLDevice::Counters separate, batched;
      const std::vector<uint32_t> one = Frame(false, c.render, t, &separate);
      const std::vector<uint32_t> all = Frame(true, c.render, t, &batched);
      ASSERT_EQ(one.size(), all.size());
      size_t differing = 0, drawn = 0;
      for (size_t i = 0; i < one.size(); ++i) {
        differing += one[i] != all[i];
        drawn += one[i] != 0xFF202020u;
      }
      EXPECT_EQ(differing, 0u) << "at t = " << t;
      EXPECT_GT(drawn, one.size() / 20) << "the scene must show something";
      EXPECT_EQ(separate.instancedCalls, 0u);
      EXPECT_GT(batched.batchedDraws, separate.drawCalls / 2);
      EXPECT_LT(batched.drawCalls * 10, separate.drawCalls);
    }
  }
}

}  // namespace
}  // namespace Mosa::Testing
