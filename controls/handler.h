// CHandler: the toolkit's event handler interface. Controls report their
// events to the handlers registered with them, each under the integer id
// given at registration; the application receives the routed keys through
// OnKeyDown and OnKeyUp. Every operation does nothing by default.
#pragma once

#include <string>

namespace Orka::App {

class CHandler {
 public:
  virtual void OnControlLeftDown(int /*id*/, float /*x*/, float /*y*/) {}
  virtual void OnControlLeftUp(int /*id*/, float /*x*/, float /*y*/) {}
  virtual void OnControlRightDown(int /*id*/, float /*x*/, float /*y*/) {}
  virtual void OnControlMouseMove(int /*id*/, float /*x*/, float /*y*/) {}
  virtual void OnControlSelect(int /*id*/, int /*index*/) {}
  virtual void OnControlNotify(int /*id*/, int /*value*/) {}
  // key is a virtual-key code.
  virtual void OnKeyDown(int /*key*/) {}
  virtual void OnKeyUp(int /*key*/) {}
  // Each handler gets its own copy of the text.
  virtual void OnControlText(int /*id*/, std::string /*text*/) {}
  // What value points to depends on the sending control.
  virtual void OnControlValue(int /*id*/, void* /*value*/) {}

 protected:
  // Handlers are never destroyed through this interface.
  CHandler() = default;
  CHandler(const CHandler&) = default;
  CHandler& operator=(const CHandler&) = default;
  ~CHandler() = default;
};

}  // namespace Orka::App
