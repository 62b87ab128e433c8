// Mesh objects: evaluation of the stack, drawing, the per-frame reset, the
// empty mesh and the mesh map.
#include "generators/mosa_mesh.h"

#include <algorithm>

#include "engine/mesh_geometry.h"

namespace Mosa {

Orka::Zef::CMeshGeometry* GetEmptyMesh() {
  // Never destroyed: mesh objects may still point at it in static
  // destruction.
  static auto* empty = new Orka::Zef::CMeshGeometry;
  return empty;
}

CMosaMesh::~CMosaMesh() {
  std::erase_if(GetMeshMap(), [this](const auto& entry) { return entry.second == this; });
}

void CMosaMesh::Evaluate() {
  current = GetEmptyMesh();
  for (const auto& modifier : modifiers) {
    Orka::Zef::CMeshGeometry* result = modifier->GetResult(current);
    current = result ? result : GetEmptyMesh();
  }
}

void CMosaMesh::Draw(double t, bool ignoreTrack) {
  // A stack that made nothing makes nothing again, unless a file it read
  // has changed (a model added to its scene file).
  if (current == GetEmptyMesh() &&
      std::none_of(modifiers.begin(), modifiers.end(),
                   [](const auto& modifier) { return modifier->FileChanged(); }))
    return;
  Evaluate();
  current->Draw(t, ignoreTrack);
}

void CMosaMesh::ResetModifiers() {
  for (const auto& modifier : modifiers) modifier->evaluated = false;
}

void CMosaMesh::AddModifier(IMeshModifier* modifier) {
  if (modifier) modifiers.emplace_back(modifier);
}

std::map<std::string, CMosaMesh*>& GetMeshMap() {
  static auto* meshes = new std::map<std::string, CMosaMesh*>;
  return *meshes;
}

CMosaMesh* FindMesh(const std::string& name) {
  const auto& meshes = GetMeshMap();
  const auto entry = meshes.find(name);
  return entry == meshes.end() ? nullptr : entry->second;
}

}  // namespace Mosa
