// Binary encodings of member values (little-endian):
//   std::string                   counted string: u32 byte count, the bytes
//   std::vector<R>, R a record    u32 count, then count records as raw bytes
//   CObjectInstance<U>            its serializable members in order
//   std::vector<CObjectInstance>  u32 count, then count objects as above
// Readers check the stream after every count and value and stop at the
// first short read; a count never sizes an allocation beyond what has
// actually been read (records and string bytes are read in bounded chunks,
// objects one at a time), so a corrupt count fails fast instead of
// allocating gigabytes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "objects/object.h"
#include "objects/object_io.h"
#include "objects/type_name.h"

namespace Orka::Encoding {

static_assert(std::endian::native == std::endian::little,
              "records are stored as raw little-endian bytes");

// A record stored as its raw bytes: a plain struct without pointers or
// virtual operations (matrices, vertices, faces).
template <class T>
concept PlainRecord = std::is_class_v<T> && std::is_trivially_copyable_v<T> &&
                      std::is_standard_layout_v<T> && std::is_default_constructible_v<T>;

template <class T>
struct IsEncodable : std::false_type {};
template <>
struct IsEncodable<std::string> : std::true_type {};
template <PlainRecord R>
struct IsEncodable<std::vector<R>> : std::true_type {};
template <class U>
struct IsEncodable<CObjectInstance<U>> : std::true_type {};
template <class U>
struct IsEncodable<std::vector<CObjectInstance<U>>> : std::true_type {};

// Largest piece of a record array or string read at once.
constexpr size_t kReadChunkBytes = 64 * 1024;
// Objects whose encoding is empty take no bytes, so their count cannot be
// checked against the data; beyond this many such elements the read fails.
constexpr uint32_t kMaxEmptyElements = 1u << 16;

bool ReadCount(std::istream& stream, uint32_t& count);
// False when count does not fit in a u32 or the stream fails.
bool WriteCount(std::ostream& stream, size_t count);

// Reading ends the string at its first zero byte, if any. value is changed
// only when the whole string was read.
bool ReadCountedString(std::istream& stream, std::string& value);
bool WriteCountedString(std::ostream& stream, const std::string& value);

// "RD array of type NAME(COUNT)\n\n".
void LogArray(const std::string& elementType, uint32_t count);
// "RD type NAME\n".
void LogTypedObject(const std::string& type);

inline bool ReadValue(std::istream& stream, std::string& value) {
  return ReadCountedString(stream, value);
}
inline bool WriteValue(std::ostream& stream, const std::string& value) {
  return WriteCountedString(stream, value);
}

// Record arrays: the vector ends with exactly the complete records read.
template <PlainRecord R>
bool ReadValue(std::istream& stream, std::vector<R>& value) {
  value.clear();
  uint32_t count = 0;
  if (!ReadCount(stream, count)) return false;
  LogArray(TypeName<R>(), count);
  constexpr size_t kChunkRecords = std::max<size_t>(1, kReadChunkBytes / sizeof(R));
  size_t remaining = count;
  while (remaining > 0) {
    const size_t chunk = std::min(remaining, kChunkRecords);
    const size_t start = value.size();
    value.resize(start + chunk);
    stream.read(reinterpret_cast<char*>(value.data() + start),
                static_cast<std::streamsize>(chunk * sizeof(R)));
    const size_t got = static_cast<size_t>(stream.gcount());
    if (got < chunk * sizeof(R)) {
      value.resize(start + got / sizeof(R));
      return false;
    }
    remaining -= chunk;
  }
  return true;
}

template <PlainRecord R>
bool WriteValue(std::ostream& stream, const std::vector<R>& value) {
  if (value.size() > UINT32_MAX) return false;
  LogArray(TypeName<R>(), static_cast<uint32_t>(value.size()));
  if (!WriteCount(stream, value.size())) return false;
  stream.write(reinterpret_cast<const char*>(value.data()),
               static_cast<std::streamsize>(value.size() * sizeof(R)));
  return static_cast<bool>(stream);
}

// A data object member: read in place, so a failure leaves the members read
// before it with their new values.
template <class U>
bool ReadValue(std::istream& stream, CObjectInstance<U>& value) {
  LogTypedObject(TypeName<CObjectInstance<U>>());
  return ReadAttributedObject(stream, value);
}

template <class U>
bool WriteValue(std::ostream& stream, CObjectInstance<U>& value) {
  return WriteAttributedObject(stream, value);
}

// Object arrays: each element is read into a temporary and appended only
// when complete.
template <class U>
bool ReadValue(std::istream& stream, std::vector<CObjectInstance<U>>& value) {
  value.clear();
  uint32_t count = 0;
  if (!ReadCount(stream, count)) return false;
  LogArray(TypeName<CObjectInstance<U>>(), count);
  if (count == 0) return true;
  CObjectInstance<U> probe;
  const bool elementsTakeBytes = HasSerializableMembers(probe);
  if (!elementsTakeBytes && count > kMaxEmptyElements) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Each element takes at least one byte: at the end of the data the rest
    // of the count is not there, whatever it says.
    if (elementsTakeBytes && stream.peek() == std::istream::traits_type::eof()) return false;
    CObjectInstance<U> element;
    LogTypedObject(TypeName<CObjectInstance<U>>());
    if (!ReadAttributedObject(stream, element)) return false;
    value.push_back(std::move(element));
  }
  return true;
}

template <class U>
bool WriteValue(std::ostream& stream, std::vector<CObjectInstance<U>>& value) {
  if (value.size() > UINT32_MAX) return false;
  LogArray(TypeName<CObjectInstance<U>>(), static_cast<uint32_t>(value.size()));
  if (!WriteCount(stream, value.size())) return false;
  for (auto& element : value) {
    if (!WriteAttributedObject(stream, element)) return false;
  }
  return true;
}

}  // namespace Orka::Encoding
