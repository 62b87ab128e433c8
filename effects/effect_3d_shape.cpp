// Reading the scene camera and playing it.
#include "effects/effect_3d_shape.h"

#include <optional>
#include <string>

#include "engine/matrix.h"
#include "engine/zef.h"
#include "platform/file_watch.h"
#include "platform/services.h"

namespace Mosa {

using Orka::Platform::Matrix;

namespace {

const std::vector<Matrix>& EmptyTrack() {
  static const std::vector<Matrix> empty;
  return empty;
}

}  // namespace

CEffect3DShape::CEffect3DShape() {
  CParametrizableAgregation<std::string>::AddVariable("filename", "quartz.ksc");
}

void CEffect3DShape::Activate() {
  scene_.models->clear();
  ReadCamera();
}

void CEffect3DShape::ReadCamera() {
  const std::string fileName = CParametrizableAgregation<std::string>::GetValue("filename");
  readFileName_ = fileName;
  readVersion_ = Orka::Platform::GetFileVersion(fileName);
  const std::optional<std::string> bytes =
      Orka::Platform::ReadRegularFile(fileName, Orka::Objects::kSceneFile);
  if (!bytes) {
    Orka::Platform::ErrorString("Error, file doens't exist\n");
    return;
  }
  // Read into a scene of its own, so that a file that ends early or is
  // corrupt leaves the camera of the last good read in use rather than
  // tracks of mismatched lengths.
  Orka::Objects::CScene scene;
  if (!Orka::Objects::ReadScene(*bytes, scene)) {
    Orka::Platform::ErrorString("Error, file '" + fileName + "' is not a complete scene\n");
    return;
  }
  scene_ = std::move(scene);
  projectionTrack_ = &*scene_.cameraProjection;
  viewTrack_ = &*scene_.cameraView;
}

const std::vector<Matrix>& CEffect3DShape::GetProjectionTrack() const {
  return projectionTrack_ ? *projectionTrack_ : EmptyTrack();
}

const std::vector<Matrix>& CEffect3DShape::GetViewTrack() const {
  return viewTrack_ ? *viewTrack_ : EmptyTrack();
}

Matrix CEffect3DShape::FallbackProjection() {
  return Orka::Math::MatrixPerspectiveFovLH(1.5f, 1.3f, 0.0f, 1000.0f);
}

Matrix CEffect3DShape::FallbackView() {
  return Orka::Math::MatrixLookAtLH(0.0f, 0.0f, -10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
}

void CEffect3DShape::Render(double localTime) {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  if (Orka::Platform::GetFileVersion(readFileName_) != readVersion_) ReadCamera();
  const std::vector<Matrix>& projections = GetProjectionTrack();
  const std::vector<Matrix>& views = GetViewTrack();

  Matrix projection = FallbackProjection();
  Matrix view = FallbackView();
  if (const auto frame = Orka::Objects::SelectFrame(localTime, projections.size())) {
    projection = projections[*frame];
    // The exporter writes both tracks with one matrix per frame; should a
    // file hold fewer views, the view track loops on its own length.
    if (const auto viewFrame = Orka::Objects::SelectFrame(localTime, views.size())) {
      view = views[*frame < views.size() ? *frame : *viewFrame];
    }
  }

  // The eye is the view's translation row; its fourth component and the
  // view direction stay as they were.
  engine->View() = view;
  Orka::Platform::Vector4& eye = engine->Eye();
  eye.x = view.m[3][0];
  eye.y = view.m[3][1];
  eye.z = view.m[3][2];
  engine->SetProjection(projection);
}

}  // namespace Mosa
