// libFuzzer target of mosa-doc's JSON form: every input is taken as a
// document and as a text, and each must keep its properties
// (fuzz/document_text_properties.h); a broken one aborts with the reason.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/document_text_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (const auto& failure : {Mosa::FuzzProperties::DocumentComesBackFromItsText(input),
                              Mosa::FuzzProperties::TextReachesAFixedPoint(input)}) {
    if (failure) {
      std::fprintf(stderr, "document text: %s\n", failure->c_str());
      std::abort();
    }
  }
  return 0;
}
