// Text conversions of parameter values and the generic path's diagnostics.
#include "patterns/ascii_conversor.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/services.h"

namespace Orka::Patterns {

std::string ReadableTypeName(const std::type_info& type) {
  int status = 0;
  // Given a null buffer, __cxa_demangle allocates the name with malloc, so its owner must release
  // it with free, not delete.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  // The raw name stands in when demangling fails, so a diagnostic line still identifies the type.
  if (status != 0 || !demangled) return type.name();
  return demangled.get();
}

void ReportGenericConversion(bool toText, const std::type_info& type) {
  std::string line = toText ? "NO 2ASCII CONVERSION IN CASCIIConversor<"
                            : "NO 2DATA CONVERSION IN CASCIIConversor<";
  line += ReadableTypeName(type);
  line += ">\n";
  Platform::DiagnosticString(line);
}

std::string CASCIIConversor<float>::ToAscii(const float& value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << value;
  return text.str();
}

float CASCIIConversor<float>::ToData(const std::string& text) {
  std::istringstream input(text);
  input.imbue(std::locale::classic());
  float value = 0.0f;
  input >> value;
  // An out-of-range number also fails: for "1e99" the extraction stores the largest float, and
  // this line turns that into 0.
  if (input.fail()) return 0.0f;
  return value;
}

std::string CASCIIConversor<bool>::ToAscii(const bool& value) { return value ? "1" : "0"; }

bool CASCIIConversor<bool>::ToData(const std::string& text) {
  std::istringstream input(text);
  input.imbue(std::locale::classic());
  int value = 0;
  input >> value;
  // "1" and "1abc" give true; "2", "true" and an empty text give false.
  return !input.fail() && value == 1;
}

}  // namespace Orka::Patterns

namespace Orka::Math {

std::ostream& operator<<(std::ostream& out, const TVector3<float>& value) {
  return out << '[' << value.x << ',' << value.y << ',' << value.z << ']';
}

// Skipped characters are not checked, so "(1;2;3)" reads like "[1,2,3]". The stream needs a locale
// whose decimal separator is not a comma, or "1,2" could be taken as one number. For "[1,2,3" the
// last extraction reaches the end, and one more ignore would fail a complete vector.
std::istream& operator>>(std::istream& in, TVector3<float>& value) {
  in.ignore(1);
  in >> value.x;
  in.ignore(1);
  in >> value.y;
  in.ignore(1);
  in >> value.z;
  // The closing character may be missing at the end of the text.
  if (!in.eof()) in.ignore(1);
  return in;
}

}  // namespace Orka::Math
