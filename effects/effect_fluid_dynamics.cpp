// The fluid effect: a moving charge field and its contour.
#include "effects/effect_fluid_dynamics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/effect_drawing.h"
#include "generators/mosa_mesh.h"
#include "generators/range_generator.h"

namespace Mosa {
namespace {

using Floats = Orka::Patterns::CParametrizableAgregation<float>;
using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;
namespace Platform = Orka::Platform;

}  // namespace

// Moves a few charges along fixed paths, computes their field and draws its contour as line
// segments. The field and the line object live in one process-wide state, so all fluid effects
// work on the same charges. Activate sizes the field, adds charges and creates the line; Render
// then moves the charges, recomputes the field and draws.
CFluidState& GetFluidState() {
  // Allocated once and never deleted, so no destructor releases the line during process exit, when
  // the device may already be gone.
  static auto* state = new CFluidState;
  return *state;
}

void ResetFluidState() {
  CFluidState& state = GetFluidState();
  state.line.reset();
  state.field = CChargeField{};
}

CEffectFluidDynamics::CEffectFluidDynamics() {
  Strings::AddVariable("meshID", "KSC_box_ChamferBox01");
  Floats::AddVariable("v1", 1.0f);
  Floats::AddVariable("v2", 1.0f);
}

void CEffectFluidDynamics::Activate() {
  CFluidState& state = GetFluidState();
  CChargeField& field = state.field;
  field.Resize(kFieldSize, kFieldSize);
  for (int k = 0; k < 3; ++k) {
    CCharge charge;
    // y is drawn before x; swapping the two would give other positions for the same random
    // sequence.
    charge.y = RandomRange(0.0f, static_cast<float>(field.Height()));
    charge.x = RandomRange(0.0f, static_cast<float>(field.Width()));
    field.charges.push_back(charge);
  }
  // The old line is dropped first, so without a device the pointer is null and Render skips the
  // drawing.
  state.line.reset();
  if (Platform::Device* device = EngineDevice()) state.line = device->CreateLine();
}

void CEffectFluidDynamics::MoveCharges(CChargeField& field, double localTime) {
  const double t = localTime;
  // At t = 0 the pairs are (10, 15), (10, 15) and (10, 10). The first value of the first pair
  // swings between -15 and 35, so it can be negative.
  const CCharge moved[3] = {
      {static_cast<float>(std::sin(t) * 25 + 10), static_cast<float>(std::cos(t) * 5 + 10)},
      {static_cast<float>(std::sin(2.1 * t) * 15 + 10),
       static_cast<float>(std::cos(0.4 * t) * 5 + 10)},
      {static_cast<float>((std::sin(0.5 * t) + 1) * 10), 10.0f},
  };
  // Fewer than three charges, or none before Activate, are handled by copying only as many as
  // exist; charges past the third keep their places.
  const std::size_t count = std::min<std::size_t>(3, field.charges.size());
  std::copy(moved, moved + count, field.charges.begin());
}

void CEffectFluidDynamics::Render(double localTime) {
  // The mesh only acts as a switch here: it is not drawn, but without it neither the field nor the
  // contour is updated.
  if (!FindMesh(Strings::GetValue("meshID"))) return;
  const float threshold = Floats::GetValue("v1");
  const float strength = Floats::GetValue("v2");
  CFluidState& state = GetFluidState();
  CChargeField& field = state.field;
  // The charges must move before the field is computed, or the contour would lag one frame behind.
  MoveCharges(field, localTime);
  field.ComputeField(strength);
  field.ComputeInside(threshold);
  field.ComputeContour();

  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  // Replaces a world matrix left by an earlier effect, such as the camera's spin, and stays set
  // for later ones even when there is no line.
  engine->SetWorld(Platform::Matrix::Identity());
  if (!state.line) return;
  state.line->Begin();
  for (std::size_t k = 0; k < field.SegmentCount(); ++k) {
    const CFieldSegment& s = field.Segments()[k];
    // Each segment is drawn on its own as two points, scaled from field units to pixels, so
    // neighbouring segments need not be in order.
    const Platform::LinePoint points[2] = {{s.ax * kPixelsPerUnit, s.ay * kPixelsPerUnit},
                                           {s.bx * kPixelsPerUnit, s.by * kPixelsPerUnit}};
    state.line->Draw(points, 2, kLineColor);
  }
  state.line->End();
}

}  // namespace Mosa
