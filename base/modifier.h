// Mosa::CModifier: the parameter base shared by effects, texture modifiers,
// mesh modifiers and operator modifiers. It is a parametrizable object with
// the five typed parameter sets and adds nothing of its own.
#pragma once

#include "patterns/parametrizable.h"

namespace Mosa {

class CModifier : public Orka::Patterns::CParametrizable {
 public:
  CModifier() = default;
  CModifier(const CModifier&) = delete;
  CModifier& operator=(const CModifier&) = delete;
};

}  // namespace Mosa
