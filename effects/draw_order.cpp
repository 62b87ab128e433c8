// Drawing copies of a mesh nearest first where the order cannot show.
#include "effects/draw_order.h"

#include <algorithm>
#include <cmath>

#include "engine/mesh_geometry.h"
#include "engine/zef.h"
#include "generators/mosa_mesh.h"

namespace Mosa {
namespace {

namespace Platform = Orka::Platform;

bool DepthDecides(const Orka::Zef::CZef& engine) {
  const Platform::Device* device = engine.GetDevice();
  return device && device->GetRenderState(Platform::RenderState::kZEnable) != 0 &&
         device->GetRenderState(Platform::RenderState::kZWriteEnable) != 0 &&
         device->GetRenderState(Platform::RenderState::kAlphaBlendEnable) == 0;
}

// Whether every vertex lies within |x|, |z| <= limit (false when they
// cannot be read).
bool WithinFootprint(const Orka::Zef::CMeshGeometry& geometry, float limit) {
  if (!geometry.LockReadOnly()) return false;
  const Platform::SceneVertex* vertices = geometry.GetVertices();
  bool within = vertices != nullptr;
  for (uint32_t k = 0; within && k < geometry.GetVertexCount(); ++k)
    within = std::fabs(vertices[k].x) <= limit && std::fabs(vertices[k].z) <= limit;
  geometry.Unlock();
  return within;
}

}  // namespace

bool CopiesDrawInAnyOrder(const Orka::Zef::CZef& engine, CMosaMesh& mesh, float pitch) {
  // A mesh whose last result was the empty mesh draws nothing (and its
  // draws do not evaluate it).
  if (mesh.current == GetEmptyMesh() || !DepthDecides(engine)) return false;
  mesh.Evaluate();
  return mesh.current != GetEmptyMesh() && mesh.current->GetVertexCount() > 0 &&
         WithinFootprint(*mesh.current, (pitch - kMinGap) / 2.0f);
}

void SortNearestFirst(std::vector<Platform::Matrix>* worlds, const Platform::Vector4& eye,
                      NearestFirstScratch* scratch) {
  // Sorting (distance, place) pairs keeps ties in their order without the
  // buffer a stable sort would allocate.
  scratch->keys.clear();
  for (uint32_t k = 0; k < worlds->size(); ++k) {
    const Platform::Matrix& world = (*worlds)[k];
    const float dx = world.m[3][0] - eye.x, dy = world.m[3][1] - eye.y,
                dz = world.m[3][2] - eye.z;
    scratch->keys.emplace_back(dx * dx + dy * dy + dz * dz, k);
  }
  std::sort(scratch->keys.begin(), scratch->keys.end());
  scratch->sorted.clear();
  for (const auto& key : scratch->keys) scratch->sorted.push_back((*worlds)[key.second]);
  worlds->swap(scratch->sorted);
}

}  // namespace Mosa
