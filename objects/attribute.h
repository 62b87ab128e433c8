// Attributes of data-object members and the attribute instances that declare
// them inside a data class.
//
// A data class (see objects/object.h) declares an attribute instance as a
// data member placed before the members it applies to. While the class is
// being constructed the instance sits in the pending list of the object under
// construction; every member constructed after it takes its attribute. A
// persistent instance stays pending for all later members of the class, a
// consumed one is used up by the first attributed object constructed after
// it. ASerializableAttribute is the attribute that makes a member part of
// the object's binary form.
#pragma once

namespace Orka {

class CAttribute {
 public:
  virtual ~CAttribute() = default;
};

// Marks a member as read and written by ReadAttributedObject and
// WriteAttributedObject. Carries no data.
class ASerializableAttribute : public CAttribute {};

class CAttributeInstance {
 public:
  // Enters the instance in the pending list of the object under
  // construction (no effect outside a construction). A copy registers
  // itself the same way, so a copied object gets its own attributes.
  CAttributeInstance();
  CAttributeInstance(const CAttributeInstance&);
  CAttributeInstance& operator=(const CAttributeInstance&) { return *this; }
  virtual ~CAttributeInstance() = default;

  // True when the attribute applies to every later member of the class,
  // false when the next attributed object constructed consumes it.
  virtual bool IsPersistent() const = 0;
  virtual CAttribute* GetAttribute() = 0;
};

// An attribute instance holding an attribute A; Persistent as above. Data
// classes derive a nested, named class from one of the two aliases below.
template <class A, bool Persistent>
class TAttributeInstance : public CAttributeInstance {
 public:
  bool IsPersistent() const override { return Persistent; }
  CAttribute* GetAttribute() override { return &attribute_; }

 private:
  A attribute_;
};

template <class A>
using CPersistentAttributeInstance = TAttributeInstance<A, true>;
template <class A>
using CConsumedAttributeInstance = TAttributeInstance<A, false>;

}  // namespace Orka
