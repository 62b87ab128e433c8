// Loading scenes, finding models and picking frames of matrix tracks.
#include "objects/scene_impl.h"

#include <cmath>
#include <sstream>
#include <utility>

#include "objects/object_io.h"

namespace Orka::Objects {

bool ReadScene(std::istream& stream, CScene& scene) {
  return static_cast<bool>(ReadObject(stream, scene));
}

bool ReadScene(std::string_view bytes, CScene& scene) {
  std::istringstream stream{std::string(bytes), std::ios::binary};
  return ReadScene(stream, scene);
}

bool LoadScene(const std::string& fileName, CScene& scene) {
  const std::optional<std::string> bytes = Platform::ReadRegularFile(fileName, kSceneFile);
  return bytes && ReadScene(*bytes, scene);
}

const CModel* FindModel(const CSceneImpl& scene, std::string_view name) {
  for (const CModel& model : *scene.models) {
    if (*model.name == name) return &model;
  }
  return nullptr;
}

CModel* FindModel(CSceneImpl& scene, std::string_view name) {
  return const_cast<CModel*>(FindModel(std::as_const(scene), name));
}

std::optional<size_t> SelectFrame(double time, size_t frameCount) {
  if (frameCount == 0) return std::nullopt;
  const double frames = std::floor(time * kFramesPerSecond);
  if (!(frames >= 0) || std::isinf(frames)) return 0;
  // fmod is exact, so this is the truncated frame number modulo the count
  // even where the number no longer fits an integer.
  return static_cast<size_t>(std::fmod(frames, static_cast<double>(frameCount)));
}

const Matrix* TrackFrame(const std::vector<Matrix>& track, double time) {
  const std::optional<size_t> frame = SelectFrame(time, track.size());
  return frame ? &track[*frame] : nullptr;
}

double SceneLength(const CSceneImpl& scene) {
  return static_cast<double>(scene.cameraView->size()) / kFramesPerSecond;
}

}  // namespace Orka::Objects
