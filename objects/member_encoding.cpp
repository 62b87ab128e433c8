// Counts, counted strings and the array log lines of the member encodings.
#include "objects/member_encoding.h"

#include <cstdio>

#include "patterns/binary_io.h"
#include "platform/services.h"

namespace Orka::Encoding {

bool ReadCount(std::istream& stream, uint32_t& count) { return Patterns::ReadU32(stream, count); }

bool WriteCount(std::ostream& stream, size_t count) {
  // Tested before anything is written: a count of 4294967296 would narrow to 0, and the elements
  // after it would be read as the next value.
  if (count > UINT32_MAX) return false;
  Patterns::WriteU32(stream, static_cast<uint32_t>(count));
  // Reports the stream's state, so a stream that had already failed before the call gives false
  // too.
  return static_cast<bool>(stream);
}

bool ReadCountedString(std::istream& stream, std::string& value) {
  return Patterns::ReadCountedString(stream, value);
}

bool WriteCountedString(std::ostream& stream, const std::string& value) {
  if (value.size() > UINT32_MAX) return false;
  Patterns::WriteCountedString(stream, value);
  return static_cast<bool>(stream);
}

// Array readers call this before the elements are read, so the count is in the log even when they
// run short.
void LogArray(const std::string& elementType, uint32_t count) {
  Platform::PrintString("RD array of type " + elementType + "(" + std::to_string(count) + ")\n\n");
}

void LogTypedObject(const std::string& type) { Platform::PrintString("RD type " + type + "\n"); }

}  // namespace Orka::Encoding
