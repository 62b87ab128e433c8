// One named variable of a parameter set: a plain value, a reference to a
// variable of the same type in another registered object (text form
// ".object.variable"), or a value source that computes the value on each
// read. CVariableDescription<T> also gives the variable's one-line text form.
#pragma once

#include <string>
#include <utility>

#include "patterns/ascii_conversor.h"
#include "patterns/runable.h"
#include "patterns/vector3.h"

namespace Orka::Patterns {

class IVariableDescription {
 public:
  // The text form: the evaluated value, or ".object.variable(value)" for a
  // reference.
  virtual std::string ToString() const = 0;
  // Sets a reference from ".object.variable", otherwise the value.
  virtual void FromString(std::string text) = 0;
  // The variable's name in its set.
  virtual const std::string& GetName() const = 0;

 protected:
  // Variables are held by value in their set, never deleted through this.
  ~IVariableDescription() = default;
};

// The evaluated value of variable variableName of the registered object
// objectName, in its set of type T. An unknown object gives the zero value
// and "Error, unknown virtualvariable\n"; an unknown variable gives the zero
// value; a reference that leads back to a variable already being evaluated
// gives the zero value and "Error, cyclic virtualvariable\n". Defined for
// the five parameter types.
template <class T>
T EvaluateReference(const std::string& objectName, const std::string& variableName);

template <class T>
class CVariableDescription final : public IVariableDescription {
 public:
  CVariableDescription(std::string name, T value)
      : name_(std::move(name)), value_(std::move(value)) {}
  CVariableDescription(std::string name, std::string objectReference,
                       std::string variableReference)
      : name_(std::move(name)),
        objectReference_(std::move(objectReference)),
        variableReference_(std::move(variableReference)) {}
  CVariableDescription(std::string name, IRunable<T>* source)
      : name_(std::move(name)), source_(source) {}
  CVariableDescription(const CVariableDescription&) = default;
  CVariableDescription& operator=(const CVariableDescription&) = default;

  // A reference wins over a source, a source over the stored value.
  T GetValue() const {
    if (!objectReference_.empty()) return EvaluateReference<T>(objectReference_, variableReference_);
    if (source_) return source_->Run();
    return value_;
  }

  std::string ToString() const override {
    if (!objectReference_.empty() || !variableReference_.empty()) {
      return "." + objectReference_ + "." + variableReference_ + "(" +
             CASCIIConversor<T>::ToAscii(GetValue()) + ")";
    }
    return CASCIIConversor<T>::ToAscii(GetValue());
  }

  // ".obj.var" sets the references (the first dot after the leading one
  // that has a character on each side separates them) and keeps value and
  // source. Any other text clears the references and sets the value from
  // the text, without its leading dot: ".5" is 5, "..x" is the value of
  // ".x". The source is never changed.
  void FromString(std::string text) override {
    if (!text.empty() && text.front() == '.') {
      text.erase(0, 1);
      for (size_t dot = 1; dot + 1 < text.size(); ++dot) {
        if (text[dot] == '.') {
          objectReference_ = text.substr(0, dot);
          variableReference_ = text.substr(dot + 1);
          return;
        }
      }
    }
    objectReference_.clear();
    variableReference_.clear();
    value_ = CASCIIConversor<T>::ToData(text);
  }

  const std::string& GetName() const override { return name_; }
  const std::string& GetObjectReference() const { return objectReference_; }
  const std::string& GetVariableReference() const { return variableReference_; }
  const T& GetStoredValue() const { return value_; }
  IRunable<T>* GetSource() const { return source_; }
  bool IsReference() const { return !objectReference_.empty() || !variableReference_.empty(); }

  // Stores the value; references and source stay.
  void SetStoredValue(T value) { value_ = std::move(value); }
  // Stores both references; value and source stay.
  void SetReference(std::string objectReference, std::string variableReference) {
    objectReference_ = std::move(objectReference);
    variableReference_ = std::move(variableReference);
  }

 private:
  std::string name_;
  std::string objectReference_;
  std::string variableReference_;
  T value_{};
  IRunable<T>* source_ = nullptr;  // not owned
};

}  // namespace Orka::Patterns
