// Mosa::CEffectDrawMesh: draws a mesh object of the mesh map. With
// "parametric_position" 1 it places the mesh itself (yaw-pitch-roll, then a
// translation); otherwise the mesh's animation track places it, or the
// world matrix earlier effects left.
#pragma once

#include "demo/effect.h"

namespace Mosa {

class CMosaMesh;

class CEffectDrawMesh : public CEffect<CEffectDrawMesh> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectDrawMesh";

  CEffectDrawMesh();

  // Nothing, and no state changed, when the mesh map has no "mesh_id".
  void Render(double localTime) override;

  // The mesh found by the last Render; null before it or when none was.
  CMosaMesh* GetMesh() const { return mesh_; }

 private:
  CMosaMesh* mesh_ = nullptr;  // not owned
};

}  // namespace Mosa
