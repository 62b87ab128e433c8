// Objects that carry attributes: the interface, the plain attribute holder,
// and the wrapper that gives any value an attribute holder of its own.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "objects/attribute.h"

namespace Orka {

class IAttributedObject {
 public:
  virtual ~IAttributedObject() = default;
  virtual void AddAttribute(CAttribute* attribute) = 0;
  virtual const std::vector<CAttribute*>& GetAttributes() const = 0;
  // The address of the wrapped value, or null for objects that wrap none.
  virtual void* GetData() = 0;
};

// Holds an attribute list (not owned: attributes belong to the attribute
// instances of a class). Construction takes the pending attributes of the
// object under construction; a copy takes those of its own context, never
// the source's, and assignment keeps the target's list.
class CAttributedObject : public IAttributedObject {
 public:
  CAttributedObject();
  CAttributedObject(const CAttributedObject&);
  CAttributedObject& operator=(const CAttributedObject&) { return *this; }

  void AddAttribute(CAttribute* attribute) override { attributes_.push_back(attribute); }
  const std::vector<CAttribute*>& GetAttributes() const override { return attributes_; }
  void* GetData() override { return nullptr; }

 private:
  std::vector<CAttribute*> attributes_;
};

// A value of type T with an attribute holder created on the heap. The holder
// is built before the value, so a consumed attribute goes to this wrapper
// even when the value is itself a data object under construction.
template <class T>
class CMakeAttributedObject : public virtual IAttributedObject {
 public:
  CMakeAttributedObject() : holder_(std::make_unique<CAttributedObject>()), value_() {}
  CMakeAttributedObject(const CMakeAttributedObject& other)
      : holder_(std::make_unique<CAttributedObject>()), value_(other.value_) {}
  CMakeAttributedObject(CMakeAttributedObject&& other)
      : holder_(std::make_unique<CAttributedObject>()), value_(std::move(other.value_)) {}
  CMakeAttributedObject& operator=(const CMakeAttributedObject& other) {
    value_ = other.value_;
    return *this;
  }
  CMakeAttributedObject& operator=(CMakeAttributedObject&& other) {
    value_ = std::move(other.value_);
    return *this;
  }

  void AddAttribute(CAttribute* attribute) override { holder_->AddAttribute(attribute); }
  const std::vector<CAttribute*>& GetAttributes() const override {
    return holder_->GetAttributes();
  }
  void* GetData() override { return &value_; }

  T& Value() { return value_; }
  const T& Value() const { return value_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  std::unique_ptr<CAttributedObject> holder_;
  T value_;
};

}  // namespace Orka
