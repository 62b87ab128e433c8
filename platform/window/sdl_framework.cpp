// The SDL2 framework: window, GL context, device, event loop and offline
// rendering.
//
// [SECTION] helpers (messages from events, frame statistics, fixed step)
// [SECTION] set-up (Init, CreateWindow, CreateDevice)
// [SECTION] main loop
// [SECTION] events, resizing, full screen
// [SECTION] shutdown
#include "platform/window/sdl_framework.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/gl/egl_context.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_font.h"
#include "platform/services/sdl_services.h"
#include "platform/services.h"
#include "platform/startup_trace.h"
#include "platform/window/settle_probe.h"
#include "platform/window/virtual_keys.h"

namespace Orka::Platform {

// ---------------------------------------------------------------------------
// [SECTION] helpers
// ---------------------------------------------------------------------------

namespace {

// Rounds to the nearest pixel and clamps to 16 bits: 101 at a scale of 1.5 becomes 152, and 40000
// at 1.0 becomes 32767 instead of wrapping round to a negative value.
int16_t ToPixel(int32_t coordinate, float scale) {
  const long scaled = std::lround(static_cast<double>(coordinate) * scale);
  return static_cast<int16_t>(std::clamp<long>(scaled, INT16_MIN, INT16_MAX));
}

WindowMessage PointerMessage(WindowMessage::Kind kind, int32_t x, int32_t y, float sx, float sy) {
  WindowMessage message;
  message.kind = kind;
  message.x = ToPixel(x, sx);
  message.y = ToPixel(y, sy);
  return message;
}

WindowMessage KeyMessage(WindowMessage::Kind kind, int32_t key) {
  WindowMessage message;
  message.kind = kind;
  message.key = key;
  return message;
}

// One sixtieth of a second, rounded to whole microseconds.
constexpr auto kHeadlessFrame = std::chrono::microseconds(16667);  // live offscreen pacing

}  // namespace

std::vector<WindowMessage> WindowMessagesFromEvent(const SDL_Event& event, float pixelScaleX,
                                                   float pixelScaleY) {
  using Kind = WindowMessage::Kind;
  std::vector<WindowMessage> messages;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      messages.push_back(
          PointerMessage(Kind::kMouseMove, event.motion.x, event.motion.y, pixelScaleX, pixelScaleY));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT)
        messages.push_back(PointerMessage(down ? Kind::kLeftButtonDown : Kind::kLeftButtonUp,
                                          event.button.x, event.button.y, pixelScaleX, pixelScaleY));
      else if (event.button.button == SDL_BUTTON_RIGHT)
        messages.push_back(PointerMessage(down ? Kind::kRightButtonDown : Kind::kRightButtonUp,
                                          event.button.x, event.button.y, pixelScaleX, pixelScaleY));
      break;
    }
    case SDL_KEYDOWN: {
      const SDL_Keysym& keysym = event.key.keysym;
      if (const int32_t key = VirtualKeyFromSdl(keysym.sym, keysym.scancode))
        messages.push_back(KeyMessage(Kind::kKeyDown, key));
      // With Alt held the key is a system key (Alt+Enter) and types nothing.
      const int32_t character = CharacterFromKey(keysym.sym);
      if (character != 0 && (keysym.mod & KMOD_ALT) == 0)
        messages.push_back(KeyMessage(Kind::kChar, character));
      break;
    }
    case SDL_KEYUP:
      if (const int32_t key = VirtualKeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode))
        messages.push_back(KeyMessage(Kind::kKeyUp, key));
      break;
    case SDL_MOUSEWHEEL: {
      int32_t notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches != 0) messages.push_back(KeyMessage(Kind::kMouseWheel, notches));
      break;
    }
    case SDL_TEXTINPUT:
      for (const int32_t code : DecodeUtf8(event.text.text))
        messages.push_back(KeyMessage(Kind::kChar, code));
      break;
    default:
      break;
  }
  return messages;
}

// ---------------------------------------------------------------------------
// [SECTION] set-up
// ---------------------------------------------------------------------------

SdlFramework::SdlFramework(SdlFrameworkOptions options) : requested_(std::move(options)) {}

// Shutdown tests what is still there before each step, so an earlier call to it does no harm.
SdlFramework::~SdlFramework() { Shutdown(); }

void SdlFramework::SetCallbacks(const FrameworkCallbacks& callbacks) { callbacks_ = callbacks; }

void SdlFramework::SetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen) {
  showCursorWhenFullScreen_ = showCursorWhenFullScreen;
  clipCursorWhenFullScreen_ = clipCursorWhenFullScreen;
  // In a window the settings are only stored; ApplyFullScreen and ApplyCursor use them when full
  // screen is entered.
  if (window_ && !windowed_) {
    SDL_SetWindowGrab(window_, clipCursorWhenFullScreen_ ? SDL_TRUE : SDL_FALSE);
    ApplyCursor();
  }
}

void SdlFramework::ReportError(const std::string& text) {
  // An error also decides the result of MainLoop, which returns kFail once the exit code is not 0.
  exitCode_ = 1;
  if (msgBoxOnError_)
    GetMessageBoxes().Show(text, "error");
  else
    DebugString(text + "\n");
}

Result SdlFramework::Fail(const std::string& text) {
  ReportError(text);
  return kFail;
}

Result SdlFramework::Init(bool parseCommandLine, bool handleDefaultHotkeys,
                          bool showMsgBoxOnError) {
  if (initialised_) return kOk;
  initFailed_ = true;  // until the end is reached
  hotkeys_ = handleDefaultHotkeys;
  msgBoxOnError_ = showMsgBoxOnError;
  options_ = parseCommandLine ? requested_ : SdlFrameworkOptions{};

  const bool offline = !options_.renderDir.empty() || !options_.captureFile.empty();
  if (offline) {
    options_.offscreen = true;  // frames are read back, nothing is shown
    OfflineRenderSettings settings;
    settings.folder = options_.renderDir;
    settings.captureFile = options_.captureFile;
    settings.fps = options_.fps;
    settings.showProgress = options_.showProgress;
    offline_ = std::make_unique<OfflineRender>();
    std::string error;
    if (!offline_->Start(settings, &error)) {
      offline_.reset();
      return Fail(error);
    }
  }
  headless_ = options_.offscreen;

  if (!headless_) {
    // The window's close button arrives as a window event that the program
    // may answer; only a quit signal is a quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return Fail(std::string("Cannot start the video system: ") + SDL_GetError());
    sdlVideo_ = true;
  } else if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
    // Events only: quit requests (Ctrl+C) and events a test pushes.
    sdlEvents_ = true;
  }

  initFailed_ = false;
  initialised_ = true;
  TraceStartup("framework");
  return kOk;
}

// Lets a program skip Init: the first call that needs it runs it with the command line, hotkeys
// and message boxes on.
bool SdlFramework::EnsureInit() {
  return initialised_ || (!initFailed_ && Succeeded(Init(true, true, true)));
}

Result SdlFramework::CreateWindow(const std::string& title) {
  if (!EnsureInit()) return kFail;
  title_ = title;
  if (headless_ || window_) return kOk;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  // Hidden until the device gives it its size and mode.
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             static_cast<int>(windowedWidth_), static_cast<int>(windowedHeight_),
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!window_) return Fail(std::string("Cannot create the window: ") + SDL_GetError());
  SetSdlServicesWindow(window_);
  settleProbe_ = SettleProbe::Create(window_);
  SDL_StartTextInput();
  return kOk;
}

// The size and mode pass through three hands in turn: the arguments, then the options, which
// override them, then modifyDeviceSettings, which has the last word. Window, context and device
// are made from the result, and only then does the program hear of the device.
Result SdlFramework::CreateDevice(uint32_t adapter, bool windowed, uint32_t width,
                                  uint32_t height) {
  if (!EnsureInit()) return kFail;
  if (device_) return Fail("The device exists already");
  if (!headless_ && !window_ && !Succeeded(CreateWindow(title_))) return kFail;

  if (options_.forceWindowed) windowed = true;
  // Both must be given: a width of 1280 with a height of 0 leaves the arguments as they are.
  if (options_.width > 0 && options_.height > 0) {
    width = options_.width;
    height = options_.height;
  }
  if (headless_) windowed = true;  // no screen to fill

  DeviceSettings settings;
  settings.adapter = adapter;
  settings.windowed = windowed;
  settings.width = width;
  settings.height = height;
  settings.backBufferFormat = Format::kX8R8G8B8;
  // There is no display to wait for without a window; MainLoop paces live headless frames itself.
  settings.vsync = !headless_;
  const DeviceCaps caps;  // what the GL device offers
  // A callback that is not set counts as consent, here and for the settings below.
  if (callbacks_.isDeviceAcceptable &&
      !callbacks_.isDeviceAcceptable(caps, Format::kX8R8G8B8, settings.backBufferFormat,
                                     settings.windowed))
    return Fail("No acceptable graphics device was found");
  if (callbacks_.modifyDeviceSettings && !callbacks_.modifyDeviceSettings(&settings, caps))
    return Fail("The device settings were refused");
  // Tested after the callback, which may have changed the size.
  if (settings.width == 0 || settings.height == 0) return Fail("The back buffer has no size");

  windowed_ = settings.windowed;
  // The suggested size picks the full-screen mode and stays as it is, while the windowed size
  // follows the user's resizing.
  suggestedWidth_ = settings.width;
  suggestedHeight_ = settings.height;
  windowedWidth_ = settings.width;
  windowedHeight_ = settings.height;
  // The device's first font needs fontconfig ready: loaded meanwhile.
  PreloadFontConfiguration();
  const Result created = headless_ ? CreateHeadlessDevice(settings.width, settings.height)
                                   : CreateWindowedDevice(settings.vsync);
  if (!Succeeded(created)) return created;
  TraceStartup("GL device");

  // A copy of the device's state, which MainLoop compares after each frame to notice that the
  // program changed it.
  cursorShown_ = device_->IsCursorShown();
  ApplyCursor();
  // Shows 0.00 fps until the first interval has been measured.
  frameStats_ = FormatFrameStats(0.0, BackBuffer());

  // Marked before the callback, so that a refusal is followed by the
  // matching destruction.
  deviceCreated_ = true;
  const bool setUp =
      !callbacks_.deviceCreated || Succeeded(callbacks_.deviceCreated(device_.get(), BackBuffer()));
  if (!setUp) ReportError("The program could not set up the device");
  // If the set-up was refused, no reset is reported, and the clean-up then reports the destruction
  // without a loss. If the reset was refused, both follow.
  if (!setUp || !ReportReset()) {
    ReportLostAndDestroyed();
    // The window and context stay for Shutdown to free. Without a device, MainLoop refuses to run.
    device_.reset();
    return kFail;
  }
  TraceStartup("device created and reset");
  return kOk;
}

Result SdlFramework::CreateWindowedDevice(bool vsync) {
  // Size and mode are settled while the window is still hidden, so that it first appears in its
  // final form.
  SDL_SetWindowSize(window_, static_cast<int>(windowedWidth_), static_cast<int>(windowedHeight_));
  if (!windowed_ && !ApplyFullScreen(true)) windowed_ = true;  // stay in a window
  SDL_ShowWindow(window_);

  glContext_ = SDL_GL_CreateContext(window_);
  if (!glContext_)
    return Fail(std::string("Cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
  // The swap interval and the device's GL calls act on the current context, so this comes before
  // both.
  SDL_GL_MakeCurrent(window_, glContext_);
  TraceStartup("GL context");
  SDL_GL_SetSwapInterval(vsync ? 1 : 0);

  int width = 0, height = 0;
  // On high-density displays the drawable has more pixels than the window has units, and the back
  // buffer must match the pixels. The window's size serves only when SDL reports no drawable size.
  SDL_GL_GetDrawableSize(window_, &width, &height);
  if (width <= 0 || height <= 0) {
    width = static_cast<int>(windowedWidth_);
    height = static_cast<int>(windowedHeight_);
  }
  std::string error;
  device_ = GLDevice::Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                             GLDevice::Target::kDefaultFramebuffer, &error);
  if (!device_) return Fail("Cannot create the graphics device: " + error);
  return kOk;
}

Result SdlFramework::CreateHeadlessDevice(uint32_t width, uint32_t height) {
  std::string error;
  headlessContext_ = HeadlessContext::Create(&error);
  if (!headlessContext_) return Fail("Cannot create a headless OpenGL context: " + error);
  TraceStartup("GL context");
  // No window supplies a framebuffer here, so the device draws into one of its own. The context
  // has to exist first.
  device_ = GLDevice::Create(width, height, GLDevice::Target::kOwnFramebuffer, &error);
  if (!device_) return Fail("Cannot create the graphics device: " + error);
  return kOk;
}

Device* SdlFramework::GetDevice() { return device_.get(); }

SurfaceDesc SdlFramework::BackBuffer() const {
  return device_ ? device_->GetBackBufferDesc() : SurfaceDesc{};
}

// ---------------------------------------------------------------------------
// [SECTION] main loop
// ---------------------------------------------------------------------------

Result SdlFramework::MainLoop() {
  if (!device_) {
    if (exitCode_ == 0) exitCode_ = 1;
    return kFail;
  }
  const bool offline = offline_ != nullptr;
  const bool polling = sdlVideo_ || sdlEvents_;
  loopStart_ = std::chrono::steady_clock::now();
  double previous = 0.0;

  while (!closing_) {
    // A close (Escape, the window's close button) takes effect at once: the
    // events queued behind it are not handed to the program.
    SDL_Event event;
    while (polling && !closing_ && SDL_PollEvent(&event)) HandleEvent(event);
    if (closing_) break;

    if (window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) {
      SDL_Delay(10);  // nothing to show; keep handling events
      continue;
    }

    // Live time counts from the first frame, which is at 0 exactly.
    const auto now = std::chrono::steady_clock::now();
    if (frame_ == 0) loopStart_ = now;
    const double time = offline ? offline_->FrameTime()
                                : std::chrono::duration<double>(now - loopStart_).count();
    const float elapsed = frame_ == 0 ? 0.0f : static_cast<float>(time - previous);
    previous = time;
    if (offline) offline_->BeginFrame();

    if (callbacks_.frameMove) callbacks_.frameMove(time, elapsed);
    if (callbacks_.frameRender) callbacks_.frameRender(device_.get(), time, elapsed);
    if (offline && !offline_->EndFrame(device_.get())) {
      ReportError(offline_->Error());
      closing_ = true;
    }
    if (window_) SDL_GL_SwapWindow(window_);
    if (settleProbe_) settleProbe_->AfterSwap();

    ++frame_;
    if (frame_ == 1) TraceStartup("load frame");
    if (frame_ == 2) TraceFirstFrame();
    UpdateFrameStats(time);
    if (device_->IsCursorShown() != cursorShown_) {
      cursorShown_ = device_->IsCursorShown();
      ApplyCursor();
    }
    const uint64_t rendered = offline ? offline_->Frames() : frame_;
    if (options_.frames > 0 && rendered >= options_.frames) break;
    if (headless_ && !offline) std::this_thread::sleep_until(loopStart_ + frame_ * kHeadlessFrame);
  }
  FinishOffline();
  return exitCode_ == 0 ? kOk : kFail;
}

// Called at the end of the main loop and again by Shutdown. False means a new error, reported
// here; an error known before the call was reported by MainLoop and is not repeated.
bool SdlFramework::FinishOffline() {
  if (!offline_) return true;
  // The last frames are read back on the device's context.
  if (headlessContext_) headlessContext_->MakeCurrent();
  const bool failedBefore = !offline_->Error().empty();
  // Finish comes first in the test, so that it runs even after an earlier failure.
  if (offline_->Finish() || failedBefore) return true;
  ReportError(offline_->Error());
  return false;
}

void SdlFramework::OmitFrame() {
  // Does nothing in live mode, so a program may call it without knowing how it is being run. The
  // same holds for SetPlayLength.
  if (offline_) offline_->OmitFrame();
}

void SdlFramework::SetPlayLength(double seconds) {
  if (offline_) offline_->SetLength(seconds);
}

void SdlFramework::UpdateFrameStats(double time) {
  double framesPerSecond = 0.0;
  if (frameRate_.Count(time, &framesPerSecond))
    frameStats_ = FormatFrameStats(framesPerSecond, BackBuffer());
}

// ---------------------------------------------------------------------------
// [SECTION] events, resizing, full screen
// ---------------------------------------------------------------------------

void SdlFramework::HandleEvent(const SDL_Event& event) {
  if (settleProbe_) settleProbe_->OnEvent(event);
  if (event.type == SDL_QUIT) {
    closing_ = true;
    return;
  }
  if (event.type == SDL_WINDOWEVENT) {
    if (window_ && event.window.windowID != SDL_GetWindowID(window_)) return;
    if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
      if (CloseAllowed()) closing_ = true;
    } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window_) {
      int width = 0, height = 0;
      SDL_GL_GetDrawableSize(window_, &width, &height);
      if (width > 0 && height > 0) {
        if (windowed_) {
          windowedWidth_ = static_cast<uint32_t>(event.window.data1);
          windowedHeight_ = static_cast<uint32_t>(event.window.data2);
        }
        ResizeBackBuffer(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
      }
    }
    return;
  }

  float scaleX = 1.0f, scaleY = 1.0f;
  if (window_) {
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window_, &pixelWidth, &pixelHeight);
    if (windowWidth > 0 && windowHeight > 0 && pixelWidth > 0 && pixelHeight > 0) {
      scaleX = static_cast<float>(pixelWidth) / windowWidth;
      scaleY = static_cast<float>(pixelHeight) / windowHeight;
    }
  }
  const bool isKey = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
  const uint32_t modifiers = isKey ? event.key.keysym.mod : static_cast<uint32_t>(SDL_GetModState());
  const bool altDown = (modifiers & KMOD_ALT) != 0;
  for (const WindowMessage& message : WindowMessagesFromEvent(event, scaleX, scaleY))
    Dispatch(message, altDown);
}

void SdlFramework::Dispatch(const WindowMessage& message, bool altDown) {
  using Kind = WindowMessage::Kind;
  if (callbacks_.windowMessage && callbacks_.windowMessage(message)) return;
  const bool isKey = message.kind == Kind::kKeyDown || message.kind == Kind::kKeyUp;
  if (isKey && callbacks_.keyboard)
    callbacks_.keyboard(message.key, message.kind == Kind::kKeyDown, altDown);
  if (!hotkeys_ || message.kind != Kind::kKeyDown) return;
  if (message.key == VK::kEscape) {
    if (CloseAllowed()) closing_ = true;
  } else if (message.key == VK::kReturn && altDown) {
    ToggleFullScreen();
  }
}

bool SdlFramework::CloseAllowed() {
  return !callbacks_.closeRequested || callbacks_.closeRequested();
}

void SdlFramework::ResizeBackBuffer(uint32_t width, uint32_t height) {
  if (!device_) return;
  const SurfaceDesc current = BackBuffer();
  // Spares the program a needless loss and reset, for instance when the size event of a
  // full-screen switch arrives after ToggleFullScreen has already resized the device.
  if (current.width == width && current.height == height) return;
  // The program must let go of what depends on the old size before the resize and build it again
  // after it. When the resize fails, no reset follows and the main loop ends.
  ReportLost();
  if (!Succeeded(device_->Resize(width, height))) {
    ReportError("Cannot resize the back buffer to " + std::to_string(width) + "x" +
                std::to_string(height));
    closing_ = true;
    return;
  }
  if (!ReportReset()) closing_ = true;
}

// Changes the window only; windowed_ is left to the callers, which set it according to the result.
bool SdlFramework::ApplyFullScreen(bool fullScreen) {
  if (!window_) return false;
  if (fullScreen) {
    // The fallback is a borderless window over the desktop in its present mode, used when no
    // display mode fits the suggested size or the mode cannot be set.
    Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_DisplayMode wanted{};
    wanted.w = static_cast<int>(suggestedWidth_);
    wanted.h = static_cast<int>(suggestedHeight_);
    SDL_DisplayMode closest{};
    // SDL returns a negative index on failure; the first display is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetClosestDisplayMode(display, &wanted, &closest) &&
        SDL_SetWindowDisplayMode(window_, &closest) == 0)
      flags = SDL_WINDOW_FULLSCREEN;
    if (SDL_SetWindowFullscreen(window_, flags) != 0) return false;
    SDL_SetWindowGrab(window_, clipCursorWhenFullScreen_ ? SDL_TRUE : SDL_FALSE);
  } else {
    if (SDL_SetWindowFullscreen(window_, 0) != 0) return false;
    SDL_SetWindowGrab(window_, SDL_FALSE);
    // Returns to the last size the window had, as HandleEvent recorded it.
    SDL_SetWindowSize(window_, static_cast<int>(windowedWidth_), static_cast<int>(windowedHeight_));
  }
  return true;
}

void SdlFramework::ToggleFullScreen() {
  if (headless_ || !window_ || !device_) return;
  ReportLost();
  // windowed_ is true exactly when full screen is wanted next, so it serves as the argument. It
  // flips only if SDL made the change; otherwise the old mode goes on and the reset below still
  // balances the loss.
  if (ApplyFullScreen(windowed_)) windowed_ = !windowed_;
  // Must follow the flip, since the cursor's visibility depends on windowed_.
  ApplyCursor();
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  if (width > 0 && height > 0) device_->Resize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  if (!ReportReset()) closing_ = true;
}

void SdlFramework::ReportLost() {
  // Keeps losses and resets in pairs: a second loss without a reset in between is not passed on.
  if (!deviceReset_) return;
  deviceReset_ = false;
  if (callbacks_.deviceLost) callbacks_.deviceLost();
}

bool SdlFramework::ReportReset() {
  // Marked first: a refused reset is still followed by a loss.
  deviceReset_ = true;
  if (!callbacks_.deviceReset || Succeeded(callbacks_.deviceReset(device_.get(), BackBuffer())))
    return true;
  ReportError("The program could not reset the device");
  return false;
}

void SdlFramework::ApplyCursor() {
  if (!sdlVideo_) return;
  // The device's wish counts in a window; in full screen the cursor setting must agree as well.
  const bool show = cursorShown_ && (windowed_ || showCursorWhenFullScreen_);
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// ---------------------------------------------------------------------------
// [SECTION] shutdown
// ---------------------------------------------------------------------------

void SdlFramework::ReportLostAndDestroyed() {
  // The program is told of the loss before the destruction, the reverse of creation and reset.
  ReportLost();
  if (deviceCreated_) {
    // Cleared before the callback, so that each creation is followed by one destruction, however
    // often this is called.
    deviceCreated_ = false;
    if (callbacks_.deviceDestroyed) callbacks_.deviceDestroyed();
  }
}

void SdlFramework::Shutdown() {
  FinishOffline();
  ReportLostAndDestroyed();
  if (device_) {
    // The device frees its GL objects on its own context.
    if (glContext_) SDL_GL_MakeCurrent(window_, glContext_);
    if (headlessContext_) headlessContext_->MakeCurrent();
    device_.reset();
  }
  if (glContext_) {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(glContext_);
    glContext_ = nullptr;
  }
  headlessContext_.reset();
  if (window_) {
    settleProbe_.reset();
    SetSdlServicesWindow(nullptr);
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (sdlVideo_) {
    ReleaseSdlCursors();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideo_ = false;
  }
  if (sdlEvents_) {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    sdlEvents_ = false;
  }
  offline_.reset();
  initialised_ = false;
}

}  // namespace Orka::Platform
