// The typed parameter sets of a parametrizable object. Each
// CParametrizableAgregation<T> holds the object's variables of type T in
// declaration order and reads and writes them as one set block:
//
//   u32 count, then per variable: name, object reference and variable
//   reference as counted strings, u8 has-source, and the value only when
//   has-source is 0 and both references are empty.
//
// IParametrizableAgregation2, a virtual base, holds the list of the
// object's sets, so an object made of several sets has one list, in the
// order its bases were constructed.
#pragma once

#include <cstdint>
#include <istream>
#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "patterns/binary_io.h"
#include "patterns/runable.h"
#include "patterns/variable_description.h"

namespace Orka::Patterns {

class IParametrizableAgregation;

class IParametrizableAgregation2 {
 public:
  IParametrizableAgregation2() = default;
  // A copy starts with an empty list: the copied sets enter themselves.
  IParametrizableAgregation2(const IParametrizableAgregation2&) {}
  IParametrizableAgregation2& operator=(const IParametrizableAgregation2&) { return *this; }

  std::list<IParametrizableAgregation*> agregations;

 protected:
  ~IParametrizableAgregation2() = default;
};

class IParametrizableAgregation : public virtual IParametrizableAgregation2 {
 public:
  // Reads one set block and merges it into the set. False when the block
  // ends early (the stream is then failed) or a string could not be held.
  virtual bool Read(std::istream& in) = 0;
  // Writes the whole set as one set block. Always true; the stream's state
  // tells whether the bytes were written.
  virtual bool Write(std::ostream& out) = 0;
  virtual ~IParametrizableAgregation() = default;
};

template <class T>
class CParametrizableAgregation : public IParametrizableAgregation {
 public:
  using Variable = CVariableDescription<T>;

  CParametrizableAgregation() { agregations.push_back(this); }
  CParametrizableAgregation(const CParametrizableAgregation& other)
      : IParametrizableAgregation2(), IParametrizableAgregation(other), variables(other.variables) {
    agregations.push_back(this);
  }
  CParametrizableAgregation& operator=(const CParametrizableAgregation& other) {
    variables = other.variables;
    return *this;
  }

  // Appends a variable; names are not checked for duplicates (the first
  // one wins in every lookup).
  void AddVariable(const std::string& name, T value) { variables.emplace_back(name, std::move(value)); }
  void AddReference(const std::string& name, const std::string& objectName,
                    const std::string& variableName) {
    variables.emplace_back(name, objectName, variableName);
  }
  // The variable does not own the source.
  void AddSource(const std::string& name, IRunable<T>* source) { variables.emplace_back(name, source); }

  // The first variable with that name, or null.
  Variable* FindVariable(const std::string& name) {
    for (Variable& variable : variables) {
      if (variable.GetName() == name) return &variable;
    }
    return nullptr;
  }
  const Variable* FindVariable(const std::string& name) const {
    return const_cast<CParametrizableAgregation*>(this)->FindVariable(name);
  }

  bool SetValue(const std::string& name, T value) {
    Variable* variable = FindVariable(name);
    if (!variable) return false;
    variable->SetStoredValue(std::move(value));
    return true;
  }

  bool SetReference(const std::string& name, const std::string& objectName,
                    const std::string& variableName) {
    Variable* variable = FindVariable(name);
    if (!variable) return false;
    variable->SetReference(objectName, variableName);
    return true;
  }

  // The evaluated value of the first variable with that name; the zero
  // value for an unknown name.
  T GetValue(const std::string& name) const {
    const Variable* variable = FindVariable(name);
    if (!variable) return T{};
    return variable->GetValue();
  }
  // The same into *out, reusing its storage: a stored value is copied
  // without a new allocation once *out is large enough (render paths read
  // their names every frame).
  void CopyValue(const std::string& name, T* out) const {
    const Variable* variable = FindVariable(name);
    if (!variable) {
      *out = T{};
    } else if (!variable->IsReference() && !variable->GetSource()) {
      *out = variable->GetStoredValue();
    } else {
      *out = variable->GetValue();
    }
  }

  bool Write(std::ostream& out) override {
    WriteU32(out, static_cast<uint32_t>(variables.size()));
    for (const Variable& variable : variables) {
      WriteCountedString(out, variable.GetName());
      WriteCountedString(out, variable.GetObjectReference());
      WriteCountedString(out, variable.GetVariableReference());
      const bool hasSource = variable.GetSource() != nullptr;
      WriteU8(out, hasSource ? 1 : 0);
      if (!hasSource && !variable.IsReference()) WriteValue(out, variable.GetStoredValue());
    }
    return true;
  }

  // Merges the block: a known name keeps its position and takes the value
  // or references of the record, an unknown one is appended; a record of a
  // variable with a source changes nothing (its owner declares it). Stops
  // at the first short read, keeping the records before it.
  bool Read(std::istream& in) override {
    uint32_t count = 0;
    if (!ReadU32(in, count)) return false;
    for (uint32_t index = 0; index < count; ++index) {
      std::string name, objectName, variableName;
      if (!ReadCountedString(in, name) || !ReadCountedString(in, objectName) ||
          !ReadCountedString(in, variableName)) {
        return false;
      }
      uint8_t hasSource = 0;
      if (!ReadU8(in, hasSource)) return false;
      if (hasSource != 0) {
        // A computed output is re-declared with its source by its owner, so
        // nothing else of it is read; but a reference the user set on it is
        // written with the record and would be lost on every reload if it
        // were not taken back here. Unknown names are not appended: an
        // output exists only where its owner declares it.
        if (!objectName.empty() || !variableName.empty()) {
          SetReference(name, objectName, variableName);
        }
        continue;
      }
      if (objectName.empty() && variableName.empty()) {
        T value{};
        if (!ReadValue(in, value)) return false;
        if (!SetValue(name, value)) AddVariable(name, std::move(value));
      } else if (!SetReference(name, objectName, variableName)) {
        AddReference(name, objectName, variableName);
      }
    }
    return true;
  }

  // The variables in declaration order, for enumeration and editing.
  std::vector<Variable> variables;
};

}  // namespace Orka::Patterns
