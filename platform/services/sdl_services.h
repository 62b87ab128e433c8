// What the SDL framework tells the system services: the window whose title
// the title service sets, and when SDL's cursors must go (before the video
// subsystem quits). Only the framework calls these.
#pragma once

struct SDL_Window;

namespace Orka::Platform {

// The window the title service renames; null when there is none.
void SetSdlServicesWindow(SDL_Window* window);
// Frees the system cursors the cursor service made.
void ReleaseSdlCursors();

}  // namespace Orka::Platform
