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

#include <cstddef>
#include <cstdint>
#include <istream>
#include <list>
#include <ostream>
#include <functional>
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
    indexed_ = false;
    return *this;
  }

  // Appends a variable; names are not checked for duplicates (the first
  // one wins in every lookup).
  void AddVariable(const std::string& name, T value) {
    variables.emplace_back(name, std::move(value));
    indexed_ = false;
  }
  void AddReference(const std::string& name, const std::string& objectName,
                    const std::string& variableName) {
    variables.emplace_back(name, objectName, variableName);
    indexed_ = false;
  }
  // The variable does not own the source.
  void AddSource(const std::string& name, IRunable<T>* source) {
    variables.emplace_back(name, source);
    indexed_ = false;
  }

  // The first variable with that name, or null. A set of a few variables
  // (every class's parameters) is walked; one of many (the sync tracks, a
  // variable each) is looked up through an index of the first position of
  // each name, made again on the first lookup after the set changed.
  Variable* FindVariable(const std::string& name) {
    if (variables.size() < kIndexedFrom) {
      for (Variable& variable : variables) {
        if (variable.GetName() == name) return &variable;
      }
      return nullptr;
    }
    if (!indexed_ || indexedCount_ != variables.size()) BuildIndex();
    // A reference asks with the same string object frame after frame (its
    // own variable reference), so the answer to that string is kept under
    // its address and taken when the name there still matches.
    RecentLookup& recent = recent_[(reinterpret_cast<uintptr_t>(&name) >> 4) % kRecentLookups];
    if (recent.name == &name && recent.position < variables.size() &&
        variables[recent.position].GetName() == name)
      return &variables[recent.position];
    // Open addressing in a table of at least twice as many slots as names.
    const size_t mask = slots_.size() - 1;
    for (size_t slot = HashName(name) & mask;; slot = (slot + 1) & mask) {
      const uint32_t entry = slots_[slot];
      if (entry == 0) return nullptr;
      if (variables[entry - 1].GetName() == name) {
        recent = RecentLookup{&name, entry - 1u};
        return &variables[entry - 1];
      }
    }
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
  // Variables are added through the Add operations, which keep the index
  // of large sets true; names never change in place.
  std::vector<Variable> variables;

 private:
  // Measured with the sync tracks' reads: a walk over 16 names costs about
  // what one hashed lookup does.
  static constexpr size_t kIndexedFrom = 16;
  // The standard hash takes the name eight bytes at a time; the table's
  // size is a power of two, so a mask finds the slot without a division.
  static size_t HashName(const std::string& name) {
    const size_t hash = std::hash<std::string>{}(name);
    return hash ^ (hash >> (sizeof(size_t) * 4));
  }
  // Each slot holds a position + 1 (0: empty); the first variable of a
  // name takes its slot, so the first one wins as in the walk.
  void BuildIndex() const {
    size_t size = 64;
    while (size < 2 * variables.size()) size *= 2;
    slots_.assign(size, 0);
    for (size_t i = 0; i < variables.size(); ++i) {
      const std::string& name = variables[i].GetName();
      for (size_t slot = HashName(name) & (size - 1);; slot = (slot + 1) & (size - 1)) {
        if (slots_[slot] == 0) {
          slots_[slot] = static_cast<uint32_t>(i + 1);
          break;
        }
        if (variables[slots_[slot] - 1].GetName() == name) break;
      }
    }
    recent_.assign(kRecentLookups, RecentLookup{});
    indexedCount_ = variables.size();
    indexed_ = true;
  }

  struct RecentLookup {
    const std::string* name = nullptr;
    size_t position = 0;
  };
  static constexpr size_t kRecentLookups = 64;
  mutable std::vector<uint32_t> slots_;
  mutable std::vector<RecentLookup> recent_;
  mutable size_t indexedCount_ = 0;
  mutable bool indexed_ = false;
};

}  // namespace Orka::Patterns
