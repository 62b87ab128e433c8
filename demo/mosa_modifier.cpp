// Operator creation and the operator map.
#include "demo/mosa_modifier.h"

#include <memory>
#include <vector>

#include "demo/document_objects.h"
#include "patterns/builder.h"

namespace Mosa {

IMosaModifier::~IMosaModifier() {
  // Searches by pointer, not by name, so another operator now holding the same name keeps its
  // entry.
  std::erase_if(GetOperatorMap(), [this](const auto& entry) { return entry.second == this; });
}

IMosaModifier* CreateOperator(const std::string& className, const std::string& name) {
  auto& operators = GetOperatorMap();
  auto entry = operators.find(name);
  if (entry != operators.end() && entry->second) return nullptr;
  IMosaModifier* modifier = Orka::Patterns::IBuilder<IMosaModifier>::CreateByName(className);
  if (!modifier) return nullptr;
  KeepDocumentObject(std::unique_ptr<IMosaModifier>(modifier));
  modifier->name = name;
  operators[name] = modifier;
  return modifier;
}

std::map<std::string, IMosaModifier*>& GetOperatorMap() {
  static std::map<std::string, IMosaModifier*> operators;
  return operators;
}

void ResetOperators() {
  DestroyKeptOperators();
  GetOperatorMap().clear();
}

}  // namespace Mosa
