// Mosa::CMosaMesh, the mesh object: a named stack of mesh modifiers whose
// result is the geometry that effects draw. Also the process-wide empty
// mesh (input of every stack, result of a stack that makes nothing) and
// the mesh map through which the demo holds its mesh objects.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "generators/mesh_modifier.h"

namespace Orka::Zef {
class CMeshGeometry;
}

namespace Mosa {

// The process-wide empty mesh: no vertices, no buffer, no track.
Orka::Zef::CMeshGeometry* GetEmptyMesh();

class CMosaMesh {
 public:
  CMosaMesh() = default;
  // Leaves the mesh-map entries naming it; its modifiers go with it.
  ~CMosaMesh();
  CMosaMesh(const CMosaMesh&) = delete;
  CMosaMesh& operator=(const CMosaMesh&) = delete;

  // Runs the stack from the empty mesh; modifiers already run in this frame
  // hand out their cached result.
  void Evaluate();
  // Whether the last evaluation produced something other than the empty
  // mesh (false before the first evaluation).
  bool HasGeometry() const { return current != nullptr && current != GetEmptyMesh(); }
  // Evaluates and draws at the drawing effect's local time t; ignoreTrack
  // when the caller has set the world matrix itself (otherwise the
  // geometry's animation track does). A mesh whose last result was the
  // empty mesh itself is neither evaluated nor drawn, unless one of its
  // steps read a file that has changed on disk since (FileChanged): it is
  // then evaluated, and drawn when it makes something.
  void Draw(double t, bool ignoreTrack);
  // Clears the per-frame marks of the stack so it runs again when next used.
  void ResetModifiers();

  // Appends a modifier to the end of the stack and takes ownership; null is
  // ignored.
  void AddModifier(IMeshModifier* modifier);

  std::string name;                                       // the mesh-map key
  std::vector<std::unique_ptr<IMeshModifier>> modifiers;  // first applied first
  Orka::Zef::CMeshGeometry* current = nullptr;            // last result; not owned
};

// Mesh objects of the demo by instance name, in key order; null entries are
// skipped by their users. An insertion never replaces an existing key; the
// map does not own the objects.
std::map<std::string, CMosaMesh*>& GetMeshMap();

// The mesh object of that name in the mesh map, or null.
CMosaMesh* FindMesh(const std::string& name);

}  // namespace Mosa
