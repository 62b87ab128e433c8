// Little-endian binary fields of the parameter blocks and the documents that
// hold them: u8, u32, i32, IEEE single and double floats and counted strings
// (u32 byte count, the bytes, no terminator).
//
// Every reader returns false on a short read and then leaves the stream
// failed; nothing read after a failure is used. A counted string is read in
// bounded chunks, so a corrupt length never sizes an allocation beyond the
// data the stream actually holds.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "patterns/vector3.h"

namespace Orka::Patterns {

// A u32 at p, little-endian, from bytes in memory and into them.
uint32_t LoadLE32(const unsigned char* p);
void StoreLE32(unsigned char* p, uint32_t value);

void WriteU8(std::ostream& out, uint8_t value);
void WriteU32(std::ostream& out, uint32_t value);
void WriteI32(std::ostream& out, int32_t value);
void WriteFloat(std::ostream& out, float value);
void WriteDouble(std::ostream& out, double value);
void WriteCountedString(std::ostream& out, const std::string& text);

bool ReadU8(std::istream& in, uint8_t& value);
bool ReadU32(std::istream& in, uint32_t& value);
bool ReadI32(std::istream& in, int32_t& value);
bool ReadFloat(std::istream& in, float& value);
bool ReadDouble(std::istream& in, double& value);
// The string ends at its first zero byte, if any; all n bytes are consumed.
bool ReadCountedString(std::istream& in, std::string& text);
// All n bytes of a counted string, zero bytes included (for tools that
// rewrite a file byte for byte).
bool ReadCountedBytes(std::istream& in, std::string& bytes);

// One parameter value in its binary form: float and int 4 bytes, bool one
// byte (0 or 1; any other byte reads as true), string counted, vector 12
// bytes x, y, z.
inline void WriteValue(std::ostream& out, float value) { WriteFloat(out, value); }
inline void WriteValue(std::ostream& out, int32_t value) { WriteI32(out, value); }
inline void WriteValue(std::ostream& out, bool value) { WriteU8(out, value ? 1 : 0); }
inline void WriteValue(std::ostream& out, const std::string& value) {
  WriteCountedString(out, value);
}
void WriteValue(std::ostream& out, const Math::TVector3<float>& value);

inline bool ReadValue(std::istream& in, float& value) { return ReadFloat(in, value); }
inline bool ReadValue(std::istream& in, int32_t& value) { return ReadI32(in, value); }
bool ReadValue(std::istream& in, bool& value);
inline bool ReadValue(std::istream& in, std::string& value) {
  return ReadCountedString(in, value);
}
bool ReadValue(std::istream& in, Math::TVector3<float>& value);

}  // namespace Orka::Patterns
