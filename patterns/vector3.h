// Orka::Math::TVector3: three components x, y, z, the vector parameter type
// of the parameter sets (TVector3<float>) and the engine's small vector.
#pragma once

namespace Orka::Math {

template <class T>
struct TVector3 {
  T x{};
  T y{};
  T z{};

  friend bool operator==(const TVector3&, const TVector3&) = default;
};

}  // namespace Orka::Math
