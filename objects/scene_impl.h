// The scene file's data classes and the operations its users need.
//
// A scene file (".ksc") is the positional encoding of CSceneImpl: every
// member of these classes is serializable, and the file is their values in
// declaration order, nested, with no header, names or sizes:
//   scene:  u32 model count, the models, u32 projection count, the
//           projection matrices, u32 view count, the view matrices
//   model:  u32 animation count, the world matrices, u32 vertex count, the
//           vertices, u32 face count, the faces, name, texture (counted
//           strings)
// Matrix tracks hold one matrix per frame at kFramesPerSecond.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/member.h"
#include "objects/object.h"
#include "objects/vertice.h"
#include "platform/regular_file.h"

namespace Orka::Objects {

constexpr int kFramesPerSecond = 30;

class CNodeImpl : public CObject {
 public:
  class attribname4 : public CPersistentAttributeInstance<ASerializableAttribute> {};

 private:
  attribname4 serializable4_;  // before every member: all are serializable

 public:
  // The node's world matrix per frame.
  CMember<std::vector<Matrix>> animation;
};

class CMeshImpl : public CObject {
 public:
  class attribname5 : public CPersistentAttributeInstance<ASerializableAttribute> {};

 private:
  attribname5 serializable5_;

 public:
  CMember<std::vector<CVertice>> vertices;
  // Read and kept; meshes are drawn from the vertices as a triangle list.
  CMember<std::vector<CFace>> faces;
};

class CModelImpl : public CNodeImpl {
 public:
  class attribname6 : public CPersistentAttributeInstance<ASerializableAttribute> {};

 private:
  attribname6 serializable6_;

 public:
  CMember<CObjectInstance<CMeshImpl>> mesh;
  // The object's name in the modelling package, the key users pick it by.
  CMember<std::string> name;
  // File name of the model's texture; empty when it has none.
  CMember<std::string> texture;
};

class CSceneImpl : public CObject {
 public:
  class attribname7 : public CPersistentAttributeInstance<ASerializableAttribute> {};

 private:
  attribname7 serializable7_;

 public:
  CMember<std::vector<CObjectInstance<CModelImpl>>> models;
  // The camera: one projection and one view matrix per frame.
  CMember<std::vector<Matrix>> cameraProjection;
  CMember<std::vector<Matrix>> cameraView;
};

using CScene = CObjectInstance<CSceneImpl>;
using CModel = CObjectInstance<CModelImpl>;

// Reads a scene from a stream. False when the data ends early or is
// corrupt; what was read completely stays in scene.
bool ReadScene(std::istream& stream, CScene& scene);
// The same from bytes in memory.
bool ReadScene(std::string_view bytes, CScene& scene);
// Scene files are read whole into memory, and only from regular files of
// at most 256 MiB: millions of vertices, more than any scene a demo draws,
// while a device or a giant named as a scene would fill memory or take
// minutes. Readers open them with Platform::RegularFile or ReadRegularFile.
inline constexpr Platform::FileKind kSceneFile{"scene file", uint64_t{256} << 20};
// Reads a scene file; false when it is missing, no regular file of
// kSceneFile's size (reported on the debug output), or does not read
// completely.
bool LoadScene(const std::string& fileName, CScene& scene);

// The first model, in file order, whose name is exactly name; null if none.
const CModel* FindModel(const CSceneImpl& scene, std::string_view name);
CModel* FindModel(CSceneImpl& scene, std::string_view name);

// The frame of a track of frameCount frames shown at time seconds: the
// whole frames elapsed, modulo the count. Negative or not-a-number times
// show frame 0. No frame for an empty track: users keep their defaults.
std::optional<size_t> SelectFrame(double time, size_t frameCount);
// The matrix of track at time, or null when the track is empty.
const Matrix* TrackFrame(const std::vector<Matrix>& track, double time);

// Length in seconds of the scene's camera animation.
double SceneLength(const CSceneImpl& scene);

}  // namespace Orka::Objects
