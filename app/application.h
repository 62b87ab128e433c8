// CApplication: the application base. It is the toolkit handler that hears
// routed keys and the engine object at once, keeps the last mouse position
// in picture-normalised coordinates, and receives the frame, the device
// events and the pointer input from the frame glue through its virtual
// operations, which do nothing here. Exactly one exists; the glue reaches it
// through GetApplication().
#pragma once

#include <string>

#include "controls/handler.h"
#include "engine/zef.h"
#include "platform/window_message.h"

namespace Orka::App {

class CControl;

class CApplication : public CHandler, public Zef::CZef {
 public:
  // Registers the application pointer and hands the frame glue to the
  // engine's Run.
  CApplication();

  // The frame's drawing, between the glue's begin and end of scene.
  virtual int OnFrameRender(double time, const std::string& frameStats);
  // Called before the scene begins.
  virtual int OnPreRender(double time);
  virtual void OnCreateDevice() {}
  // Moves the focus by the toolkit's focus rule (see MoveFocus).
  virtual void SetFocus(CControl* control);
  virtual void OnLostDevice() {}
  virtual void OnResetDevice() {}
  // Pointer input after the controls have had it, in picture-normalised
  // coordinates.
  virtual void OnLeftButtonDown(float /*x*/, float /*y*/) {}
  virtual void OnLeftButtonUp(float /*x*/, float /*y*/) {}
  virtual void OnRightButtonDown(float /*x*/, float /*y*/) {}
  virtual void OnRightButtonUp(float /*x*/, float /*y*/) {}
  virtual void OnMouseMove(float /*x*/, float /*y*/) {}
  // Whether routed input reaches the controls at all; when not, only the
  // application hears it (and the framework's own keys still work).
  virtual bool ControlsTakeInput() const { return true; }
  // A control that takes all input while it shows (a message box): pointer
  // events reach only it and its descendants, keys and characters go to
  // the focused control when it is one of them and to the modal control
  // otherwise, and the application hears nothing. Null when there is none.
  virtual CControl* GetModalControl() { return nullptr; }
  // The user asks to close the program (Escape, the window's close
  // button); true lets it close. An application with something to lose
  // asks first and returns false.
  virtual bool OnCloseRequest() { return true; }
  // Shuts the framework down, which reports the device's loss and
  // destruction through the glue first. Declared last, after the
  // operations above.
  virtual ~CApplication();
  // A window message arrives, before anything hears it (the controls
  // included): the last of the operations, after the designed ones.
  virtual void BeforeRouting(const Platform::WindowMessage& /*message*/) {}

  // The position stored by the last mouse move; (0, 0) before the first.
  float GetMouseX() const { return mouseX_; }
  float GetMouseY() const { return mouseY_; }
  void SetMousePosition(float x, float y) {
    mouseX_ = x;
    mouseY_ = y;
  }

 private:
  float mouseX_ = 0.0f;
  float mouseY_ = 0.0f;
};

// The application object; null when none exists.
CApplication* GetApplication();

}  // namespace Orka::App
