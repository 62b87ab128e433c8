// The window-message glue: mouse conversion and routing over the control
// list.
#include "app/input_routing.h"

#include "app/application.h"
#include "controls/control.h"
#include "platform/framework.h"

namespace Orka::App {

namespace {

using Kind = Platform::WindowMessage::Kind;

// Converts the mouse position and hands each window message to the controls and the application.
// OnWindowMessage() finds the application and the windowed flag, and RouteWindowMessage() first
// settles the audience, then dispatches by kind. Pointer events walk the control list through
// WalkPointer, while keys and characters go to the one control KeyTarget() names. Mouse moves
// store their position in the application, and button events read it back from there.
float Normalise(float value, float origin, float extent) {
  return extent != 0.0f ? (value - origin) / extent : 0.0f;
}

// Whether control is within (or is) root.
bool IsWithin(const CControl* control, const CControl* root) {
  // Climbs the parent chain from the control itself, so a control is within itself and a null
  // control is within nothing.
  for (; control; control = control->parent) {
    if (control == root) return true;
  }
  return false;
}

// Who hears one routed message: the controls at all, and the modal
// control they are limited to.
struct CAudience {
  bool controls = true;
  CControl* modal = nullptr;

  bool Reaches(const CControl* control) const {
    // A null modal sets no limit. With a modal set, a button inside the message box passes and a
    // control behind it does not.
    return controls && (!modal || IsWithin(control, modal));
  }
  bool Application() const { return modal == nullptr; }
  // The control keys and characters go to.
  CControl* KeyTarget() const {
    if (!controls) return nullptr;
    CControl* focused = GetFocusedControl();
    if (!modal) return focused;
    // If the focus is still on a text box behind a message box, the keys go to the message box and
    // not to the text box.
    return focused && IsWithin(focused, modal) ? focused : modal;
  }
};

CAudience AudienceOf(CApplication& app) {
  CAudience audience;
  audience.controls = app.ControlsTakeInput();
  // Asked only while the controls take input. Otherwise modal stays null and Application() is
  // true, so the application goes on hearing input when the controls hear none.
  if (audience.controls) audience.modal = app.GetModalControl();
  return audience;
}

// Calls deliver(control) for every control that hears a pointer event at
// (x, y) when the walk reaches it.
template <class Deliver>
void WalkPointer(const CAudience& audience, float x, float y, Deliver&& deliver) {
  if (!audience.controls) return;
  GetControlList().ForEach([&](CControl* control) {
    // Tested as the walk reaches each control, not beforehand: one that an earlier handler has
    // hidden, or given the capture, is judged by its new state.
    if (audience.Reaches(control) && TakesPointer(*control, x, y)) deliver(control);
  });
}

// A button event that every control taking it hears, then the application.
void RouteButton(CApplication& app, const CAudience& audience, float x, float y,
                 void (CControl::*toControl)(float, float),
                 void (CApplication::*toApplication)(float, float)) {
  WalkPointer(audience, x, y, [&](CControl* control) { (control->*toControl)(x, y); });
  if (audience.Application()) (app.*toApplication)(x, y);
}

CModifierKeys& ModifierKeys() {
  static CModifierKeys held;
  return held;
}

// Notes a press or release of a modifier key.
void TrackModifier(int32_t key, bool down) {
  CModifierKeys& held = ModifierKeys();
  if (key == Platform::VK::kShift) held.shift = down;
  if (key == Platform::VK::kControl) held.control = down;
  if (key == Platform::VK::kMenu) held.alt = down;
}

}  // namespace

const CModifierKeys& HeldModifierKeys() { return ModifierKeys(); }

void ForgetModifierKeys() { ModifierKeys() = CModifierKeys{}; }

CPicturePoint ToPicturePoint(int16_t x, int16_t y, bool windowed, const Zef::CRect& pictureRect,
                             const Platform::SurfaceDesc& backBuffer) {
  // The pixel values are signed, so a position left of or above the origin stays negative and
  // gives a negative result.
  const float px = x, py = y;
  if (windowed) {
    // With a picture from left 100 to right 500, pixel 300 gives (300 - 100) / 400 = 0.5 and pixel
    // 50 gives -0.125.
    return CPicturePoint{
        Normalise(px, pictureRect.left, pictureRect.right - pictureRect.left),
        Normalise(py, pictureRect.top, pictureRect.bottom - pictureRect.top)};
  }
  return CPicturePoint{Normalise(px, 0.0f, static_cast<float>(backBuffer.width)),
                       Normalise(py, 0.0f, static_cast<float>(backBuffer.height))};
}

bool TakesPointer(const CControl& control, float x, float y) {
  // Capture replaces only the rectangle test, so a drag goes on outside the control; it does not
  // replace visibility.
  return control.visible && (control.captured || control.Contains(x, y));
}

bool RouteWindowMessage(CApplication& app, const Platform::WindowMessage& message,
                        bool windowed) {
  app.BeforeRouting(message);
  const CAudience audience = AudienceOf(app);
  // Button events use the position of the last mouse move.
  const float x = app.GetMouseX(), y = app.GetMouseY();
  switch (message.kind) {
    case Kind::kMouseMove: {
      const CPicturePoint point = ToPicturePoint(message.x, message.y, windowed,
                                                 app.GetPictureRect(), app.GetBackBufferDesc());
      app.SetMousePosition(point.x, point.y);
      WalkPointer(audience, point.x, point.y,
                  [&](CControl* control) { control->OnMouseMove(point.x, point.y); });
      if (audience.Application()) app.OnMouseMove(point.x, point.y);
      break;
    }
    case Kind::kLeftButtonDown:
      WalkPointer(audience, x, y, [&](CControl* control) {
        if (!control->captured) AssignFocusedControl(control);
        control->OnLeftButtonDown(x, y);
      });
      if (audience.Application()) app.OnLeftButtonDown(x, y);
      break;
    case Kind::kLeftButtonUp:
      RouteButton(app, audience, x, y, &CControl::OnLeftButtonUp, &CApplication::OnLeftButtonUp);
      break;
    case Kind::kRightButtonDown:
      RouteButton(app, audience, x, y, &CControl::OnRightButtonDown,
                  &CApplication::OnRightButtonDown);
      break;
    case Kind::kRightButtonUp:
      RouteButton(app, audience, x, y, &CControl::OnRightButtonUp,
                  &CApplication::OnRightButtonUp);
      break;
    case Kind::kMouseWheel:
      WalkPointer(audience, x, y,
                  [&](CControl* control) { control->OnMouseWheel(x, y, message.key); });
      break;
    case Kind::kKeyDown:
      TrackModifier(message.key, true);
      if (CControl* target = audience.KeyTarget()) target->OnKeyDown(message.key);
      if (audience.Application()) app.OnKeyDown(message.key);
      break;
    case Kind::kKeyUp:
      TrackModifier(message.key, false);
      if (CControl* target = audience.KeyTarget()) target->OnKeyUp(message.key);
      if (audience.Application()) app.OnKeyUp(message.key);
      break;
    case Kind::kChar:
      if (CControl* target = audience.KeyTarget()) target->OnChar(message.key);
      break;
  }
  const bool isKey = message.kind == Kind::kKeyDown || message.kind == Kind::kKeyUp ||
                     message.kind == Kind::kChar;
  return isKey && audience.modal != nullptr;
}

bool OnWindowMessage(const Platform::WindowMessage& message) {
  CApplication* app = GetApplication();
  if (!app) return false;
  Platform::Framework* framework = Platform::GetFramework();
  // Without a framework, positions are taken relative to the picture rectangle, as in a window.
  const bool windowed = framework ? framework->IsWindowed() : true;
  return RouteWindowMessage(*app, message, windowed);
}

}  // namespace Orka::App
