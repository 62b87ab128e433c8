// The process-wide slots of the system services: each holds the object a
// Set...() call installed, or the system's own (services_desktop.cpp,
// services_web.cpp).
#include "platform/services.h"

#include "platform/services/system_services.h"

namespace Orka::Platform {

namespace {

template <typename Service, Service& (*Fallback)()>
class Slot {
 public:
  Service& Get() { return current_ ? *current_ : Fallback(); }
  void Set(Service* service) { current_ = service; }

 private:
  Service* current_ = nullptr;
};

Slot<Timer, SystemTimer> g_timer;
Slot<MessageBoxes, SystemMessageBoxesService> g_messageBoxes;
Slot<DebugOutput, SystemDebugOutput> g_debugOutput;
Slot<Cursors, SystemCursors> g_cursors;
Slot<WindowTitle, SystemWindowTitle> g_windowTitle;
Slot<ScreenInfo, SystemScreenInfo> g_screenInfo;
Slot<ProcessLauncher, SystemProcessLauncher> g_processLauncher;

}  // namespace

Timer& GetTimer() { return g_timer.Get(); }
void SetTimer(Timer* timer) { g_timer.Set(timer); }
MessageBoxes& GetMessageBoxes() { return g_messageBoxes.Get(); }
void SetMessageBoxes(MessageBoxes* boxes) { g_messageBoxes.Set(boxes); }
DebugOutput& GetDebugOutput() { return g_debugOutput.Get(); }
void SetDebugOutput(DebugOutput* output) { g_debugOutput.Set(output); }
Cursors& GetCursors() { return g_cursors.Get(); }
void SetCursors(Cursors* cursors) { g_cursors.Set(cursors); }
WindowTitle& GetWindowTitle() { return g_windowTitle.Get(); }
void SetWindowTitle(WindowTitle* title) { g_windowTitle.Set(title); }
ScreenInfo& GetScreenInfo() { return g_screenInfo.Get(); }
void SetScreenInfo(ScreenInfo* info) { g_screenInfo.Set(info); }
ProcessLauncher& GetProcessLauncher() { return g_processLauncher.Get(); }
void SetProcessLauncher(ProcessLauncher* launcher) { g_processLauncher.Set(launcher); }

}  // namespace Orka::Platform
