// Reading and writing data objects: every serializable member, in member
// order, each with its type's encoding; nothing else is stored. Reading
// logs "RD ..." lines on the program's standard output.
#pragma once

#include <istream>
#include <ostream>

#include "objects/attributed_object.h"

namespace Orka {

// True when any attribute of the member is an ASerializableAttribute.
bool IsSerializable(IAttributedObject& member);

// True when object is a data object with at least one serializable member.
bool HasSerializableMembers(IAttributedObject& object);

// Writes the serializable members in order; false at the first member that
// fails (and for anything that is not a data object).
bool WriteAttributedObject(std::ostream& stream, IAttributedObject& object);

// Reads the serializable members in order; false at the first member that
// fails, in which case the members before it keep their new values and the
// ones after it their old ones.
bool ReadAttributedObject(std::istream& stream, IAttributedObject& object);

// Reads a stand-alone object. A failed read leaves the stream failed, so
// `if (ReadObject(stream, object))` tells whether the whole object was read.
std::istream& ReadObject(std::istream& stream, IAttributedObject& object);

}  // namespace Orka
