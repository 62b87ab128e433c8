// SdlFramework: the framework on SDL2 and OpenGL.
//
// Live, it owns an SDL window (windowed and resizable, or full screen) with
// an OpenGL 3.3 core context and a GLDevice drawing into the window's back
// buffer. Offscreen, it starts no SDL video at all: the GLDevice renders
// into a framebuffer object on a headless EGL context. Offline rendering
// (a render folder) is offscreen at a fixed step: frame k has framework
// time k / fps, the process-wide timer service reads floor(k * 1000 / fps)
// ms during frame k, and every frame is written as FOLDER/frame_00000.png,
// frame_00001.png, ...; the music is played on a null output stepped with
// the frames and recorded as FOLDER/audio.wav (see OfflineRender). A frame
// the program omits (OmitFrame) is not part of that count. A capture file
// takes the same frames and sound as one MP4 file instead.
//
// The callbacks run in the order framework.h states. Every SDL event is
// converted into window messages; each goes to the message callback, then
// (keys) to the keyboard callback, then to the framework's own hot keys
// (Escape closes the window, Alt+Enter toggles full screen), unless the
// message callback claims it. Errors are reported in a message box (when
// Init asked for them) or on the debug output, and make the exit code 1.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework.h"
#include "platform/output/offline_render.h"
#include "platform/output/png_sequence.h"
#include "platform/window/frame_stats.h"
#include "platform/window_message.h"

struct SDL_Window;
union SDL_Event;

namespace Orka::Platform {

class GLDevice;
class HeadlessContext;
class SettleProbe;

// What the command line asked of the framework; used when Init is told to
// parse the command line.
struct SdlFrameworkOptions {
  bool forceWindowed = false;
  uint32_t width = 0, height = 0;  // 0 x 0: the size the program suggests
  bool offscreen = false;          // no window: headless EGL
  std::string renderDir;           // offline rendering into this folder
  std::string captureFile;         // offline rendering into this MP4 file
  uint32_t fps = 0;                // offline frame rate (needed with either)
  uint32_t frames = 0;             // end after this many frames; 0: run until closed
  bool showProgress = true;        // offline: the progress line on standard error
};

// The window messages an SDL event stands for, in delivery order: mouse
// motion and left/right buttons with their pixel position, key presses and
// releases as virtual-key codes (a key press of Backspace, Return or Tab
// followed by its character), and one character per code point of text
// input. pixelScale converts window coordinates into back-buffer pixels.
std::vector<WindowMessage> WindowMessagesFromEvent(const SDL_Event& event,
                                                   float pixelScaleX = 1.0f,
                                                   float pixelScaleY = 1.0f);

class SdlFramework final : public Framework {
 public:
  explicit SdlFramework(SdlFrameworkOptions options = {});
  ~SdlFramework() override;
  SdlFramework(const SdlFramework&) = delete;
  SdlFramework& operator=(const SdlFramework&) = delete;

  void SetCallbacks(const FrameworkCallbacks& callbacks) override;
  void SetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen) override;
  Result Init(bool parseCommandLine, bool handleDefaultHotkeys, bool showMsgBoxOnError) override;
  Result CreateWindow(const std::string& title) override;
  Result CreateDevice(uint32_t adapter, bool windowed, uint32_t width, uint32_t height) override;
  Result MainLoop() override;
  int GetExitCode() const override { return exitCode_; }
  void Shutdown() override;

  Device* GetDevice() override;
  std::string GetFrameStats() const override { return frameStats_; }
  bool IsWindowed() const override { return windowed_; }
  void Close() override { closing_ = true; }
  void OmitFrame() override;
  void SetPlayLength(double seconds) override;

  // The SDL window; null offscreen or before CreateWindow.
  SDL_Window* Window() const { return window_; }
  bool IsHeadless() const { return headless_; }
  // Frames rendered by the main loop so far.
  uint64_t FrameCount() const { return frame_; }

 private:
  // Init with the defaults unless it ran (or failed) already.
  bool EnsureInit();
  void ReportError(const std::string& text);
  Result Fail(const std::string& text);
  Result CreateWindowedDevice(bool vsync);
  Result CreateHeadlessDevice(uint32_t width, uint32_t height);
  void HandleEvent(const SDL_Event& event);
  void Dispatch(const WindowMessage& message, bool altDown);
  // Whether the program lets a close the user asked for happen.
  bool CloseAllowed();
  void ResizeBackBuffer(uint32_t width, uint32_t height);
  void ToggleFullScreen();
  bool ApplyFullScreen(bool fullScreen);
  void ApplyCursor();
  void UpdateFrameStats(double time);
  // Writes what an offline render still holds; false (reported) on a loss.
  bool FinishOffline();
  // The device events around a change of the back buffer: the loss (only
  // when a reset came last), then the reset, false when the program refused
  // it (reported as an error).
  void ReportLost();
  bool ReportReset();
  void ReportLostAndDestroyed();
  SurfaceDesc BackBuffer() const;

  SdlFrameworkOptions requested_;  // as given at construction
  SdlFrameworkOptions options_;    // in force after Init
  FrameworkCallbacks callbacks_;
  bool initialised_ = false;
  bool initFailed_ = false;  // Init reported an error; set-up stops there
  bool hotkeys_ = true;
  bool msgBoxOnError_ = true;
  bool showCursorWhenFullScreen_ = true;
  bool clipCursorWhenFullScreen_ = true;
  int exitCode_ = 0;

  bool sdlVideo_ = false;   // SDL's video subsystem started by us
  bool sdlEvents_ = false;  // SDL's event subsystem started by us
  bool headless_ = false;
  std::string title_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<SettleProbe> settleProbe_;  // with MOSA_SETTLE_PROBE only
  void* glContext_ = nullptr;  // SDL_GLContext
  std::unique_ptr<HeadlessContext> headlessContext_;
  std::unique_ptr<GLDevice> device_;
  bool windowed_ = true;
  uint32_t suggestedWidth_ = 1024, suggestedHeight_ = 768;  // full-screen mode
  uint32_t windowedWidth_ = 1024, windowedHeight_ = 768;    // last window size
  bool deviceCreated_ = false;  // the created callback ran
  bool deviceReset_ = false;    // reset ran more recently than lost
  bool cursorShown_ = true;     // what the device asked for last

  std::unique_ptr<OfflineRender> offline_;  // clock, frames and sound of a render

  bool closing_ = false;
  uint64_t frame_ = 0;
  std::chrono::steady_clock::time_point loopStart_;
  FrameRateCounter frameRate_;
  std::string frameStats_;
};

}  // namespace Orka::Platform
