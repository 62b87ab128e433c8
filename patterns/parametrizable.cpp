// Whole-object reads and writes, leaving the registry on destruction, and
// the evaluation of references through the object registry.
#include "patterns/parametrizable.h"

#include <vector>

#include "patterns/object_registry.h"
#include "platform/services.h"

namespace Orka::Patterns {

namespace {

// References followed further than this are treated as a cycle even when
// no variable repeats, so evaluation never exhausts the stack.
constexpr size_t kMaxReferenceDepth = 256;

// The target variables of the references being evaluated right now,
// outermost first. A reference whose target is already here leads back to
// itself.
std::vector<const void*>& ReferencePath() {
  thread_local std::vector<const void*> path;
  return path;
}

// Enters target on the path for the guard's lifetime, unless that closes a
// cycle.
class ReferencePathGuard {
 public:
  explicit ReferencePathGuard(const void* target) {
    std::vector<const void*>& path = ReferencePath();
    if (path.size() >= kMaxReferenceDepth) return;
    for (const void* entry : path) {
      if (entry == target) return;
    }
    path.push_back(target);
    entered_ = true;
  }
  ~ReferencePathGuard() {
    if (entered_) ReferencePath().pop_back();
  }
  ReferencePathGuard(const ReferencePathGuard&) = delete;
  ReferencePathGuard& operator=(const ReferencePathGuard&) = delete;

  bool Entered() const { return entered_; }

 private:
  bool entered_ = false;
};

}  // namespace

template <class T>
T EvaluateReference(const std::string& objectName, const std::string& variableName) {
  CParametrizable* object = FindObject(objectName);
  if (!object) {
    Platform::ErrorString("Error, unknown virtualvariable\n");
    return T{};
  }
  const CParametrizableAgregation<T>& set = *object;
  const CVariableDescription<T>* target = set.FindVariable(variableName);
  if (!target) return T{};
  ReferencePathGuard guard(target);
  if (!guard.Entered()) {
    Platform::ErrorString("Error, cyclic virtualvariable\n");
    return T{};
  }
  return target->GetValue();
}

template float EvaluateReference<float>(const std::string&, const std::string&);
template int EvaluateReference<int>(const std::string&, const std::string&);
template bool EvaluateReference<bool>(const std::string&, const std::string&);
template std::string EvaluateReference<std::string>(const std::string&, const std::string&);
template Math::TVector3<float> EvaluateReference<Math::TVector3<float>>(const std::string&,
                                                                       const std::string&);

CParametrizable::~CParametrizable() { UnregisterObject(this); }

bool CParametrizable::ReadParameters(std::istream& in) {
  for (IParametrizableAgregation* set : agregations) set->Read(in);
  return true;
}

bool CParametrizable::WriteParameters(std::ostream& out) {
  for (IParametrizableAgregation* set : agregations) set->Write(out);
  return true;
}

}  // namespace Orka::Patterns
