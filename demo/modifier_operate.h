// Mosa::CModifierOperate: an operator with four float inputs "fop1" to
// "fop4" and computed outputs "sum", "mul", "div", "sub", "time", "sin"
// and "MakeVector". Every read of an output reads the inputs it needs anew,
// following their references, so chains of operators and curves form small
// expressions evaluated on demand.
#pragma once

#include <memory>

#include "demo/mosa_modifier.h"
#include "patterns/runable.h"

namespace Mosa {

class CModifierOperate : public CMosaModifier<CModifierOperate> {
 public:
  static constexpr const char* kClassName = "Mosa::CModifierOperate";

  CModifierOperate();

  // The outputs. Each reads its inputs in a fixed order, which matters when
  // an input refers to a source that changes on every read.
  float Sum();        // reads fop2, fop3, fop4, fop1
  float Mul();        // reads fop2, fop1
  float Div();        // reads fop2, then fop1 only when fop2 is not 0
  float Sub();        // reads fop2, fop1
  float Time();       // the demo time; reads nothing
  float Sin();        // reads fop1
  Orka::Math::TVector3<float> MakeVector();  // reads fop2, fop1, fop3

 private:
  float Input(const char* inputName);

  using FloatSource = Orka::Patterns::CRunable<float, CModifierOperate>;
  std::unique_ptr<FloatSource> sum_, mul_, div_, sub_, time_, sin_;
  std::unique_ptr<Orka::Patterns::CRunable<Orka::Math::TVector3<float>, CModifierOperate>>
      makeVector_;
};

}  // namespace Mosa
