// The frozen-bars effect: a waving field of one mesh.
#include "effects/effect_frozen_bars.h"

#include <cmath>
#include <string>

#include "engine/matrix.h"
#include "engine/zef.h"
#include "generators/mosa_mesh.h"

namespace Mosa {
namespace {

using Floats = Orka::Patterns::CParametrizableAgregation<float>;
using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;

}  // namespace

CEffectFrozenBars::CEffectFrozenBars() {
  Strings::AddVariable("meshID", "KSC_box_ChamferBox01");
  Floats::AddVariable("bombo", 0.0f);
}

// With bombo 1 and phase 0 the centre bar stands at cos 0 + sin 0 + 20 * 0.1 = 3. At (10, 0) half
// of the lift is left, since 20 - 10 = 10 gives 1, and at (10, 10) only the wave remains.
float CEffectFrozenBars::BarHeight(float i, float j, float w, float bombo) {
  return std::cos(0.2f * j + w) + std::sin(0.2f * i + w) +
         (20.0f - std::fabs(i) - std::fabs(j)) * bombo * 0.1f;
}

void CEffectFrozenBars::Render(double localTime) {
  Strings::CopyValue("meshID", &meshName_);
  CMosaMesh* mesh = FindMesh(meshName_);
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!mesh || !engine) return;
  const float bombo = Floats::GetValue("bombo");
  // One phase serves the whole grid for the frame; the wave repeats whenever local time advances
  // by pi.
  const float w = 2.0f * static_cast<float>(localTime);
  // Without this the 441 places of the previous frame would be drawn again beside the new ones.
  worlds_.clear();
  for (int gi = -kHalfGrid; gi <= kHalfGrid; ++gi) {
    for (int gj = -kHalfGrid; gj <= kHalfGrid; ++gj) {
      const float i = static_cast<float>(gi), j = static_cast<float>(gj);
      worlds_.push_back(Orka::Math::MatrixTranslation(i, BarHeight(i, j, w, bombo), j));
    }
  }
  // Bars one grid step apart.
  if (CopiesDrawInAnyOrder(*engine, *mesh, 1.0f)) SortNearestFirst(&worlds_, engine->Eye(), &order_);
  for (const Orka::Platform::Matrix& world : worlds_) {
    engine->SetWorld(world);
    mesh->Draw(0.0, true);
  }
}

}  // namespace Mosa
