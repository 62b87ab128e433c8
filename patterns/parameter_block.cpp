// Parameter blocks read and written record by record.
#include "patterns/parameter_block.h"

#include "patterns/binary_io.h"

namespace Orka::Patterns {

namespace {

// Overload resolution prefers these two plain functions to the template below. They keep the bool
// byte unconverted and the string uncut at a zero byte, which ReadValue would not do for strings.
bool ReadRawValue(std::istream& in, uint8_t& value) { return ReadU8(in, value); }
bool ReadRawValue(std::istream& in, std::string& value) { return ReadCountedBytes(in, value); }
template <class T>
bool ReadRawValue(std::istream& in, T& value) {
  return ReadValue(in, value);
}

// Without this overload a uint8_t would be promoted to int and WriteValue would write four bytes
// instead of one. Strings need none, as WriteValue already writes all their bytes.
void WriteRawValue(std::ostream& out, uint8_t value) { WriteU8(out, value); }
template <class T>
void WriteRawValue(std::ostream& out, const T& value) {
  WriteValue(out, value);
}

template <class T>
bool ReadSet(std::istream& in, std::vector<VariableRecord<T>>& records) {
  uint32_t count = 0;
  if (!ReadU32(in, count)) return false;
  // Grown record by record: the count alone never sizes the list.
  for (uint32_t index = 0; index < count; ++index) {
    VariableRecord<T> record;
    if (!ReadCountedBytes(in, record.name) || !ReadCountedBytes(in, record.objectReference) ||
        !ReadCountedBytes(in, record.variableReference) || !ReadU8(in, record.hasSource)) {
      return false;
    }
    // This can be decided only once the references and the source byte are read. Reading a value
    // that is not there would swallow the start of the next record.
    if (record.CarriesValue()) {
      T value{};
      if (!ReadRawValue(in, value)) return false;
      record.value = std::move(value);
    }
    // Only complete records get here; one cut short is dropped.
    records.push_back(std::move(record));
  }
  return true;
}

template <class T>
void WriteSet(std::ostream& out, const std::vector<VariableRecord<T>>& records) {
  WriteU32(out, static_cast<uint32_t>(records.size()));
  for (const VariableRecord<T>& record : records) {
    WriteCountedString(out, record.name);
    WriteCountedString(out, record.objectReference);
    WriteCountedString(out, record.variableReference);
    WriteU8(out, record.hasSource);
    // The zero value keeps the layout intact, because ReadSet applies the same test and expects a
    // value to follow.
    if (record.CarriesValue()) WriteRawValue(out, record.value.value_or(T{}));
  }
}

}  // namespace

bool ReadParameterBlock(std::istream& in, ParameterBlock& block) {
  // The sets carry no type tag, so their order alone tells them apart and must match
  // WriteParameterBlock. The && chain stops at the first set that fails.
  return ReadSet(in, block.floats) && ReadSet(in, block.ints) && ReadSet(in, block.bools) &&
         ReadSet(in, block.strings) && ReadSet(in, block.vectors);
}

void WriteParameterBlock(std::ostream& out, const ParameterBlock& block) {
  WriteSet(out, block.floats);
  WriteSet(out, block.ints);
  WriteSet(out, block.bools);
  WriteSet(out, block.strings);
  WriteSet(out, block.vectors);
}

}  // namespace Orka::Patterns
