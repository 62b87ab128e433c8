// The registered name of a class: the namespace-qualified class name that
// builders look up and documents store, e.g. "Mosa::CEffectMaze". A class
// declares it as a literal,
//
//   static constexpr const char* kClassName = "Mosa::CEffectMaze";
//
// or, when it cannot carry the member, specialises RegisteredName<C>.
#pragma once

namespace Orka::Patterns {

template <class C>
struct RegisteredName {
  static constexpr const char* Get() { return C::kClassName; }
};

}  // namespace Orka::Patterns
