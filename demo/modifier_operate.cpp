// The arithmetic operator's inputs, outputs and their read orders.
#include "demo/modifier_operate.h"

#include <cmath>

#include "base/demo_player.h"

namespace Mosa {

// Each output is a source object built from a member function and this operator. The unique_ptrs
// own the sources; the aggregations are handed plain pointers to them.
CModifierOperate::CModifierOperate()
    : sum_(std::make_unique<FloatSource>(&CModifierOperate::Sum, this)),
      mul_(std::make_unique<FloatSource>(&CModifierOperate::Mul, this)),
      div_(std::make_unique<FloatSource>(&CModifierOperate::Div, this)),
      sub_(std::make_unique<FloatSource>(&CModifierOperate::Sub, this)),
      time_(std::make_unique<FloatSource>(&CModifierOperate::Time, this)),
      sin_(std::make_unique<FloatSource>(&CModifierOperate::Sin, this)),
      makeVector_(std::make_unique<
                  Orka::Patterns::CRunable<Orka::Math::TVector3<float>, CModifierOperate>>(
          &CModifierOperate::MakeVector, this)) {
  // The cast picks the float aggregation; the operator also has a vector one with an AddSource of
  // its own.
  auto& floats = static_cast<CParametrizableAgregation<float>&>(*this);
  floats.AddVariable("fop1", 0.0f);
  floats.AddVariable("fop2", 0.0f);
  floats.AddVariable("fop3", 0.0f);
  floats.AddVariable("fop4", 0.0f);
  floats.AddSource("sum", sum_.get());
  floats.AddSource("mul", mul_.get());
  floats.AddSource("div", div_.get());
  floats.AddSource("sub", sub_.get());
  floats.AddSource("time", time_.get());
  floats.AddSource("sin", sin_.get());
  CParametrizableAgregation<Orka::Math::TVector3<float>>::AddSource("MakeVector",
                                                                    makeVector_.get());
}

float CModifierOperate::Input(const char* inputName) {
  return CParametrizableAgregation<float>::GetValue(inputName);
}

// Adding in long double leaves the rounding to float until the end: 1e8 + 1 - 1e8 gives 1, where
// float steps would lose the 1.
float CModifierOperate::Sum() {
  // Separate statements fix the read order; inside one expression C++ leaves the order of the
  // operands open.
  const long double fop2 = Input("fop2");
  const long double fop3 = Input("fop3");
  const long double fop4 = Input("fop4");
  const long double fop1 = Input("fop1");
  return static_cast<float>(fop1 + fop4 + fop3 + fop2);
}

float CModifierOperate::Mul() {
  const float fop2 = Input("fop2");
  const float fop1 = Input("fop1");
  return fop1 * fop2;
}

float CModifierOperate::Div() {
  const float fop2 = Input("fop2");
  // A zero divisor gives 0 instead of infinity or NaN. Returning before fop1 is read also means a
  // source behind it that changes on every read does not advance.
  if (fop2 == 0.0f) return 0.0f;
  const float fop1 = Input("fop1");
  return fop1 / fop2;
}

float CModifierOperate::Sub() {
  const float fop2 = Input("fop2");
  const float fop1 = Input("fop1");
  return fop1 - fop2;
}

float CModifierOperate::Time() { return static_cast<float>(GetDemoTime()); }

float CModifierOperate::Sin() { return std::sin(Input("fop1")); }

// The components are fop1, fop2, fop3 in that order, although fop2 is read first.
Orka::Math::TVector3<float> CModifierOperate::MakeVector() {
  const float fop2 = Input("fop2");
  const float fop1 = Input("fop1");
  const float fop3 = Input("fop3");
  return Orka::Math::TVector3<float>{fop1, fop2, fop3};
}

}  // namespace Mosa
