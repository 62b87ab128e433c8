// The default way the program ends itself: finish what must be finished,
// then exit without running destructors of objects that may still hold the
// window, the GL context or audio threads.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/services.h"

namespace Orka::Platform {

namespace {

std::vector<void (*)()>& ExitHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

class DefaultProcessExit : public ProcessExit {
 public:
  void Exit(int code) override {
    auto& hooks = ExitHooks();
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
  }
};

DefaultProcessExit g_defaultExit;
ProcessExit* g_exit = nullptr;

}  // namespace

ProcessExit& GetProcessExit() { return g_exit ? *g_exit : g_defaultExit; }
void SetProcessExit(ProcessExit* exit) { g_exit = exit; }
void AddExitHook(void (*hook)()) { ExitHooks().push_back(hook); }

}  // namespace Orka::Platform
