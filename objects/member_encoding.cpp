// Counts, counted strings and the array log lines of the member encodings.
#include "objects/member_encoding.h"

#include <cstdio>

#include "platform/services.h"

namespace Orka::Encoding {

bool ReadCount(std::istream& stream, uint32_t& count) {
  unsigned char bytes[4];
  stream.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  if (stream.gcount() != static_cast<std::streamsize>(sizeof bytes)) return false;
  count = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
          uint32_t{bytes[3]} << 24;
  return true;
}

bool WriteCount(std::ostream& stream, size_t count) {
  if (count > UINT32_MAX) return false;
  const auto value = static_cast<uint32_t>(count);
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF),
                         static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 24)};
  stream.write(bytes, sizeof bytes);
  return static_cast<bool>(stream);
}

bool ReadCountedString(std::istream& stream, std::string& value) {
  uint32_t length = 0;
  if (!ReadCount(stream, length)) return false;
  std::string text;
  size_t remaining = length;
  while (remaining > 0) {
    const size_t chunk = std::min(remaining, kReadChunkBytes);
    const size_t start = text.size();
    text.resize(start + chunk);
    stream.read(text.data() + start, static_cast<std::streamsize>(chunk));
    if (stream.gcount() != static_cast<std::streamsize>(chunk)) return false;
    remaining -= chunk;
  }
  const size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  value = std::move(text);
  return true;
}

bool WriteCountedString(std::ostream& stream, const std::string& value) {
  if (!WriteCount(stream, value.size())) return false;
  stream.write(value.data(), static_cast<std::streamsize>(value.size()));
  return static_cast<bool>(stream);
}

void LogArray(const std::string& elementType, uint32_t count) {
  Platform::PrintString("RD array of type " + elementType + "(" + std::to_string(count) + ")\n\n");
}

void LogTypedObject(const std::string& type) { Platform::PrintString("RD type " + type + "\n"); }

}  // namespace Orka::Encoding
