// The construction registry and the constructors that enrol in it.
#include "objects/object.h"

#include <algorithm>

#include "objects/member.h"

namespace Orka {

namespace {

struct ConstructionFrame {
  CObject* object;
  std::vector<CAttributeInstance*> pending;
};

// Data objects are built on one thread at a time; keeping the stack per
// thread makes a construction on another thread harmless all the same.
std::vector<ConstructionFrame>& Frames() {
  thread_local std::vector<ConstructionFrame> frames;
  return frames;
}

}  // namespace

// Frames nest: a data object built inside another gets its own pending list, while the outer
// object's list waits beneath it.
void CConstructionRegistry::BeginObject(CObject* object) { Frames().push_back({object, {}}); }

void CConstructionRegistry::EndObject(CObject* object) {
  auto& frames = Frames();
  // The address check matters because every CObject destructor also ends up here: destroying a
  // finished temporary must not pop the frame of an object still being built.
  if (!frames.empty() && frames.back().object == object) frames.pop_back();
}

void CConstructionRegistry::AbandonObject(CObject* object) { EndObject(object); }

void CConstructionRegistry::AddPendingAttribute(CAttributeInstance* instance) {
  auto& frames = Frames();
  if (!frames.empty()) frames.back().pending.push_back(instance);
}

std::vector<CAttribute*> CConstructionRegistry::TakePendingAttributes() {
  std::vector<CAttribute*> attributes;
  auto& frames = Frames();
  if (frames.empty()) return attributes;
  auto& pending = frames.back().pending;
  for (CAttributeInstance* instance : pending) attributes.push_back(instance->GetAttribute());
  // With a persistent P and a consumed C pending, the first call returns both attributes and
  // leaves P, and the next returns P's alone.
  std::erase_if(pending, [](CAttributeInstance* instance) { return !instance->IsPersistent(); });
  return attributes;
}

void CConstructionRegistry::EnrolMember(IMember* member) {
  auto& frames = Frames();
  // CMember calls this from its constructor body, after its value is built. A nested data object
  // has closed its own frame by then, so the member joins the enclosing object.
  if (!frames.empty()) frames.back().object->members_.push_back(member);
}

size_t CConstructionRegistry::Depth() { return Frames().size(); }

// Only the address is stored here. The pure virtual GetAttribute is called later, when a following
// member takes the attributes and the instance is complete.
CAttributeInstance::CAttributeInstance() { CConstructionRegistry::AddPendingAttribute(this); }

CAttributeInstance::CAttributeInstance(const CAttributeInstance&) {
  CConstructionRegistry::AddPendingAttribute(this);
}

CAttributedObject::CAttributedObject()
    : attributes_(CConstructionRegistry::TakePendingAttributes()) {}

CAttributedObject::CAttributedObject(const CAttributedObject&)
    : IAttributedObject(), attributes_(CConstructionRegistry::TakePendingAttributes()) {}

CObject::CObject() { CConstructionRegistry::BeginObject(this); }

// The base runs before the new frame opens, so it takes attributes from the enclosing object.
// members_ starts empty, since the source's pointers lead into the source.
CObject::CObject(const CObject& other) : CAttributedObject(other) {
  CConstructionRegistry::BeginObject(this);
}

CObject::~CObject() { CConstructionRegistry::AbandonObject(this); }

}  // namespace Orka
