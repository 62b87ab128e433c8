// Reading and writing data objects member by member.
#include "objects/object_io.h"

#include "objects/member.h"
#include "objects/object.h"
#include "platform/services.h"

namespace Orka {

namespace {

CObject* AsDataObject(IAttributedObject& object) { return dynamic_cast<CObject*>(&object); }

}  // namespace

bool IsSerializable(IAttributedObject& member) {
  for (CAttribute* attribute : member.GetAttributes()) {
    if (dynamic_cast<ASerializableAttribute*>(attribute) != nullptr) return true;
  }
  return false;
}

bool HasSerializableMembers(IAttributedObject& object) {
  CObject* data = AsDataObject(object);
  if (data == nullptr) return false;
  for (IMember* member : data->GetMembers()) {
    if (IsSerializable(*member)) return true;
  }
  return false;
}

bool WriteAttributedObject(std::ostream& stream, IAttributedObject& object) {
  CObject* data = AsDataObject(object);
  if (data == nullptr) return false;
  for (IMember* member : data->GetMembers()) {
    if (!IsSerializable(*member)) continue;
    if (!member->Write(stream)) return false;
  }
  return true;
}

bool ReadAttributedObject(std::istream& stream, IAttributedObject& object) {
  Platform::PrintString("RD attributed object \n");
  CObject* data = AsDataObject(object);
  if (data == nullptr) return false;
  for (IMember* member : data->GetMembers()) {
    if (!IsSerializable(*member)) continue;
    Platform::PrintString("RD " + member->GetTypeName() + "\n");
    if (!member->Read(stream)) return false;
  }
  return true;
}

std::istream& ReadObject(std::istream& stream, IAttributedObject& object) {
  if (!ReadAttributedObject(stream, object)) stream.setstate(std::ios::failbit);
  return stream;
}

}  // namespace Orka
