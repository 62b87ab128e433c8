// Mosa::CEffectCamera: a look-at camera with a perspective projection. It
// also turns the world about the Y axis by one radian per second of its
// local time, the spin a later mesh draw keeps unless it places the mesh
// itself.
#pragma once

#include "demo/effect.h"

namespace Mosa {

class CEffectCamera : public CEffect<CEffectCamera> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectCamera";

  CEffectCamera();

  // World: rotation about Y by t. View: eye "Position" looking at "LookAt"
  // with "UpVector"; the view direction is LookAt - Position, not
  // normalised. Projection: vertical field of view "fov", "Aspect",
  // "Znear", "Zfar".
  void Render(double localTime) override;
};

}  // namespace Mosa
