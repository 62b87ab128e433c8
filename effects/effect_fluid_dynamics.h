// Mosa::CEffectFluidDynamics: three charges moving over a 100 x 100 field,
// whose iso-line is drawn as black line segments, ten pixels per grid
// unit. The field is process-wide: every fluid effect shares it, and each
// activation of any of them adds three charges.
#pragma once

#include <memory>

#include "demo/effect.h"
#include "effects/charge_field.h"
#include "platform/device.h"

namespace Mosa {

class CEffectFluidDynamics : public CEffect<CEffectFluidDynamics> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectFluidDynamics";
  static constexpr int kFieldSize = 100;
  static constexpr float kPixelsPerUnit = 10.0f;
  static constexpr Orka::Platform::Color kLineColor = 0xFF000000;

  CEffectFluidDynamics();

  // Sizes the shared field, adds three charges at random places and makes
  // a new line-drawing object on the engine's device.
  void Activate() override;
  // Moves the first three charges, recomputes the field and draws its
  // contour; nothing (the field untouched) while no mesh named "meshID"
  // exists.
  void Render(double localTime) override;

  // Where the first three charges are at local time t.
  static void MoveCharges(CChargeField& field, double t);
};

// The state all fluid effects share.
struct CFluidState {
  CChargeField field;
  std::unique_ptr<Orka::Platform::Line> line;
};
CFluidState& GetFluidState();
// Back to an empty field without charges or line (tests).
void ResetFluidState();

}  // namespace Mosa
