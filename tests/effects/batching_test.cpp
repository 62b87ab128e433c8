// The effects that draw one mesh many times (the frozen bars, the maze, the
// particles), each with the sample's techniques and with the fixed
// pipeline, drawn headless with the device's batching off and on: the
// pictures are the same to the bit, and with batching on their draws went
// to GL as instanced draws.
#include <filesystem>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effect_drawing.h"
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

// One row of the table: a scene drawn at time t under one technique. The render lambdas capture
// the test's locals by reference, so a row must not outlive the effects it draws.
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
    // The engine was given a raw pointer to the effect that shader_ owns, so it must let go before
    // shader_ frees it. The null check covers a set-up that ended before the engine existed.
    if (engine_) engine_->SetCurrentEffect(nullptr, "");
    shader_.reset();
    GLEffectsTest::TearDown();
  }

  // Looks from eye at the origin and passes the engine the unnormalised direction at - eye. The
  // eye must not lie straight above or below the origin: the view direction would then be parallel
  // to up and the look-at matrix would have no x axis.
  void Camera(const char* technique, M::TVector3<float> eye = {0.0f, 16.0f, -22.0f}) {
    const M::TVector3<float> at{0, 0, 0}, up{0, 1, 0};
    engine_->SetView(M::MatrixLookAtLH(eye, at, up), eye,
                     {at.x - eye.x, at.y - eye.y, at.z - eye.z});
    engine_->SetProjection(
        M::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, 4.0f / 3.0f, 1.0f, 100.0f));
    // The fixed pipeline returns before the shader file is touched, so those cases run without
    // compiling it.
    if (!technique) return engine_->SetCurrentEffect(nullptr, "");
    std::string errors;
    // Compiled on the first call that needs it and kept for the rest of the test, since Camera
    // runs again for every case and view.
    if (!shader_)
      shader_ = device_->CreateEffectFromFile(
          (fs::path(MOSA_SOURCE_DIR) / "samples" / "BasicShaders.fx").string(), &errors);
    ASSERT_NE(shader_, nullptr) << errors;
    engine_->SetCurrentEffect(shader_.get(), technique);
  }

  // One frame at time t with batching on or off; the counters of its GL calls.
  std::vector<uint32_t> Frame(bool batching, const std::function<void(double)>& render,
                              double t, Platform::GLDevice::Counters* counters) {
    // The mode and the zeroed counters must be in place before the first draw. The counters are
    // read after EndScene, once the frame is complete, and before the read-back, so they describe
    // the frame alone.
    device_->SetBatching(batching);
    device_->ResetCounters();
    // The tests count a pixel as drawn when it differs from this value, so it must stay equal to
    // the constant they compare with.
    BeginFrame(0xFF202020);
    render(t);
    device_->EndScene();
    *counters = device_->GetCounters();
    std::vector<uint32_t> argb;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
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
         // With lastStep equal to t no time has passed, so Render finds no step due.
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
      // Must hold before the loop below, which indexes both pictures by the size of one.
      ASSERT_EQ(one.size(), all.size());
      size_t differing = 0, drawn = 0;
      for (size_t i = 0; i < one.size(); ++i) {
        differing += one[i] != all[i];
        drawn += one[i] != 0xFF202020u;
      }
      EXPECT_EQ(differing, 0u) << "at t = " << t;
      // Two empty pictures would also be equal. At 320 by 240 there are 76800 pixels, so more than
      // 3840 must differ from the background.
      EXPECT_GT(drawn, one.size() / 20) << "the scene must show something";
      EXPECT_EQ(separate.instancedCalls, 0u);
      // For 1000 separate draws, at least 501 must have gone through batches, and the batched
      // frame may make at most 99 draw calls, as 100 * 10 is no longer below 1000.
      EXPECT_GT(batched.batchedDraws, separate.drawCalls / 2);
      EXPECT_LT(batched.drawCalls * 10, separate.drawCalls);
    }
  }
}

// The bars and the maze go nearest the eye first where the depth test alone
// decides the picture: from cameras all round, high and grazing, over many
// times, the pictures are those of the draws in grid order, to the bit.
TEST_F(BatchingTest, NearestFirstDrawsGiveTheGridOrdersPictures) {
  CTestMesh bar("KSC_box_ChamferBox01", 0.45f);
  CTestMesh block("KSC_box_box01", 0.5f);
  CEffectFrozenBars bars;
  SetParameter(bars, "bombo", 1.0f);
  CEffectMaze maze;
  maze.Activate();
  // A copy taken after Activate. The effect reads the shared automaton while mazeInGridOrder reads
  // this copy, so showCells has to put the copy back before the effect renders.
  const CMazeAutomaton cells = GetMazeAutomaton();
  const auto showCells = [&](double t) {
    GetMazeAutomaton() = cells;
    GetMazeAutomaton().lastStep = t;
  };
  // The reference picture: the same bars drawn one by one, row by row. The 1.0f repeats the value
  // given to "bombo", and the heights come from the effect's own BarHeight, since a rounding
  // difference could move an edge pixel and break the exact comparison.
  const auto barsInGridOrder = [&](double t) {
    const float w = 2.0f * static_cast<float>(t);
    for (int gi = -CEffectFrozenBars::kHalfGrid; gi <= CEffectFrozenBars::kHalfGrid; ++gi)
      for (int gj = -CEffectFrozenBars::kHalfGrid; gj <= CEffectFrozenBars::kHalfGrid; ++gj) {
        const float i = float(gi), j = float(gj);
        engine_->SetWorld(M::MatrixTranslation(i, CEffectFrozenBars::BarHeight(i, j, w, 1.0f), j));
        bar.mesh.Draw(0.0, true);
      }
  };
  // The reference for the maze: all open cells first, then all walls, each pass in index order
  // with its own texture and height.
  const auto mazeInGridOrder = [&](double t) {
    const M::Matrix turn = M::MatrixRotationY(static_cast<float>(t));
    for (const auto& [value, texture, height] :
         {std::tuple{CMazeAutomaton::kOpen, "checker", CEffectMaze::kFloorHeight},
          std::tuple{CMazeAutomaton::kWall, "noise", 0.0f}})
      for (int k = 0; k < CMazeAutomaton::kSize; ++k)
        for (int m = 0; m < CMazeAutomaton::kSize; ++m) {
          if (cells.cells[k][m] != value) continue;
          BindTexture(texture);
          // Vectors are rows, so the left matrix applies first: a block moves to its cell, then
          // the whole grid turns about the Y axis. Swapped, each block would spin in place.
          engine_->SetWorld(M::MatrixMultiply(
              M::MatrixTranslation(float(k) * CEffectMaze::kCellPitch + CEffectMaze::kGridOffset,
                                   height,
                                   float(m) * CEffectMaze::kCellPitch + CEffectMaze::kGridOffset),
              turn));
          block.mesh.Draw(t, true);
        }
  };
  // These have to name the textures that mazeInGridOrder binds, or the pictures would differ for a
  // reason other than order.
  SetParameter(maze, "textureID1", std::string("checker"));
  SetParameter(maze, "textureID2", std::string("noise"));

  // Two ways to draw one scene at time t: the effect's own order and the plain grid order.
  struct OrderCase {
    const char* name;
    const char* technique;
    std::function<void(double)> nearestFirst, gridOrder;
  };
  const OrderCase cases[] = {
      {"frozen bars, Specular", "Specular", [&](double t) { bars.Render(t); }, barsInGridOrder},
      {"frozen bars, fixed pipeline", nullptr, [&](double t) { bars.Render(t); },
       barsInGridOrder},
      {"maze, Textured", "Textured",
       [&](double t) {
         showCells(t);
         maze.Render(t);
       },
       mazeInGridOrder},
  };
  Platform::GLDevice::Counters counters;
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int view = 0; view < 8; ++view) {
      // Round the grid, from grazing (2 units up) to steep (26 up), near and far.
      const float angle = 0.8f * float(view), height = 2.0f + 3.4f * float(view),
                  radius = view % 2 ? 9.0f : 24.0f;
      // View 0 puts the eye at (0, 2, 24), about 5 degrees above the ground; view 7 is at height
      // 25.8 and radius 9, about 71 degrees. The radius is never 0, which keeps the eye off the
      // vertical that Camera cannot handle.
      Camera(c.technique, {radius * std::sin(angle), height, radius * std::cos(angle)});
      for (int frame = 0; frame < 4; ++frame) {
        // Runs from 0 to 5.29 (view 7, frame 3) and differs in all 32 frames of a case.
        const double t = 0.37 * view + 0.9 * frame;
        // Both frames have batching on, so a differing pixel points to the draw order and not to
        // batching, which the test above compares.
        const std::vector<uint32_t> sorted = Frame(true, c.nearestFirst, t, &counters);
        const std::vector<uint32_t> grid = Frame(true, c.gridOrder, t, &counters);
        ASSERT_EQ(sorted.size(), grid.size());
        size_t differing = 0, drawn = 0;
        for (size_t i = 0; i < grid.size(); ++i) {
          differing += sorted[i] != grid[i];
          drawn += grid[i] != 0xFF202020u;
        }
        EXPECT_EQ(differing, 0u) << "view " << view << ", t = " << t;
        EXPECT_GT(drawn, grid.size() / 20) << "the scene must show something";
      }
    }
  }
}

}  // namespace
}  // namespace Mosa::Testing
