// The process-wide framework pointer.
#include "platform/framework.h"

namespace Orka::Platform {

namespace {
Framework* g_framework = nullptr;
}

Framework* GetFramework() { return g_framework; }
void SetFramework(Framework* framework) { g_framework = framework; }

}  // namespace Orka::Platform
