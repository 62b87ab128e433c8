// mosa-import's conversion of a scene read by Assimp into the program's
// scene (models with their tracks, the camera), and the summary printed
// for it. See tools/mosa_import.cpp for the conventions.
#pragma once

#include <assimp/scene.h>

#include <assimp/Importer.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "objects/scene_impl.h"

namespace Mosa::Import {

struct ModelReport {
  std::string name;
  size_t vertices = 0, faces = 0, frames = 0;
  std::string texture, texturePath;  // file name written; path in the source
  bool embeddedTexture = false;
  size_t facesLeftOut = 0;
};

struct CameraReport {
  std::string name;
  size_t frames = 0;
  bool framing = false;  // made by the tool: the file has no camera
  bool orthographic = false;
  float fovY = 0, zn = 0, zf = 0;
};

struct Conversion {
  Orka::Objects::CScene scene;
  std::vector<ModelReport> models;
  std::optional<CameraReport> camera;
  size_t frames = 1;
  double seconds = 0;
  bool animated = false;
  unsigned otherAnimations = 0, otherCameras = 0;
};


// Longest animation converted: an hour of frames.
inline constexpr double kMaxSeconds = 3600.0;

// Called now and then with how much of the conversion is done (0 to 1).
using ConversionProgress = std::function<void(double done)>;

// Sets up an importer as mosa-import reads with it: points and lines
// dropped, smooth normals where a mesh has none. ReadFile's steps are
// kImportSteps.
void SetImportProperties(Assimp::Importer& importer);
extern const unsigned kImportSteps;

// The triangles the conversion of the scene would make (every mesh once
// for every node that shows it), without converting anything.
uint64_t CountSceneTriangles(const aiScene& source);

// Converts the scene read by Assimp for a picture of the given aspect;
// false with *error when there is nothing to convert or the animation is
// too long.
bool Convert(const aiScene& source, float aspect, Conversion* out, std::string* error,
             const ConversionProgress& progress = {});

// What the conversion made, for the standard output.
std::string Summary(const std::string& output, const Conversion& conversion);

}  // namespace Mosa::Import
