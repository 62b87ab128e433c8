// Little-endian field readers and writers with short-read checks.
#include "patterns/binary_io.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/std_compat.h"

namespace Orka::Patterns {

namespace {

// Counted strings are read through a buffer of this size and grow only by
// the bytes that arrived, so a length field larger than the data never
// sizes an allocation.
constexpr size_t kStringChunk = 4096;

void WriteLE32(std::ostream& out, uint32_t value) {
  unsigned char bytes[4];
  StoreLE32(bytes, value);
  out.write(reinterpret_cast<const char*>(bytes), 4);
}

bool ReadLE32(std::istream& in, uint32_t& value) {
  unsigned char bytes[4];
  if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
  value = LoadLE32(bytes);
  return true;
}

}  // namespace

uint32_t LoadLE32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLE32(unsigned char* p, uint32_t value) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(value >> (8 * k));
}

void WriteU8(std::ostream& out, uint8_t value) { out.put(static_cast<char>(value)); }
void WriteU32(std::ostream& out, uint32_t value) { WriteLE32(out, value); }
void WriteI32(std::ostream& out, int32_t value) { WriteLE32(out, static_cast<uint32_t>(value)); }
void WriteFloat(std::ostream& out, float value) { WriteLE32(out, Orka::Compat::BitCast<uint32_t>(value)); }

void WriteDouble(std::ostream& out, double value) {
  const uint64_t bits = Orka::Compat::BitCast<uint64_t>(value);
  WriteLE32(out, static_cast<uint32_t>(bits & 0xFFFFFFFFu));
  WriteLE32(out, static_cast<uint32_t>(bits >> 32));
}

void WriteCountedString(std::ostream& out, const std::string& text) {
  WriteLE32(out, static_cast<uint32_t>(text.size()));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void WriteValue(std::ostream& out, const Math::TVector3<float>& value) {
  WriteFloat(out, value.x);
  WriteFloat(out, value.y);
  WriteFloat(out, value.z);
}

bool ReadU8(std::istream& in, uint8_t& value) {
  char byte = 0;
  // An unformatted get is needed here, since >> would skip bytes that look like white space, such
  // as 0x20 or 0x0A.
  if (!in.get(byte)) return false;
  value = static_cast<uint8_t>(byte);
  return true;
}

bool ReadU32(std::istream& in, uint32_t& value) { return ReadLE32(in, value); }

bool ReadI32(std::istream& in, int32_t& value) {
  uint32_t bits = 0;
  if (!ReadLE32(in, bits)) return false;
  // The bit pattern is kept, so FF FF FF FF reads as -1, the reverse of the cast in WriteI32.
  value = static_cast<int32_t>(bits);
  return true;
}

bool ReadFloat(std::istream& in, float& value) {
  uint32_t bits = 0;
  if (!ReadLE32(in, bits)) return false;
  value = Orka::Compat::BitCast<float>(bits);
  return true;
}

bool ReadDouble(std::istream& in, double& value) {
  uint32_t low = 0, high = 0;
  if (!ReadLE32(in, low) || !ReadLE32(in, high)) return false;
  value = Orka::Compat::BitCast<double>((static_cast<uint64_t>(high) << 32) | low);
  return true;
}

// The cut happens after the whole count has been consumed: a count of 5 with the bytes "ab", zero,
// "cd" gives "ab", and the next field starts after the "d".
bool ReadCountedString(std::istream& in, std::string& text) {
  std::string bytes;
  if (!ReadCountedBytes(in, bytes)) return false;
  const size_t terminator = bytes.find('\0');
  if (terminator != std::string::npos) bytes.resize(terminator);
  text = std::move(bytes);
  return true;
}

bool ReadCountedBytes(std::istream& in, std::string& text) {
  uint32_t length = 0;
  if (!ReadLE32(in, length)) return false;
  std::string bytes;
  try {
    char chunk[kStringChunk];
    uint32_t remaining = length;
    while (remaining > 0) {
      // A length of 10000 is read as 4096, 4096 and 1808 bytes.
      const size_t wanted = std::min<size_t>(remaining, sizeof chunk);
      in.read(chunk, static_cast<std::streamsize>(wanted));
      // gcount is the number of bytes that really arrived, which is less than wanted on a short
      // read; the partial string is local and is dropped by the return below.
      bytes.append(chunk, static_cast<size_t>(in.gcount()));
      if (!in) return false;
      remaining -= static_cast<uint32_t>(wanted);
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory leaves the stream failed just as a short read does, so callers that
    // check only the stream also notice it.
    in.setstate(std::ios::failbit);
    return false;
  }
  text = std::move(bytes);
  return true;
}

bool ReadValue(std::istream& in, bool& value) {
  uint8_t byte = 0;
  if (!ReadU8(in, byte)) return false;
  value = byte != 0;
  return true;
}

bool ReadValue(std::istream& in, Math::TVector3<float>& value) {
  // Reading into a local keeps the vector whole: if z is missing, the caller's x and y are not
  // changed either.
  Math::TVector3<float> read;
  if (!ReadFloat(in, read.x) || !ReadFloat(in, read.y) || !ReadFloat(in, read.z)) return false;
  value = read;
  return true;
}

}  // namespace Orka::Patterns
