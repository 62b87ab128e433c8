// Reading and writing data objects member by member.
#include "objects/object_io.h"

#include <vector>

#include "objects/member.h"
#include "objects/object.h"
#include "platform/services.h"

namespace Orka {

namespace {

// Null for anything not derived from CObject, including a CMember that wraps a data object:
// callers pass its value instead.
CObject* AsDataObject(IAttributedObject& object) { return dynamic_cast<CObject*>(&object); }

// The members that take part in reading and writing, in member order.
std::vector<IMember*> SerializableMembers(const CObject& data) {
  std::vector<IMember*> members;
  for (IMember* member : data.GetMembers()) {
    // A skipped member leaves no trace in the data, so giving or taking away the attribute shifts
    // everything stored after it.
    if (IsSerializable(*member)) members.push_back(member);
  }
  return members;
}

}  // namespace

bool IsSerializable(IAttributedObject& member) {
  for (CAttribute* attribute : member.GetAttributes()) {
    // One match is enough: a model's name carries two such attributes, from serializable4_ and
    // serializable6_, yet is listed once.
    if (dynamic_cast<ASerializableAttribute*>(attribute) != nullptr) return true;
  }
  return false;
}

bool HasSerializableMembers(IAttributedObject& object) {
  CObject* data = AsDataObject(object);
  return data != nullptr && !SerializableMembers(*data).empty();
}

bool WriteAttributedObject(std::ostream& stream, IAttributedObject& object) {
  CObject* data = AsDataObject(object);
  if (data == nullptr) return false;
  for (IMember* member : SerializableMembers(*data)) {
    // Bytes written by earlier members stay in the stream.
    if (!member->Write(stream)) return false;
  }
  return true;
}

bool ReadAttributedObject(std::istream& stream, IAttributedObject& object) {
  Platform::PrintString("RD attributed object \n");
  CObject* data = AsDataObject(object);
  if (data == nullptr) return false;
  for (IMember* member : SerializableMembers(*data)) {
    // Logged before the read, so a member that fails is already named.
    Platform::PrintString("RD " + member->GetTypeName() + "\n");
    // For a nested object this false travels up through CMember::Read and ends each enclosing read
    // as well.
    if (!member->Read(stream)) return false;
  }
  return true;
}

std::istream& ReadObject(std::istream& stream, IAttributedObject& object) {
  // A member can fail while the stream is still good, as when a count exceeds kMaxEmptyElements,
  // so the failure is recorded here.
  if (!ReadAttributedObject(stream, object)) stream.setstate(std::ios::failbit);
  return stream;
}

}  // namespace Orka
