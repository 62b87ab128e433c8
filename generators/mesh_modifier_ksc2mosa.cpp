// The scene source and its scene cache.
#include "generators/mesh_modifier_ksc2mosa.h"

#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "generators/mosa_mesh.h"
#include "objects/scene_impl.h"
#include "platform/services.h"

namespace Mosa {
namespace {

using Orka::Objects::CScene;

// (file name, scene) in the order the files were first read.
std::vector<std::pair<std::string, std::unique_ptr<CScene>>>& SceneCache() {
  static auto* cache = new std::vector<std::pair<std::string, std::unique_ptr<CScene>>>;
  return *cache;
}

}  // namespace

const Orka::Objects::CSceneImpl* FindOrReadScene(const std::string& fileName) {
  auto& cache = SceneCache();
  for (const auto& [cachedName, scene] : cache) {
    if (cachedName == fileName) return scene.get();
  }
  const std::optional<std::string> bytes = Orka::Platform::ReadRegularFile(fileName, Orka::Objects::kSceneFile);
  if (!bytes) return nullptr;
  auto scene = std::make_unique<CScene>();
  if (!Orka::Objects::ReadScene(*bytes, *scene)) {
    Orka::Platform::DebugString("ERROR: scene file " + fileName +
                                " ends early or is corrupt; using what could be read\n");
  }
  cache.emplace_back(fileName, std::move(scene));
  return cache.back().second.get();
}

void ResetSceneCache() { SceneCache().clear(); }

CMeshModifierKSC2Mosa::CMeshModifierKSC2Mosa() {
  auto& strings = static_cast<CParametrizableAgregation<std::string>&>(*this);
  strings.AddVariable("filename", kDefaultFileName);
  strings.AddVariable("object", kDefaultObjectName);
}

Orka::Zef::CMeshGeometry* CMeshModifierKSC2Mosa::Apply(const Orka::Zef::CMeshGeometry*) {
  const auto& strings = static_cast<const CParametrizableAgregation<std::string>&>(*this);
  const std::string fileName = strings.GetValue("filename");
  const std::string objectName = strings.GetValue("object");
  if (fileName == builtFileName && objectName == builtObjectName)
    return objectMissing_ ? GetEmptyMesh() : &output;

  builtFileName = fileName;
  builtObjectName = objectName;
  objectMissing_ = false;
  Orka::Platform::DebugString("Reading object '" + objectName + "' from file " + fileName + "\n");

  const Orka::Objects::CSceneImpl* scene = FindOrReadScene(fileName);
  if (!scene) {
    Orka::Platform::DebugString("ERROR Reading object '" + objectName + "' from file " +
                                fileName + "\n");
    return &output;
  }
  const Orka::Objects::CModel* model = Orka::Objects::FindModel(*scene, objectName);
  if (!model) {
    Orka::Platform::DebugString("ERROR: object '" + objectName + "' is not on file " + fileName +
                                "\n");
    objectMissing_ = true;
    return GetEmptyMesh();
  }

  const std::vector<Orka::Objects::CVertice>& vertices = *model->mesh->vertices;
  output.Resize(static_cast<uint32_t>(vertices.size()));
  if (output.GetVertexCount() == vertices.size() && output.Lock()) {
    Orka::Platform::SceneVertex* to = output.GetVertices();
    // The record's first 32 bytes are position, normal and texture
    // coordinates, the scene vertex's layout.
    static_assert(sizeof(Orka::Platform::SceneVertex) <= sizeof(Orka::Objects::CVertice));
    for (size_t i = 0; i < vertices.size(); ++i)
      std::memcpy(&to[i], &vertices[i], sizeof(Orka::Platform::SceneVertex));
    output.Unlock();
  }
  output.Track() = *model->animation;
  return &output;
}

}  // namespace Mosa
