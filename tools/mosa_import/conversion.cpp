// mosa-import's conversion: Assimp's scene into the program's.
//
// [SECTION] conventions
// [SECTION] animation sampling
// [SECTION] models
// [SECTION] camera
// [SECTION] the conversion
#include "tools/mosa_import/conversion.h"

#include <assimp/commonMetaData.h>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/version.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/matrix.h"
#include "objects/scene_impl.h"
#include "tools/mosa_import/raw_check.h"

namespace Mosa::Import {
namespace {

using Orka::Objects::CFace;
using Orka::Objects::CModel;
using Orka::Objects::CScene;
using Orka::Objects::CVertice;
using Orka::Objects::kFramesPerSecond;
using Orka::Platform::Matrix;

// [SECTION] conventions --------------------------------------------------------

// The mirror between Assimp's right-handed space and the scene's
// left-handed one: z changes sign.
constexpr float kMirror[4] = {1, 1, -1, 1};

// A transform of Assimp's (right-handed, column vectors) as the scene file
// holds it (left-handed, row vectors): mirrored on both sides, S M S, and
// transposed.
Matrix ToSceneMatrix(const aiMatrix4x4& m) {
  Matrix out;
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      out.m[row][column] = kMirror[row] * kMirror[column] * m[column][row];
  return out;
}

aiVector3D ToScenePoint(const aiVector3D& v) { return aiVector3D(v.x, v.y, -v.z); }

// [SECTION] animation sampling ---------------------------------------------------

// Assimp's documented rate when a file gives none.
constexpr double kDefaultTicksPerSecond = 25.0;

// The nodes in depth-first order, each after its parent. Walked with a
// list of its own rather than by recursion, so a deep hierarchy needs no
// deep stack.
struct NodeList {
  std::vector<const aiNode*> nodes;
  std::vector<int> parents;  // -1 for the root

  explicit NodeList(const aiNode* root) {
    std::vector<std::pair<const aiNode*, int>> open = {{root, -1}};
    while (!open.empty()) {
      const auto [node, parent] = open.back();
      open.pop_back();
      const int index = static_cast<int>(nodes.size());
      nodes.push_back(node);
      parents.push_back(parent);
      // Pushed last child first, so the first child comes out next.
      for (unsigned i = node->mNumChildren; i > 0; --i) {
        if (node->mChildren[i - 1]) open.push_back({node->mChildren[i - 1], index});
      }
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
      byName_.emplace(std::string(nodes[i]->mName.C_Str(), nodes[i]->mName.length),
                      static_cast<int>(i));
    }
  }
  // The first node of that name in the list's order; -1 if none.
  int Find(const aiString& name) const {
    const auto found = byName_.find(std::string(name.C_Str(), name.length));
    return found == byName_.end() ? -1 : found->second;
  }

 private:
  std::unordered_map<std::string, int> byName_;
};

template <typename Key, typename Value, typename Blend>
Value SampleKeys(const Key* keys, unsigned count, double ticks, const Value& fallback,
                 Blend blend) {
  if (count == 0) return fallback;
  if (ticks <= keys[0].mTime) return keys[0].mValue;
  if (ticks >= keys[count - 1].mTime) return keys[count - 1].mValue;
  const Key* next = std::upper_bound(keys, keys + count, ticks,
                                     [](double t, const Key& key) { return t < key.mTime; });
  const Key* previous = next - 1;
  const double span = next->mTime - previous->mTime;
  const float f = span > 0 ? static_cast<float>((ticks - previous->mTime) / span) : 0.0f;
  return blend(previous->mValue, next->mValue, f);
}

// The animation clip: which channel moves which node, and how many frames
// of 1/30 s it lasts (at least one: a still scene is one frame).
class Clip {
 public:
  Clip(const aiScene& scene, const NodeList& list) : list_(list) {
    if (scene.mNumAnimations == 0) return;
    animation_ = scene.mAnimations[0];
    ticksPerSecond_ =
        animation_->mTicksPerSecond > 0 ? animation_->mTicksPerSecond : kDefaultTicksPerSecond;
    seconds_ = std::max(0.0, animation_->mDuration / ticksPerSecond_);
    for (unsigned i = 0; i < animation_->mNumChannels; ++i) {
      const int node = list.Find(animation_->mChannels[i]->mNodeName);
      if (node >= 0) channels_[node] = animation_->mChannels[i];
    }
  }

  bool Animated() const { return animation_ != nullptr; }
  // Whether a channel moves the node (of the list's order).
  bool Moves(size_t node) const { return channels_.count(static_cast<int>(node)) > 0; }
  double Seconds() const { return seconds_; }
  // Frames k / 30 s for k from 0 while k / 30 is inside the clip: a clip of
  // 1 s gives 30 frames, which play for 1 s and loop.
  size_t Frames() const {
    const double frames = std::ceil(seconds_ * kFramesPerSecond - 1e-6);
    return static_cast<size_t>(std::max(1.0, frames));
  }

  // The world matrix (right-handed, column vectors) of every node at the
  // frame, in list order.
  std::vector<aiMatrix4x4> WorldMatrices(size_t frame) const {
    const double ticks = static_cast<double>(frame) / kFramesPerSecond * ticksPerSecond_;
    std::vector<aiMatrix4x4> world(list_.nodes.size());
    for (size_t i = 0; i < list_.nodes.size(); ++i) {
      const aiMatrix4x4 local = LocalMatrix(i, ticks);
      world[i] = list_.parents[i] < 0 ? local : world[list_.parents[i]] * local;
    }
    return world;
  }

 private:
  aiMatrix4x4 LocalMatrix(size_t node, double ticks) const {
    const aiMatrix4x4& rest = list_.nodes[node]->mTransformation;
    const auto channel = channels_.find(static_cast<int>(node));
    if (channel == channels_.end()) return rest;
    const aiNodeAnim& c = *channel->second;
    // A channel may key only some of the three parts; the others keep the
    // node's own.
    aiVector3D scaling, position;
    aiQuaternion rotation;
    rest.Decompose(scaling, rotation, position);
    auto lerp = [](const aiVector3D& a, const aiVector3D& b, float f) { return a + (b - a) * f; };
    auto slerp = [](const aiQuaternion& a, const aiQuaternion& b, float f) {
      aiQuaternion out;
      aiQuaternion::Interpolate(out, a, b, f);
      return out.Normalize();
    };
    position = SampleKeys(c.mPositionKeys, c.mNumPositionKeys, ticks, position, lerp);
    rotation = SampleKeys(c.mRotationKeys, c.mNumRotationKeys, ticks, rotation, slerp);
    scaling = SampleKeys(c.mScalingKeys, c.mNumScalingKeys, ticks, scaling, lerp);
    return aiMatrix4x4(scaling, rotation, position);
  }

  const NodeList& list_;
  const aiAnimation* animation_ = nullptr;
  double ticksPerSecond_ = kDefaultTicksPerSecond;
  double seconds_ = 0;
  std::map<int, const aiNodeAnim*> channels_;
};

// [SECTION] models -----------------------------------------------------------------

// Faces index vertices with 16 bits.
constexpr size_t kMaxFaceIndex = 0xFFFF;


// The last part of a path, whichever separator the modelling program used.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The diffuse texture of a material (the base colour of a PBR material).
// Embedded textures ("*0") have no file to name.
void DiffuseTexture(const aiMaterial& material, ModelReport* report) {
  aiString path;
  if (material.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS &&
      material.GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS)
    return;
  const std::string source = path.C_Str();
  if (source.empty()) return;
  if (source[0] == '*') {
    report->embeddedTexture = true;
    return;
  }
  report->texturePath = source;
  report->texture = FileNameOf(source);
}

// Model names are what the demo picks models by, so each is made unique:
// the node's name (the mesh's for an unnamed node), then "_2", "_3", ...
class ModelNames {
 public:
  std::string Make(const aiNode& node, const aiMesh& mesh) {
    std::string base = node.mName.C_Str();
    if (base.empty()) base = mesh.mName.C_Str();
    if (base.empty()) base = "model";
    std::string name = base;
    for (int n = 2; taken_.count(name); ++n) name = base + "_" + std::to_string(n);
    taken_.insert(name);
    return name;
  }

 private:
  std::set<std::string> taken_;
};

CVertice SceneVertex(const aiMesh& mesh, unsigned index) {
  CVertice v{};
  const aiVector3D p = ToScenePoint(mesh.mVertices[index]);
  v.x = p.x, v.y = p.y, v.z = p.z;
  if (mesh.HasNormals()) {
    aiVector3D n = ToScenePoint(mesh.mNormals[index]);
    if (n.SquareLength() > 0) n.Normalize();
    v.nx = n.x, v.ny = n.y, v.nz = n.z;
  }
  if (mesh.HasTextureCoords(0)) {
    // Assimp puts v = 0 at the bottom of the picture.
    v.u = mesh.mTextureCoords[0][index].x;
    v.v = 1.0f - mesh.mTextureCoords[0][index].y;
  }
  return v;
}

// One model from one mesh of a node: its triangles as a list, each wound
// the other way round for the mirrored space.
CModel MakeModel(const aiScene& scene, const aiMesh& mesh, const std::string& name,
                 ModelReport* report) {
  CModel model;
  model.name.Value() = name;
  auto& vertices = model.mesh->vertices.Value();
  auto& faces = model.mesh->faces.Value();
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices != 3) continue;  // points and lines are not drawn
    const size_t first = vertices.size();
    for (unsigned corner : {0u, 2u, 1u})
      vertices.push_back(SceneVertex(mesh, face.mIndices[corner]));
    if (first + 2 <= kMaxFaceIndex) {
      faces.push_back(CFace{{static_cast<uint16_t>(first), static_cast<uint16_t>(first + 1),
                             static_cast<uint16_t>(first + 2)}});
    } else {
      ++report->facesLeftOut;
    }
  }
  if (mesh.mMaterialIndex < scene.mNumMaterials)
    DiffuseTexture(*scene.mMaterials[mesh.mMaterialIndex], report);
  model.texture.Value() = report->texture;
  report->name = name;
  report->vertices = vertices.size();
  report->faces = faces.size();
  return model;
}

// A node that does not move keeps one matrix: every frame shows it.
void CollapseStillTrack(std::vector<Matrix>* track) {
  if (std::all_of(track->begin(), track->end(),
                  [&](const Matrix& m) { return m == track->front(); }))
    track->resize(std::min<size_t>(track->size(), 1));
}

// [SECTION] camera -------------------------------------------------------------------


// Assimp's glTF 2 importer before 5.3 mistakes two things of glTF's
// cameras: it sets the camera's position to its node's translation, which
// the node's transform then applies a second time (a glTF camera sits at
// its node's origin), and it gives the horizontal angle as yfov times the
// aspect instead of the angle itself.
bool FromGltf(const aiScene& scene) {
  aiString format;
  return scene.mMetaData && scene.mMetaData->Get(AI_METADATA_SOURCE_FORMAT, format) &&
         std::string(format.C_Str()).rfind("glTF2", 0) == 0;
}
bool OldGltfFieldOfView() {
  return aiGetVersionMajor() < 5 || (aiGetVersionMajor() == 5 && aiGetVersionMinor() < 3);
}

// The camera's vertical field of view. Assimp's importers give the whole
// horizontal angle for the camera's own aspect (what FBX, Collada and 3DS
// files hold).
float VerticalFieldOfView(const aiCamera& camera, float cameraAspect, bool gltf) {
  if (gltf && OldGltfFieldOfView()) return camera.mHorizontalFOV / cameraAspect;
  return 2.0f * std::atan(std::tan(camera.mHorizontalFOV / 2.0f) / cameraAspect);
}

// The projection of the camera for a picture of the given aspect. The
// camera's vertical field of view is kept, whatever aspect the modelling
// program rendered at, so that nothing is stretched.
Matrix CameraProjection(const aiCamera& camera, float aspect, bool gltf, CameraReport* report) {
  const float cameraAspect = camera.mAspect > 0 ? camera.mAspect : aspect;
  report->zn = camera.mClipPlaneNear > 0 ? camera.mClipPlaneNear : 0.1f;
  report->zf = camera.mClipPlaneFar > report->zn ? camera.mClipPlaneFar : report->zn * 10000.0f;
  if (camera.mOrthographicWidth > 0) {
    report->orthographic = true;
    // Assimp gives half the width of the view box.
    const float height = 2.0f * camera.mOrthographicWidth / cameraAspect;
    return Orka::Math::MatrixOrthoLH(height * aspect, height, report->zn, report->zf);
  }
  float fovY = VerticalFieldOfView(camera, cameraAspect, gltf);
  if (!(fovY > 0.01f && fovY < 3.1f)) fovY = 0.7853982f;  // a broken camera: pi / 4
  report->fovY = fovY;
  return Orka::Math::MatrixPerspectiveFovLH(fovY, aspect, report->zn, report->zf);
}

// The view of the camera at one frame: its position, direction and up in
// its node's space taken into the world, mirrored, and looked along.
Matrix CameraView(const aiCamera& camera, const aiMatrix4x4& world, bool gltf) {
  const aiMatrix3x3 turn(world);
  const aiVector3D eye = ToScenePoint(world * (gltf ? aiVector3D() : camera.mPosition));
  const aiVector3D ahead = ToScenePoint(turn * camera.mLookAt);
  const aiVector3D up = ToScenePoint(turn * camera.mUp);
  const aiVector3D at = eye + ahead;
  return Orka::Math::MatrixLookAtLH(eye.x, eye.y, eye.z, at.x, at.y, at.z, up.x, up.y, up.z);
}

// A file without a camera still gets one, still, for as many frames as the
// animation: the demo's scene import makes a group as long as the camera
// track, so without one the models would be shown for no time at all. It
// looks along +z (the modelling program's front view) at the models' box
// at the first frame, with pi / 4 of vertical view, far enough back for
// the box's sphere to fit.
void AddFramingCamera(float aspect, size_t frames, CScene* scene, CameraReport* report) {
  constexpr float kFovY = 0.7853982f;
  float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
  for (const CModel& model : *scene->models) {
    const Matrix world = model.animation->empty() ? Matrix::Identity() : model.animation->front();
    for (const CVertice& v : *model.mesh->vertices) {
      const Orka::Platform::Vector4 p = Orka::Math::Transform({v.x, v.y, v.z, 1}, world);
      const float xyz[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k)
        low[k] = std::min(low[k], xyz[k]), high[k] = std::max(high[k], xyz[k]);
    }
  }
  float centre[3], radius = 0;
  for (int k = 0; k < 3; ++k) {
    centre[k] = (low[k] + high[k]) / 2;
    radius += (high[k] - low[k]) * (high[k] - low[k]) / 4;
  }
  radius = std::max(std::sqrt(radius), 0.01f);
  const float distance = radius / std::sin(kFovY / 2);
  report->framing = true;
  report->fovY = kFovY;
  report->zn = std::max(0.01f, (distance - radius) / 2);
  report->zf = distance + 2 * radius;
  const Matrix view = Orka::Math::MatrixLookAtLH(centre[0], centre[1], centre[2] - distance,
                                                 centre[0], centre[1], centre[2], 0, 1, 0);
  const Matrix projection =
      Orka::Math::MatrixPerspectiveFovLH(kFovY, aspect, report->zn, report->zf);
  scene->cameraView->assign(frames, view);
  scene->cameraProjection->assign(frames, projection);
  report->frames = frames;
}

}  // namespace

// [SECTION] the conversion -----------------------------------------------------------

void SetImportProperties(Assimp::Importer& importer) {
  // Points and lines are dropped; smooth normals where a mesh has none,
  // with hard edges beyond 80 degrees.
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                              aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, 80.0f);
}

const unsigned kImportSteps = aiProcess_Triangulate | aiProcess_SortByPType |
                              aiProcess_GenSmoothNormals | aiProcess_GenUVCoords |
                              aiProcess_TransformUVCoords | aiProcess_ValidateDataStructure;

uint64_t CountSceneTriangles(const aiScene& source) {
  if (!source.mRootNode) return 0;
  const NodeList list(source.mRootNode);
  uint64_t triangles = 0;
  for (const aiNode* node : list.nodes) {
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
      if (node->mMeshes[m] >= source.mNumMeshes) continue;
      const aiMesh& mesh = *source.mMeshes[node->mMeshes[m]];
      for (unsigned f = 0; f < mesh.mNumFaces; ++f) triangles += mesh.mFaces[f].mNumIndices == 3;
    }
  }
  return triangles;
}

bool Convert(const aiScene& source, float aspect, Conversion* out, std::string* error,
             const ConversionProgress& progress) {
  const NodeList list(source.mRootNode);
  const Clip clip(source, list);
  out->animated = clip.Animated();
  out->seconds = clip.Seconds();
  if (out->seconds > kMaxSeconds) {
    *error = "the animation is " + std::to_string(out->seconds) + " s long; at most " +
             std::to_string(static_cast<int>(kMaxSeconds)) + " s convert";
    return false;
  }
  out->frames = clip.Frames();
  out->otherAnimations = source.mNumAnimations > 1 ? source.mNumAnimations - 1 : 0;

  // A node moves when it or a node above it is animated; the others keep
  // one matrix.
  std::vector<bool> moving(list.nodes.size(), false);
  for (size_t i = 0; i < list.nodes.size(); ++i) {
    moving[i] = clip.Moves(i) || (list.parents[i] >= 0 && moving[list.parents[i]]);
  }

  // The size of the scene file, from the counts, before any of it is made:
  // a scene the player would refuse is not worth the minutes it takes.
  uint64_t trackBytes = uint64_t{2} * sizeof(Matrix) * out->frames;  // the camera
  for (size_t i = 0; i < list.nodes.size(); ++i) {
    trackBytes += uint64_t{list.nodes[i]->mNumMeshes} * sizeof(Matrix) * (moving[i] ? out->frames : 1);
  }
  if (auto tooLarge = SceneTooLarge(CountSceneTriangles(source), trackBytes)) {
    *error = *tooLarge;
    return false;
  }

  ModelNames names;
  auto& models = out->scene.models.Value();
  std::vector<size_t> modelNodes;  // the node of each model
  for (size_t i = 0; i < list.nodes.size(); ++i) {
    if (progress) progress(0.5 * static_cast<double>(i) / static_cast<double>(list.nodes.size()));
    const aiNode& node = *list.nodes[i];
    for (unsigned m = 0; m < node.mNumMeshes; ++m) {
      if (node.mMeshes[m] >= source.mNumMeshes) continue;
      const aiMesh& mesh = *source.mMeshes[node.mMeshes[m]];
      ModelReport report;
      CModel model = MakeModel(source, mesh, names.Make(node, mesh), &report);
      if (model.mesh->vertices->empty()) continue;
      models.push_back(model);
      modelNodes.push_back(i);
      out->models.push_back(report);
    }
  }

  const aiCamera* camera = source.mNumCameras > 0 ? source.mCameras[0] : nullptr;
  const bool gltf = FromGltf(source);
  const int cameraNode = camera ? list.Find(camera->mName) : -1;
  Matrix projection;
  if (camera) {
    out->otherCameras = source.mNumCameras - 1;
    CameraReport report;
    report.name = camera->mName.C_Str();
    projection = CameraProjection(*camera, aspect, gltf, &report);
    report.frames = out->frames;
    out->camera = report;
  }

  // Frame by frame, so that only one frame's world matrices are held.
  for (size_t frame = 0; frame < out->frames; ++frame) {
    if (progress) progress(0.5 + 0.5 * static_cast<double>(frame) / static_cast<double>(out->frames));
    const std::vector<aiMatrix4x4> world = clip.WorldMatrices(frame);
    for (size_t m = 0; m < models.size(); ++m) {
      if (frame == 0 || moving[modelNodes[m]])
        models[m].animation->push_back(ToSceneMatrix(world[modelNodes[m]]));
    }
    if (camera) {
      out->scene.cameraProjection->push_back(projection);
      out->scene.cameraView->push_back(
          CameraView(*camera, cameraNode >= 0 ? world[cameraNode] : aiMatrix4x4(), gltf));
    }
  }
  for (size_t m = 0; m < models.size(); ++m) {
    CollapseStillTrack(&models[m].animation.Value());
    out->models[m].frames = models[m].animation->size();
  }

  if (models.empty() && !out->camera) {
    *error = "no meshes and no camera in it: nothing to convert";
    return false;
  }
  if (!out->camera) {
    CameraReport report;
    AddFramingCamera(aspect, out->frames, &out->scene, &report);
    out->camera = report;
  }
  return true;
}

std::string Summary(const std::string& output, const Conversion& c) {
  size_t vertices = 0, faces = 0;
  for (const ModelReport& m : c.models) vertices += m.vertices, faces += m.faces;
  std::ostringstream s;
  s << "mosa-import: wrote " << output << "\n";
  s << "  models: " << c.models.size() << ", vertices: " << vertices << ", faces: " << faces
    << "\n";
  for (const ModelReport& m : c.models) {
    s << "    " << m.name << ": " << m.vertices << " vertices, " << m.faces << " faces, "
      << m.frames << (m.frames == 1 ? " frame" : " frames") << ", texture "
      << (m.texture.empty() ? "none" : m.texture);
    if (m.texturePath != m.texture) s << " (from " << m.texturePath << ")";
    s << "\n";
    if (m.embeddedTexture)
      s << "      its texture is embedded in the model file: save it as a picture file and\n"
           "      export the model with that file instead\n";
    if (m.facesLeftOut)
      s << "      " << m.facesLeftOut << " faces left out of its face list (16-bit indices "
        << "reach no further); all its triangles are drawn\n";
  }
  if (c.animated) {
    s << "  frames: " << c.frames << " at " << kFramesPerSecond << " per second (animation of "
      << c.seconds << " s)";
    if (c.otherAnimations) s << "; " << c.otherAnimations << " further animations left out";
    s << "\n";
  } else {
    s << "  frames: 1 (no animation)\n";
  }
  if (c.camera) {
    if (c.camera->framing)
      s << "  camera: none in the file; a still one that frames the models from the front, ";
    else
      s << "  camera: " << (c.camera->name.empty() ? "(unnamed)" : c.camera->name) << ", ";
    s << c.camera->frames << (c.camera->frames == 1 ? " frame" : " frames") << ", ";
    if (c.camera->orthographic)
      s << "orthographic";
    else
      s << "vertical field of view " << c.camera->fovY << " rad";
    s << ", near " << c.camera->zn << ", far " << c.camera->zf;
    if (c.otherCameras) s << "; " << c.otherCameras << " further cameras left out";
    s << "\n";
  }
  std::set<std::string> textures;
  for (const ModelReport& m : c.models)
    if (!m.texture.empty()) textures.insert(m.texture);
  if (!textures.empty()) {
    s << "  textures the demo folder needs:";
    for (const std::string& t : textures) s << " " << t;
    s << "\n";
  }
  return s.str();
}


}  // namespace Mosa::Import
