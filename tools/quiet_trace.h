// The debug output of the tools without the persistence trace: the scene
// and document writers report what they write ("RD ...") on the standard
// output, which a tool that writes files has no use for; diagnostics still
// go to the error stream.
#pragma once

#include <iostream>
#include <string>

#include "platform/services.h"

namespace Mosa::Tools {

class DebugWithoutTrace : public Orka::Platform::DebugOutput {
 public:
  void Debug(const std::string& text) override { std::cerr << text; }
  void Print(const std::string&) override {}
};

}  // namespace Mosa::Tools
