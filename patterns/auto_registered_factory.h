// Self-naming objects: an object created by class name reports the
// registered name of its concrete class, which is what documents store and
// builders look up again.
//
//   class CEffectMaze : public CEffect<CEffectMaze> {
//    public:
//     static constexpr const char* kClassName = "Mosa::CEffectMaze";
//   };
#pragma once

#include <string>

#include "patterns/registered_name.h"

namespace Orka::Patterns {

template <class I>
class IAutoRegisteredFactory {
 public:
  virtual std::string GetClassName() const = 0;
  virtual ~IAutoRegisteredFactory() = default;
};

// Implements GetClassName() for C; I is the interface, which derives from
// IAutoRegisteredFactory<I>.
template <class I, class C>
class CAutoRegisteredFactory : public I {
 public:
  std::string GetClassName() const override { return RegisteredName<C>::Get(); }
};

// Marks a collection of objects of interface I, each stored under an
// instance name and written as class name, instance name and parameter
// block. No operations of its own.
template <class I>
class IAutoRegisteredFactoryWithID {
 protected:
  ~IAutoRegisteredFactoryWithID() = default;
};

}  // namespace Orka::Patterns
