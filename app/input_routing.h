// Input routing: the window-message glue. Pointer positions are converted
// to picture-normalised coordinates; pointer events go to every control of
// the control list, in creation order, that takes them, then to the
// application; keys go to the focused control, then to the application;
// characters go to the focused control only; the wheel goes to every
// control under the pointer, like a button event, and not to the
// application.
//
// A control takes a pointer event when it is visible and the point lies in
// its rectangle, or when it is visible and has captured the mouse. This
// holds for the right-button release too: hidden controls take no pointer
// event of any kind.
//
// Handlers may create and release controls during a walk: a control released
// during a walk is not reached afterwards, and a control created during a
// walk is first reached by the next event.
//
// The application decides who hears input at all: when its controls take
// no input (the player), only the application hears it; while it has a
// modal control (a message box), only that control and its descendants
// do, and the application hears nothing. The pointer position is stored in
// every case.
#pragma once

#include <cstdint>

#include "engine/zef.h"
#include "platform/device.h"
#include "platform/window_message.h"

namespace Orka::App {

class CApplication;
class CControl;

struct CPicturePoint {
  float x = 0.0f, y = 0.0f;
  bool operator==(const CPicturePoint&) const = default;
};

// Converts a pixel position to picture-normalised coordinates. Windowed:
// relative to the picture rectangle; full screen: relative to the whole back
// buffer. Nothing is clamped. An empty picture or back buffer (no device
// yet) maps every position to 0.
CPicturePoint ToPicturePoint(int16_t x, int16_t y, bool windowed, const Zef::CRect& pictureRect,
                             const Platform::SurfaceDesc& backBuffer);

// The modifier keys held, as the key messages routed so far tell (a press
// of Shift, Ctrl or Alt, then its release). Drags read it to change what
// they do while a key is held.
struct CModifierKeys {
  bool shift = false, control = false, alt = false;
};
const CModifierKeys& HeldModifierKeys();
// Every modifier counts as released (a test's start; a message box that
// took the releases).
void ForgetModifierKeys();

// Whether control takes a pointer event at (x, y).
bool TakesPointer(const CControl& control, float x, float y);

// Routes one message to the controls and app; windowed selects the mouse
// conversion. Claims keys and characters while a modal control shows (it
// answers them: Escape in a box is the box's, not the program's), and
// nothing else: the framework's own handling follows.
bool RouteWindowMessage(CApplication& app, const Platform::WindowMessage& message, bool windowed);

// The glue registered with the framework: routes to the application object
// with the framework's windowed flag.
bool OnWindowMessage(const Platform::WindowMessage& message);

}  // namespace Orka::App
