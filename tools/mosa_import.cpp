// mosa-import: converts a model file from a modelling program (glTF 2.0,
// OBJ, FBX, Collada, 3DS: whatever Assimp reads) into a scene file (".ksc")
// that the demo's scene camera, the scene mesh source and the editor's
// scene import read.
//
//   mosa-import [--aspect A] INPUT [OUTPUT.ksc]
//
// Every mesh of every node becomes a model: a triangle list (three vertices
// a triangle, with normal and first texture coordinate), its faces, the
// node's name and the file name of its diffuse texture, placed by the
// node's world matrix per frame. The first animation is sampled at 30
// frames per second into the models' tracks and, for the first camera, into
// the camera's projection and view tracks; a file without a camera gets a
// still one that frames the models.
//
// Assimp gives right-handed coordinates and matrices for column vectors;
// the scene file holds left-handed coordinates and matrices for row vectors
// (Direct3D's): z is mirrored, matrices are mirrored and transposed, and
// triangles are wound the other way round so that front faces stay front
// faces. Texture coordinates have v = 0 at the top of the picture.
//
// This tool sits on top of every floor of the program and links Assimp
// itself; nothing of the program's core library includes Assimp.
//
// [SECTION] conventions
// [SECTION] animation sampling
// [SECTION] models
// [SECTION] camera
// [SECTION] the command line
#include <assimp/commonMetaData.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/version.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/matrix.h"
#include "objects/object_io.h"
#include "objects/scene_impl.h"
#include "platform/files/replace_file.h"
#include "tools/quiet_trace.h"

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

// Longest animation converted: an hour of frames.
constexpr double kMaxSeconds = 3600.0;

// Assimp's documented rate when a file gives none.
constexpr double kDefaultTicksPerSecond = 25.0;

// The nodes in depth-first order, each after its parent.
struct NodeList {
  std::vector<const aiNode*> nodes;
  std::vector<int> parents;  // -1 for the root

  void Add(const aiNode* node, int parent) {
    const int index = static_cast<int>(nodes.size());
    nodes.push_back(node);
    parents.push_back(parent);
    for (unsigned i = 0; i < node->mNumChildren; ++i) Add(node->mChildren[i], index);
  }
  int Find(const aiString& name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i]->mName == name) return static_cast<int>(i);
    return -1;
  }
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

struct ModelReport {
  std::string name;
  size_t vertices = 0, faces = 0, frames = 0;
  std::string texture, texturePath;  // file name written; path in the source
  bool embeddedTexture = false;
  size_t facesLeftOut = 0;
};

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

struct CameraReport {
  std::string name;
  size_t frames = 0;
  bool framing = false;  // made by the tool: the file has no camera
  bool orthographic = false;
  float fovY = 0, zn = 0, zf = 0;
};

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

// [SECTION] the command line --------------------------------------------------------

struct Options {
  std::filesystem::path input, output;
  float aspect = 4.0f / 3.0f;
  bool help = false;
};

constexpr const char* kUsage = "usage: mosa-import [--aspect A] INPUT [OUTPUT.ksc]\n";

constexpr const char* kHelp =
    "Converts a model file (glTF 2.0, OBJ, FBX, Collada, 3DS and the other formats\n"
    "Assimp reads) into a scene file for the demo (by default INPUT with the\n"
    "extension .ksc). Every mesh of every node becomes a model named after its node,\n"
    "with its diffuse texture's file name; the first animation is sampled at 30\n"
    "frames per second, and the first camera becomes the scene's camera (a file\n"
    "without one gets a still camera that frames the models from the front). A file\n"
    "already there is replaced only when the conversion succeeds.\n"
    "\n"
    "  --aspect A  width / height of the demo's picture for the camera's projection\n"
    "              (default 1.3333: the demo shows a 4:3 picture); the camera's\n"
    "              vertical field of view is kept\n"
    "  --help      this text\n";

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options->help = true;
      return true;
    } else if (arg == "--aspect") {
      if (i + 1 >= argc) return *error = "--aspect needs a number", false;
      const std::string value = argv[++i];
      float aspect = 0;
      const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), aspect);
      if (failed != std::errc() || end != value.data() + value.size() ||
          !(aspect > 0.01f && aspect < 100.0f))
        return *error = "--aspect needs a number between 0.01 and 100, not \"" + value + "\"",
               false;
      options->aspect = aspect;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return *error = "unknown option " + arg, false;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) return *error = "no input file", false;
  if (files.size() > 2) return *error = "more than one output file", false;
  options->input = files[0];
  options->output = files.size() == 2 ? std::filesystem::path(files[1])
                                      : std::filesystem::path(files[0]).replace_extension(".ksc");
  return true;
}

struct Conversion {
  CScene scene;
  std::vector<ModelReport> models;
  std::optional<CameraReport> camera;
  size_t frames = 1;
  double seconds = 0;
  bool animated = false;
  unsigned otherAnimations = 0, otherCameras = 0;
};

bool Convert(const aiScene& source, const Options& options, Conversion* out, std::string* error) {
  NodeList list;
  list.Add(source.mRootNode, -1);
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

  ModelNames names;
  auto& models = out->scene.models.Value();
  std::vector<size_t> modelNodes;  // the node of each model
  for (size_t i = 0; i < list.nodes.size(); ++i) {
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
    projection = CameraProjection(*camera, options.aspect, gltf, &report);
    report.frames = out->frames;
    out->camera = report;
  }

  // Frame by frame, so that only one frame's world matrices are held.
  for (size_t frame = 0; frame < out->frames; ++frame) {
    const std::vector<aiMatrix4x4> world = clip.WorldMatrices(frame);
    for (size_t m = 0; m < models.size(); ++m)
      models[m].animation->push_back(ToSceneMatrix(world[modelNodes[m]]));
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
    AddFramingCamera(options.aspect, out->frames, &out->scene, &report);
    out->camera = report;
  }
  return true;
}

void PrintSummary(const Options& options, const Conversion& c) {
  size_t vertices = 0, faces = 0;
  for (const ModelReport& m : c.models) vertices += m.vertices, faces += m.faces;
  std::ostringstream s;
  s << "mosa-import: wrote " << options.output.string() << "\n";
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
  std::cout << s.str();
}

int Run(const Options& options) {
  namespace fs = std::filesystem;
  const std::string input = options.input.string();
  std::error_code failure;
  if (!fs::exists(options.input, failure)) {
    std::cerr << "mosa-import: cannot read " << input << ": no such file\n";
    return 1;
  }
  // Assimp would block on a FIFO or read a device without end.
  if (!fs::is_regular_file(options.input, failure)) {
    std::cerr << "mosa-import: cannot read " << input << ": not a regular file\n";
    return 1;
  }
  if (fs::equivalent(options.input, options.output, failure)) {
    std::cerr << "mosa-import: the output " << options.output.string() << " is the input file\n";
    return 1;
  }

  Assimp::Importer importer;
  // Points and lines are dropped; smooth normals where a mesh has none,
  // with hard edges beyond 80 degrees.
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                              aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, 80.0f);
  const aiScene* source =
      importer.ReadFile(input, aiProcess_Triangulate | aiProcess_SortByPType |
                                   aiProcess_GenSmoothNormals | aiProcess_GenUVCoords |
                                   aiProcess_TransformUVCoords | aiProcess_ValidateDataStructure);
  if (!source || !source->mRootNode || (source->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    std::string reason = importer.GetErrorString();
    if (reason.empty()) reason = "not a model file Assimp reads";
    std::cerr << "mosa-import: cannot read " << input << ": " << reason << "\n";
    return 1;
  }

  Conversion conversion;
  std::string error;
  if (!Convert(*source, options, &conversion, &error)) {
    std::cerr << "mosa-import: cannot convert " << input << ": " << error << "\n";
    return 1;
  }

  // The writer traces what it writes on the standard output, which holds
  // the summary here.
  Tools::DebugWithoutTrace quiet;
  Orka::Platform::SetDebugOutput(&quiet);
  std::ostringstream bytes(std::ios::binary);
  const bool encoded = Orka::WriteAttributedObject(bytes, conversion.scene);
  Orka::Platform::SetDebugOutput(nullptr);
  // The file appears whole under its name or not at all.
  if (!encoded || !Orka::Platform::ReplaceFile(options.output.string(), bytes.str())) {
    std::cerr << "mosa-import: cannot write " << options.output.string() << "\n";
    return 1;
  }
  PrintSummary(options, conversion);
  return 0;
}

}  // namespace
}  // namespace Mosa::Import

int main(int argc, char** argv) {
  Mosa::Import::Options options;
  std::string error;
  if (!Mosa::Import::ParseOptions(argc, argv, &options, &error)) {
    std::cerr << "mosa-import: " << error << "\n" << Mosa::Import::kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << Mosa::Import::kUsage << Mosa::Import::kHelp;
    return 0;
  }
  return Mosa::Import::Run(options);
}
