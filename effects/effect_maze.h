// Mosa::CEffectMaze: the shared cell automaton, stepped every 0.15 s of
// local time, drawn as a turning 20 x 20 grid of one mesh: floor tiles for
// open cells, raised blocks for walls. Each new maze effect starts the
// shared automaton afresh.
#pragma once

#include <vector>

#include "demo/effect.h"
#include "effects/draw_order.h"
#include "platform/device.h"

namespace Mosa {

class CEffectMaze : public CEffect<CEffectMaze> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectMaze";
  static constexpr double kStepPeriod = 0.15;
  // How far the clock must go back before the last step to step again.
  static constexpr double kClockBack = 0.151;
  static constexpr float kCellPitch = 1.03f;
  static constexpr float kGridOffset = -10.0f;
  static constexpr float kFloorHeight = -1.1f;

  // Declares the parameters and resets the shared automaton.
  CEffectMaze();

  // One step of the automaton.
  void Activate() override;
  // Steps when the period has passed (or the clock went back), then draws
  // the open cells and then the walls, each kind nearest the eye first
  // where that cannot change the picture (effects/draw_order.h); draws
  // nothing while "meshID" or "meshID2" is missing from the mesh map.
  void Render(double localTime) override;

 private:
  std::vector<Orka::Platform::Matrix> worlds_;  // one kind's cells, reused every frame
  NearestFirstScratch order_;  // sorting them nearest first
};

}  // namespace Mosa
