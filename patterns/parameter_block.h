// A parameter block as it stands in a file, without an object to read it
// into: the five set blocks (float, int, bool, string, vector) as lists of
// variable records, each with its name, references, has-source byte and
// value. Tools that rewrite documents read and write blocks in this form,
// so every byte of a block comes back as it was, also for classes nobody
// builds and for names no class declares.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "patterns/vector3.h"

namespace Orka::Patterns {

// One variable record. The value is present exactly when hasSource is 0
// and both references are empty, as in the binary form.
template <class T>
struct VariableRecord {
  std::string name;
  std::string objectReference;
  std::string variableReference;
  uint8_t hasSource = 0;  // written as 1; any other non-zero byte also means a source
  std::optional<T> value;

  // Whether the binary form carries a value for these fields.
  bool CarriesValue() const {
    return hasSource == 0 && objectReference.empty() && variableReference.empty();
  }
};

// Bool values are kept as their byte: the writer writes 0 or 1, but a
// reader takes any non-zero byte as true, and a rewrite keeps it.
struct ParameterBlock {
  std::vector<VariableRecord<float>> floats;
  std::vector<VariableRecord<int32_t>> ints;
  std::vector<VariableRecord<uint8_t>> bools;
  std::vector<VariableRecord<std::string>> strings;
  std::vector<VariableRecord<Math::TVector3<float>>> vectors;
};

// Reads the five set blocks. False at the first short read (the stream is
// then failed); the records read before it stay in block. Strings keep
// every byte, zero bytes included, so a rewrite is byte for byte the same.
bool ReadParameterBlock(std::istream& in, ParameterBlock& block);
// Writes the five set blocks; a record's value is written when it carries
// one (a missing value then writes the zero value).
void WriteParameterBlock(std::ostream& out, const ParameterBlock& block);

}  // namespace Orka::Patterns
