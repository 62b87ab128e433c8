// Mosa::CEffect3DShape: plays the camera animation of a scene file. Each
// activation reads the file named by "filename"; every frame then takes
// the projection and view matrices of the camera track at 30 matrices per
// second, looping. Without a camera track it uses a fixed camera looking
// at the origin from (0, 0, -10).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/effect.h"
#include "objects/scene_impl.h"

namespace Mosa {

class CEffect3DShape : public CEffect<CEffect3DShape> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffect3DShape";

  CEffect3DShape();

  // Reads the scene file. A file that cannot be opened, or is no regular
  // file of Objects::kSceneFile's size, is reported with "Error, file
  // doens't exist\n" (after the reason, for the latter); one that does not
  // read completely is reported too. Either way the tracks of the last
  // good read stay.
  void Activate() override;
  // Sets the engine's projection, view and eye (the view's translation
  // row) from the track matrix for the local time, or from the fallback
  // camera. A file read at activation that changed on disk since is read
  // again first, as an activation reads it (the last good camera stays
  // when it does not read whole); the local time goes on.
  void Render(double localTime) override;

  // The camera tracks in use: empty before a scene has been read.
  const std::vector<Orka::Platform::Matrix>& GetProjectionTrack() const;
  const std::vector<Orka::Platform::Matrix>& GetViewTrack() const;

  // The camera used while there is no track.
  static Orka::Platform::Matrix FallbackProjection();
  static Orka::Platform::Matrix FallbackView();

 private:
  // Reads the camera of "filename", as described at Activate.
  void ReadCamera();

  Orka::Objects::CScene scene_;
  std::string readFileName_;  // "filename" at the last read
  uint64_t readVersion_ = 0;  // of that file on disk then
  // Point into scene_ once a scene has been read; null before.
  const std::vector<Orka::Platform::Matrix>* projectionTrack_ = nullptr;
  const std::vector<Orka::Platform::Matrix>* viewTrack_ = nullptr;
};

}  // namespace Mosa
