// Operator creation and the operator map.
#include "demo/mosa_modifier.h"

#include <memory>
#include <vector>

#include "patterns/builder.h"

namespace Mosa {

namespace {

// Every operator CreateOperator made, kept alive when the map lets go of it.
std::vector<std::unique_ptr<IMosaModifier>>& OperatorStore() {
  static std::vector<std::unique_ptr<IMosaModifier>> store;
  return store;
}

}  // namespace

IMosaModifier::~IMosaModifier() {
  // Searches by pointer, not by name, so another operator now holding the same name keeps its
  // entry.
  std::erase_if(GetOperatorMap(), [this](const auto& entry) { return entry.second == this; });
}

IMosaModifier* CreateOperator(const std::string& className, const std::string& name) {
  auto& operators = GetOperatorMap();
  auto entry = operators.find(name);
  // A null entry counts as a free name and is filled below.
  if (entry != operators.end() && entry->second) return nullptr;
  IMosaModifier* modifier = Orka::Patterns::IBuilder<IMosaModifier>::CreateByName(className);
  if (!modifier) return nullptr;
  // From here the store owns the operator; the map just refers to it.
  OperatorStore().emplace_back(modifier);
  modifier->name = name;
  operators[name] = modifier;
  return modifier;
}

std::map<std::string, IMosaModifier*>& GetOperatorMap() {
  static std::map<std::string, IMosaModifier*> operators;
  return operators;
}

void ResetOperators() {
  // The store goes first: each destructor takes its own entry out of the map, and the clear below
  // removes what remains, such as null entries.
  OperatorStore().clear();
  GetOperatorMap().clear();
}

}  // namespace Mosa
