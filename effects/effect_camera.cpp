// The look-at camera.
#include "effects/effect_camera.h"

#include "engine/matrix.h"
#include "engine/zef.h"

namespace Mosa {

using Orka::Math::TVector3;

// Registers the camera settings as named parameters and, in each Render, turns their current
// values into the engine's world, view and projection matrices. The constructor and Render meet
// only through the parameter strings, so a renamed parameter must change in both. The matrices
// stay in the engine, so the effect has to render before the draws that rely on them.
CEffectCamera::CEffectCamera() {
  // Kept and edited; the camera always looks at a point.
  CParametrizableAgregation<bool>::AddVariable("IsLookAtCamera", true);
  auto& vectors = static_cast<CParametrizableAgregation<TVector3<float>>&>(*this);
  vectors.AddVariable("Position", TVector3<float>{0.0f, 1.0f, -12.0f});
  vectors.AddVariable("LookAt", TVector3<float>{0.0f, 2.0f, 0.0f});
  vectors.AddVariable("UpVector", TVector3<float>{0.0f, 1.0f, 0.0f});
  auto& floats = static_cast<CParametrizableAgregation<float>&>(*this);
  floats.AddVariable("Znear", 1.0f);
  floats.AddVariable("Zfar", 100.0f);
  floats.AddVariable("Aspect", 4.0f / 3.0f);
  floats.AddVariable("fov", 0.7853982f);  // pi / 4
}

void CEffectCamera::Render(double localTime) {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  namespace M = Orka::Math;
  engine->SetWorld(M::MatrixRotationY(static_cast<float>(localTime)));

  const auto& vectors = static_cast<const CParametrizableAgregation<TVector3<float>>&>(*this);
  const TVector3<float> up = vectors.GetValue("UpVector");
  const TVector3<float> at = vectors.GetValue("LookAt");
  const TVector3<float> eye = vectors.GetValue("Position");
  // With the defaults the direction is (0, 1, 12), about 12.04 long. Position and LookAt must
  // differ, and UpVector must not run parallel to the line between them.
  engine->SetView(M::MatrixLookAtLH(eye, at, up), eye,
                  TVector3<float>{at.x - eye.x, at.y - eye.y, at.z - eye.z});

  const auto& floats = static_cast<const CParametrizableAgregation<float>&>(*this);
  const float aspect = floats.GetValue("Aspect");
  const float zNear = floats.GetValue("Znear");
  const float zFar = floats.GetValue("Zfar");
  const float fov = floats.GetValue("fov");
  // fov is in radians.
  engine->SetProjection(M::MatrixPerspectiveFovLH(fov, aspect, zNear, zFar));
}

}  // namespace Mosa
