// A box mesh for tests and benchmarks that need something solid to draw:
// its vertices as a triangle list, and a mesh source that builds it.
// Header-only and free of the test framework, so benchmarks use it too.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/mesh_geometry.h"
#include "generators/mesh_modifier.h"
#include "platform/device.h"

namespace Orka::Testing {

// The 36 vertices of an axis-aligned box of half-size h centred at the
// origin, outward normals, texture coordinates over each face.
inline std::vector<Platform::SceneVertex> BoxVertices(float h) {
  std::vector<Platform::SceneVertex> v;
  // Each face: normal n, then two in-plane axes.
  const float faces[6][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1},  {-1, 0, 0, 0, 1, 0, 0, 0, -1},
                             {0, 1, 0, 0, 0, 1, 1, 0, 0},  {0, -1, 0, 0, 0, -1, 1, 0, 0},
                             {0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, -1, 0, 0, 0, 1, 0}};
  const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const auto& f : faces) {
    for (const auto& c : corners) {
      const float x = (f[0] + c[0] * f[3] + c[1] * f[6]) * h;
      const float y = (f[1] + c[0] * f[4] + c[1] * f[7]) * h;
      const float z = (f[2] + c[0] * f[5] + c[1] * f[8]) * h;
      v.push_back({x, y, z, f[0], f[1], f[2], (c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
    }
  }
  return v;
}

// A mesh source that builds a box once and hands it out afterwards.
class CBoxSource : public Mosa::CMeshModifier<CBoxSource> {
 public:
  static constexpr const char* kClassName = "Orka::Testing::CBoxSource";
  explicit CBoxSource(float halfSize = 0.5f) : halfSize_(halfSize) {}

  Zef::CMeshGeometry* Apply(const Zef::CMeshGeometry*) override {
    if (output.GetVertexCount() == 0) {
      const std::vector<Platform::SceneVertex> box = BoxVertices(halfSize_);
      if (output.Resize(static_cast<uint32_t>(box.size())) && output.Lock()) {
        std::copy(box.begin(), box.end(), output.GetVertices());
        output.Unlock();
      }
    }
    return &output;
  }

 private:
  float halfSize_;
};

}  // namespace Orka::Testing
