// Drawing a mesh object, placed by parameters or by its track.
#include "effects/effect_draw_mesh.h"

#include "engine/matrix.h"
#include "engine/zef.h"
#include "generators/mosa_mesh.h"

namespace Mosa {

using Orka::Math::TVector3;

// Finds a mesh by name in each frame, places it when the parameters ask for it, and lets it draw
// itself.
CEffectDrawMesh::CEffectDrawMesh() {
  CParametrizableAgregation<std::string>::AddVariable("mesh_id", "MyMesh");
  CParametrizableAgregation<int>::AddVariable("parametric_position", 0);
  auto& vectors = static_cast<CParametrizableAgregation<TVector3<float>>&>(*this);
  vectors.AddVariable("position", TVector3<float>{});
  vectors.AddVariable("yawpitchroll", TVector3<float>{});  // x yaw, y pitch, z roll
}

void CEffectDrawMesh::Render(double localTime) {
  // Looked up again in each frame, so a changed "mesh_id" takes effect at once; a miss also clears
  // what GetMesh returns.
  mesh_ = FindMesh(CParametrizableAgregation<std::string>::GetValue("mesh_id"));
  if (!mesh_) return;
  // Only exactly 1 counts: 2 or -1 leaves the placing to the track.
  const bool parametric = CParametrizableAgregation<int>::GetValue("parametric_position") == 1;
  if (parametric) {
    const auto& vectors = static_cast<const CParametrizableAgregation<TVector3<float>>&>(*this);
    const TVector3<float> angles = vectors.GetValue("yawpitchroll");
    const TVector3<float> position = vectors.GetValue("position");
    namespace M = Orka::Math;
    // Rotation comes first in the product, so the mesh turns about its own origin and is then
    // moved; swapped, it would swing around the world's origin.
    const auto rotation = M::MatrixRotationYawPitchRoll(angles.x, angles.y, angles.z);
    const auto translation = M::MatrixTranslation(position.x, position.y, position.z);
    if (Orka::Zef::CZef* engine = Orka::Zef::GetEngine())
      engine->SetWorld(M::MatrixMultiply(rotation, translation));
  }
  // The flag tells the mesh whether its place was already set here.
  mesh_->Draw(localTime, parametric);
}

}  // namespace Mosa
