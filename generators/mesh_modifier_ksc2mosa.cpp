// The scene source and its scene cache.
#include "generators/mesh_modifier_ksc2mosa.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "generators/mosa_mesh.h"
#include "objects/scene_impl.h"
#include "platform/file_watch.h"
#include "platform/services.h"

namespace Mosa {
namespace {

using Orka::Objects::CScene;

// The scene sits behind a pointer so that its address survives growth of the cache vector;
// FindOrReadScene hands that address out.
struct CachedScene {
  std::string fileName;
  std::unique_ptr<CScene> scene;
  uint64_t version = 0;  // of the file on disk when read
};

// The scenes in the order the files were first read.
std::vector<CachedScene>& SceneCache() {
  static auto* cache = new std::vector<CachedScene>;
  return *cache;
}

// The file changed on disk since it was read: read it again into the same
// scene object, when it reads whole.
void ReadAgain(CachedScene& cached) {
  cached.version = Orka::Platform::GetFileVersion(cached.fileName);
  const std::optional<std::string> bytes =
      Orka::Platform::ReadRegularFile(cached.fileName, Orka::Objects::kSceneFile);
  CScene fresh;
  if (!bytes || !Orka::Objects::ReadScene(*bytes, fresh)) {
    Orka::Platform::ErrorString("ERROR: scene file " + cached.fileName +
                                " changed and does not read whole; the last one stays\n");
    return;
  }
  *cached.scene = std::move(fresh);
}

}  // namespace

const Orka::Objects::CSceneImpl* FindOrReadScene(const std::string& fileName) {
  auto& cache = SceneCache();
  for (CachedScene& cached : cache) {
    if (cached.fileName != fileName) continue;
    if (Orka::Platform::GetFileVersion(fileName) != cached.version) ReadAgain(cached);
    return cached.scene.get();
  }
  const uint64_t version = Orka::Platform::GetFileVersion(fileName);
  const std::optional<std::string> bytes =
      Orka::Platform::ReadRegularFile(fileName, Orka::Objects::kSceneFile);
  if (!bytes) return nullptr;
  auto scene = std::make_unique<CScene>();
  if (!Orka::Objects::ReadScene(*bytes, *scene)) {
    Orka::Platform::ErrorString("ERROR: scene file " + fileName +
                                " ends early or is corrupt; using what could be read\n");
  }
  cache.push_back({fileName, std::move(scene), version});
  return cache.back().scene.get();
}

// Destroys the scenes, so pointers obtained from FindOrReadScene are invalid afterwards.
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
  const uint64_t version = Orka::Platform::GetFileVersion(fileName);
  if (fileName == builtFileName && objectName == builtObjectName && version == builtVersion_)
    return objectMissing_ ? GetEmptyMesh() : &output;

  builtFileName = fileName;
  builtObjectName = objectName;
  builtVersion_ = version;
  objectMissing_ = false;
  Orka::Platform::DiagnosticString("Reading object '" + objectName + "' from file " + fileName +
                                   "\n");

  const Orka::Objects::CSceneImpl* scene = FindOrReadScene(fileName);
  if (!scene) {
    Orka::Platform::ErrorString("ERROR Reading object '" + objectName + "' from file " + fileName +
                                "\n");
    return &output;
  }
  const Orka::Objects::CModel* model = Orka::Objects::FindModel(*scene, objectName);
  if (!model) {
    // The names the file does hold, so that the message says what to type.
    std::vector<std::string> held;
    for (const Orka::Objects::CModel& other : *scene->models) {
      if (std::find(held.begin(), held.end(), *other.name) == held.end())
        held.push_back(*other.name);
    }
    std::string list;
    for (const std::string& name : held) list += (list.empty() ? "" : ", ") + name;
    Orka::Platform::ErrorString(
        "ERROR: object '" + objectName + "' is not on file " + fileName +
        (held.empty() ? " (it holds no models)" : " (its models: " + list + ")") + "\n");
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

bool CMeshModifierKSC2Mosa::FileChanged() const {
  return !builtFileName.empty() && Orka::Platform::GetFileVersion(builtFileName) != builtVersion_;
}

}  // namespace Mosa
