// Shared pieces of the parameter framework tests: a fixture that records
// the debug output and starts with an empty object registry, a plain
// parametrizable object, a constant value source, and byte-string helpers
// for binary forms.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "patterns/object_registry.h"
#include "patterns/parametrizable.h"
#include "patterns/runable.h"
#include "platform/services/recording_services.h"

namespace Orka::Patterns::Testing {

using Vector3 = Math::TVector3<float>;

// A parametrizable object with no parameters of its own; tests declare
// what they need through the typed sets.
class TestObject : public CParametrizable {
 public:
  CParametrizableAgregation<float>& Floats() { return *this; }
  CParametrizableAgregation<int>& Ints() { return *this; }
  CParametrizableAgregation<bool>& Bools() { return *this; }
  CParametrizableAgregation<std::string>& Strings() { return *this; }
  CParametrizableAgregation<Vector3>& Vectors() { return *this; }
};

// A value source that always gives the same value.
template <class T>
class ConstantSource : public IRunable<T> {
 public:
  explicit ConstantSource(T value) : value_(std::move(value)) {}
  T Run() override { return value_; }

 private:
  T value_;
};

class PatternsTest : public ::testing::Test {
 protected:
  PatternsTest() { ClearObjects(); }
  ~PatternsTest() override { ClearObjects(); }

  const std::vector<std::string>& DebugLines() const { return services_.debugOutput.debug; }
  void ClearDebugLines() { services_.debugOutput.debug.clear(); }

 private:
  Platform::ScopedRecordingServices services_;
};

// Bytes given as numbers, e.g. Bytes({0x02, 0x00, 0x00, 0x00}).
inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

inline std::string Le32(uint32_t value) {
  return Bytes({static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF), static_cast<int>(value >> 24)});
}

// A counted string in its binary form.
inline std::string Counted(const std::string& text) {
  return Le32(static_cast<uint32_t>(text.size())) + text;
}

inline std::string Written(CParametrizable& object) {
  std::ostringstream out;
  object.WriteParameters(out);
  return out.str();
}

inline std::string Written(IParametrizableAgregation& set) {
  std::ostringstream out;
  set.Write(out);
  return out.str();
}

}  // namespace Orka::Patterns::Testing
