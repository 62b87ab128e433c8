// Mosa::CMosaMesh, the mesh object: a named stack of mesh modifiers whose
// result is the geometry that effects draw, and the process-wide mesh map.
//
// To be completed with the mesh modifiers and the engine's mesh geometry:
// for now a mesh object has no modifier stack, so every evaluation yields
// the empty mesh and drawing draws nothing.
#pragma once

#include <map>
#include <string>

namespace Orka::Zef {
class CMeshGeometry;
}

namespace Mosa {

// The process-wide empty mesh: the input of every stack and the result of a
// stack that produces nothing. Null until the mesh geometry is completed.
inline Orka::Zef::CMeshGeometry* GetEmptyMesh() { return nullptr; }

class CMosaMesh {
 public:
  std::string name;                            // instance name, the mesh-map key
  Orka::Zef::CMeshGeometry* current = nullptr;  // last result; not owned

  // Runs the stack from the empty mesh; modifiers already run in this frame
  // hand out their cached result.
  void Evaluate() { current = GetEmptyMesh(); }
  // Whether the last evaluation produced something other than the empty
  // mesh (false before the first evaluation).
  bool HasGeometry() const { return current != nullptr && current != GetEmptyMesh(); }
  // Evaluates and draws at the drawing effect's local time t; ignoreTrack
  // when the caller has set the world matrix itself. A mesh whose last
  // result was the empty mesh is neither evaluated nor drawn.
  void Draw(double t, bool ignoreTrack) {
    (void)t;
    (void)ignoreTrack;
    if (!HasGeometry()) return;
    Evaluate();
  }
  // Clears the per-frame marks of the stack so it runs again this frame.
  void ResetModifiers() {}
};

// Mesh objects of the demo by instance name, in key order; null entries are
// skipped by their users. An insertion never replaces an existing key.
inline std::map<std::string, CMosaMesh*>& GetMeshMap() {
  static std::map<std::string, CMosaMesh*> meshes;
  return meshes;
}

}  // namespace Mosa
