// The settle handshake for programs driven through the window system (the
// end-to-end tests drive the editor with xdotool): a client sets the
// property _MOSA_SETTLE of the program's X window to a number; the program
// hears the change among its input events, in the order the X server made
// them, and answers by setting _MOSA_SETTLED to the same number once the
// second frame drawn after it is on the screen. The answer goes out on the
// connection the frames are shown on, after them, so a screenshot taken
// once the answer is seen shows everything the input sent before the
// request did, however slowly the program ran.
//
// Only with MOSA_SETTLE_PROBE set in the environment and SDL's X11 video
// driver; otherwise Create gives null and nothing changes.
#pragma once

#include <SDL.h>

#include <memory>

namespace Orka::Platform {

class SettleProbe {
 public:
  static std::unique_ptr<SettleProbe> Create(SDL_Window* window);
  ~SettleProbe();
  SettleProbe(const SettleProbe&) = delete;
  SettleProbe& operator=(const SettleProbe&) = delete;

  // Every event the main loop handles: a request is noted.
  void OnEvent(const SDL_Event& event);
  // After each frame's swap: a request noted two frames ago is answered.
  void AfterSwap();

 private:
  struct State;
  explicit SettleProbe(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace Orka::Platform
