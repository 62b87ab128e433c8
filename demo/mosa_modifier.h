// Mosa::IMosaModifier, the named modifiers that compute parameter values
// from other values (operators), CMosaModifier<T> that gives each kind its
// registered class name, and the process-wide operator map.
#pragma once

#include <map>
#include <string>

#include "base/modifier.h"
#include "patterns/auto_registered_factory.h"

namespace Mosa {

class IMosaModifier : public CModifier,
                      public Orka::Patterns::IAutoRegisteredFactory<IMosaModifier> {
 public:
  std::string name;  // instance name, the key in the operator map

  IMosaModifier() = default;
  // Leaves the operator map and the object registry if they name it.
  ~IMosaModifier() override;
};

template <class T>
class CMosaModifier : public Orka::Patterns::CAutoRegisteredFactory<IMosaModifier, T> {};

// A new operator of the named class entered in the operator map under
// name; null (silently) when the map holds a non-null entry under name or
// no operator builder has the class. The operator is a document object
// (demo/document_objects.h): it lives while the map, the object registry
// or an editor uses it; the caller enters it in the object registry.
IMosaModifier* CreateOperator(const std::string& className, const std::string& name);

// Operators by name, in key order. Emptying the map (a document load does)
// leaves the operators alive until ReleaseUnusedDocumentObjects.
std::map<std::string, IMosaModifier*>& GetOperatorMap();

// Destroys every operator made by CreateOperator and empties the map
// (tests).
void ResetOperators();

}  // namespace Mosa
