// The system's own services, which the slots of services.cpp fall back
// to: one set per build, the desktop's (services_desktop.cpp: SDL, POSIX)
// or the web player's (services_web.cpp: the page). Each is built on
// first use.
#pragma once

#include "platform/services.h"

namespace Orka::Platform {

Timer& SystemTimer();
MessageBoxes& SystemMessageBoxesService();
DebugOutput& SystemDebugOutput();
Cursors& SystemCursors();
WindowTitle& SystemWindowTitle();
ScreenInfo& SystemScreenInfo();
ProcessLauncher& SystemProcessLauncher();

}  // namespace Orka::Platform
