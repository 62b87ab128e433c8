// The quiet debug output: the persistence trace left out.
#include "app/quiet_output.h"

namespace Orka::App {

bool CQuietOutput::IsTrace(const std::string& text) { return text.starts_with("RD "); }

void CQuietOutput::Print(const std::string& text) {
  if (!IsTrace(text)) next_.Print(text);
}

}  // namespace Orka::App
