// Mosa::CEffectFrozenBars: a 21 x 21 field of copies of one mesh whose
// heights wave with time, optionally lifted into a bulge at the centre.
#pragma once

#include <string>
#include <vector>

#include "demo/effect.h"
#include "effects/draw_order.h"
#include "platform/device.h"

namespace Mosa {

class CEffectFrozenBars : public CEffect<CEffectFrozenBars> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectFrozenBars";
  // Grid points run from -kHalfGrid to kHalfGrid on both axes.
  static constexpr int kHalfGrid = 10;

  CEffectFrozenBars();

  // One draw of the "meshID" mesh per grid point, nearest the eye first
  // where that cannot change the picture (effects/draw_order.h); nothing
  // when the mesh map has no such mesh.
  void Render(double localTime) override;

  // Height of the bar at grid point (i, j) with phase w = 2t: a wave plus
  // a bulge of height bombo x 2 at the centre, falling to 0 at the corners.
  static float BarHeight(float i, float j, float w, float bombo);
 private:
  std::string meshName_;  // "meshID" as last read, its storage reused every frame
  std::vector<Orka::Platform::Matrix> worlds_;  // the bars' places, reused every frame
  NearestFirstScratch order_;  // sorting them nearest first
};

}  // namespace Mosa
