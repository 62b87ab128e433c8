// The settle handshake over X window properties.
#include "platform/window/settle_probe.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace Orka::Platform {

namespace {

// Two frames: the first drawn after the request shows what the input
// before it changed, but what a frame prepares is drawn by the next (the
// editor's first frame loads the demo, its preview starts in the second).
constexpr int kFramesBeforeAnswer = 2;

}  // namespace

struct SettleProbe::State {
  Display* display = nullptr;
  ::Window window = 0;
  Atom request = None, answer = None;
  bool pending = false;
  long value = 0;
  int framesLeft = 0;
};

SettleProbe::SettleProbe(std::unique_ptr<State> state) : state_(std::move(state)) {}

SettleProbe::~SettleProbe() = default;

std::unique_ptr<SettleProbe> SettleProbe::Create(SDL_Window* window) {
  if (!window || !std::getenv("MOSA_SETTLE_PROBE")) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto state = std::make_unique<State>();
  state->display = info.info.x11.display;
  state->window = info.info.x11.window;
  state->request = XInternAtom(state->display, "_MOSA_SETTLE", False);
  state->answer = XInternAtom(state->display, "_MOSA_SETTLED", False);
  // SDL's windows take property changes already; the X events reach the
  // main loop as SDL_SYSWMEVENT from now on.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return std::unique_ptr<SettleProbe>(new SettleProbe(std::move(state)));
}

void SettleProbe::OnEvent(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != PropertyNotify || x.xproperty.window != state_->window ||
      x.xproperty.atom != state_->request || x.xproperty.state != PropertyNewValue)
    return;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(state_->display, state_->window, state_->request, 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
    return;
  if (type == XA_CARDINAL && format == 32 && count == 1) {
    state_->value = *reinterpret_cast<long*>(data);
    state_->pending = true;
    state_->framesLeft = kFramesBeforeAnswer;
  }
  if (data) XFree(data);
}

void SettleProbe::AfterSwap() {
  if (!state_->pending || --state_->framesLeft > 0) return;
  state_->pending = false;
  XChangeProperty(state_->display, state_->window, state_->answer, XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&state_->value), 1);
  XFlush(state_->display);
}

}  // namespace Orka::Platform
