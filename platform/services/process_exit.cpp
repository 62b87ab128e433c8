// The default way the program ends itself: finish what must be finished,
// then exit without running destructors of objects that may still hold the
// window, the GL context or audio threads.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/services.h"

namespace Orka::Platform {

namespace {

std::vector<bool (*)()>& ExitHooks() {
  static std::vector<bool (*)()> hooks;
  return hooks;
}

class DefaultProcessExit : public ProcessExit {
 public:
  void Exit(int code) override {
    auto& hooks = ExitHooks();
    // Work that could not be finished (frames or sound not written) is a
    // failure of the run, whatever the program meant to report.
    bool finished = true;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) finished = (*it)() && finished;
    if (!finished && code == 0) code = 1;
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
void AddExitHook(bool (*hook)()) { ExitHooks().push_back(hook); }

}  // namespace Orka::Platform
