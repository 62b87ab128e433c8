// Data objects read from files positionally: CObject and its only usable
// form CObjectInstance<T>, plus the construction registry that lets members
// and attribute instances enrol themselves while an object is built.
//
// A data class derives from CObject and declares, in order, attribute
// instances and members (CMember<T>, objects/member.h). Constructing a
// CObjectInstance<T> opens a registration frame for the object; each member
// appends itself to the object's member list and takes the attributes then
// pending, so member order is declaration order and an attribute instance
// applies to the members after it. Copies and moves build their own member
// and attribute lists the same way, pointing into the new object.
#pragma once

#include <cstddef>
#include <utility>
#include <string>
#include <vector>

#include "objects/attributed_object.h"
#include "objects/type_name.h"

namespace Orka {

class IMember;

class CObject : public CAttributedObject {
 public:
  CObject();
  CObject(const CObject&);
  // Assignment leaves the member and attribute lists alone: each member
  // copies its own value.
  CObject& operator=(const CObject&) { return *this; }
  ~CObject() override;

  // The members in declaration order; they are parts of the object.
  const std::vector<IMember*>& GetMembers() const { return members_; }

  // Filled by CObjectInstance<T> only, so that data classes cannot be
  // created in any other form. Does nothing.
  virtual void CompleteInstance() = 0;

 private:
  friend class CConstructionRegistry;
  std::vector<IMember*> members_;
};

// The process-wide (per thread: constructions never span threads) stack of
// objects under construction, each with its list of pending attribute
// instances. Empty outside constructions.
class CConstructionRegistry {
 public:
  static void BeginObject(CObject* object);
  static void EndObject(CObject* object);
  // Drops the frame of an object whose construction was abandoned (an
  // exception from one of its members); no-op otherwise.
  static void AbandonObject(CObject* object);
  static void AddPendingAttribute(CAttributeInstance* instance);
  // The attributes of the innermost pending list; consumed (non-persistent)
  // instances are removed from it.
  static std::vector<CAttribute*> TakePendingAttributes();
  static void EnrolMember(IMember* member);
  static size_t Depth();
};

template <class T>
class CObjectInstance final : public T {
 public:
  CObjectInstance() : T() { CConstructionRegistry::EndObject(this); }
  CObjectInstance(const CObjectInstance& other) : T(other) { CConstructionRegistry::EndObject(this); }
  CObjectInstance(CObjectInstance&& other) : T(std::move(other)) {
    CConstructionRegistry::EndObject(this);
  }
  CObjectInstance& operator=(const CObjectInstance&) = default;
  CObjectInstance& operator=(CObjectInstance&&) = default;

  void CompleteInstance() override {}
};

// Logged as "class Orka::CObjectInstance<class NAME>".
template <class T>
struct TypeNameOf<CObjectInstance<T>> {
  static std::string Make() { return "class Orka::CObjectInstance<class " + DemangledName(typeid(T)) + ">"; }
};

}  // namespace Orka
