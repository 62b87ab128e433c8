// Builds little-endian test inputs byte by byte, independently of the
// writers under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace ObjectsTest {

// Appends values to one string, lowest byte first, by shifting, so the host's byte order plays no
// part: U32(0x01020304) gives 04 03 02 01. The adding calls return the writer and chain in file
// order. F32 passes its bit pattern to U32; Text puts a length first, Raw does not.
class ByteWriter {
 public:
  ByteWriter& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    return *this;
  }
  ByteWriter& U16(uint16_t v) {
    bytes_.push_back(static_cast<char>(v & 0xFF));
    bytes_.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  ByteWriter& F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  ByteWriter& Text(const std::string& s) {  // counted string
    U32(static_cast<uint32_t>(s.size()));
    bytes_ += s;
    return *this;
  }
  ByteWriter& Raw(const std::string& s) {
    bytes_ += s;
    return *this;
  }
  size_t Size() const { return bytes_.size(); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace ObjectsTest
