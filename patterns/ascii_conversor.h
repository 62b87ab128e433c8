// CASCIIConversor<T>: the one-line text of a parameter value and back.
// float, bool and string have their own rules; every other type (int and
// TVector3<float> among them) goes through a text stream and announces the
// generic path on the debug output, naming the type.
//
// A text that does not parse gives the type's zero value, so the same text
// always gives the same value.
#pragma once

#include <sstream>
#include <string>
#include <typeinfo>

#include "patterns/vector3.h"

namespace Orka::Patterns {

// The readable (demangled) name of a type, e.g. "int" or
// "Orka::Math::TVector3<float>".
std::string ReadableTypeName(const std::type_info& type);

// Writes "NO 2ASCII CONVERSION IN CASCIIConversor<type>\n" (toText) or the
// "NO 2DATA ..." line to the debug output.
void ReportGenericConversion(bool toText, const std::type_info& type);

template <class T>
class CASCIIConversor {
 public:
  static std::string ToAscii(const T& value) {
    ReportGenericConversion(true, typeid(T));
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
  }

  static T ToData(const std::string& text) {
    ReportGenericConversion(false, typeid(T));
    std::istringstream input(text);
    input.imbue(std::locale::classic());
    T value{};
    input >> value;
    if (input.fail()) return T{};
    return value;
  }
};

template <>
class CASCIIConversor<float> {
 public:
  // Default stream formatting: six significant digits, general notation.
  static std::string ToAscii(const float& value);
  static float ToData(const std::string& text);
};

template <>
class CASCIIConversor<bool> {
 public:
  // "1" or "0".
  static std::string ToAscii(const bool& value);
  // True only for a text that starts with the integer 1.
  static bool ToData(const std::string& text);
};

template <>
class CASCIIConversor<std::string> {
 public:
  static std::string ToAscii(const std::string& value) { return value; }
  static std::string ToData(const std::string& text) { return text; }
};

}  // namespace Orka::Patterns

namespace Orka::Math {

// "[x,y,z]", each component formatted as a float parameter is.
std::ostream& operator<<(std::ostream& out, const TVector3<float>& value);
// Skips one character, then three times: a float and one skipped character.
// The stream fails when a component does not parse.
std::istream& operator>>(std::istream& in, TVector3<float>& value);

}  // namespace Orka::Math
