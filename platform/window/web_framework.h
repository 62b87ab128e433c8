// WebFramework: the framework of the web player, on the page's canvas.
//
// The WebGL2 context of the page's canvas (id "canvas") holds the device,
// a GLDevice drawing into the canvas's own framebuffer. The canvas fills
// the window; its back buffer follows its size in device pixels, and a
// change of size is a device loss and reset, as a window resized on the
// desktop. Each frame returns to the browser: the loop is the browser's
// animation frame (emscripten_set_main_loop), which calls frame move and
// frame render once per displayed frame; the browser presents.
//
// Keys reach the program as virtual-key codes (the DOM's keyCode, which
// has the same values for the keys the program names), the pointer in
// back-buffer pixels. Escape closes the player as on the desktop: the loop
// stops and the page says so.
//
// At a fixed step (SetFixedStep) the clock moves by 1/fps s per shown
// frame instead of with the page's clock, and the music plays silently on
// a null output stepped with it, as the desktop's offline rendering does:
// a given start, rate and frame count then show the very picture that
// --render writes for them. After the last frame the picture stays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/framework.h"
#include "platform/window/frame_stats.h"
#include "platform/window/web_page.h"

namespace Orka::Platform {

class AudioMixer;
class GLDevice;
class NullAudioOutput;

class WebFramework final : public Framework {
 public:
  WebFramework();
  ~WebFramework() override;
  WebFramework(const WebFramework&) = delete;
  WebFramework& operator=(const WebFramework&) = delete;

  // What the page's status reports beside the frame count: the demo time
  // and the music position (negative for none), asked after every frame.
  void SetStatusSource(std::function<double()> demoTime, std::function<double()> musicTime);
  // Before the loop starts: frames frames (0: no end) at fps per second.
  void SetFixedStep(uint32_t fps, uint64_t frames);

  void SetCallbacks(const FrameworkCallbacks& callbacks) override { callbacks_ = callbacks; }
  void SetCursorSettings(bool, bool) override {}
  Result Init(bool parseCommandLine, bool handleDefaultHotkeys, bool showMsgBoxOnError) override;
  Result CreateWindow(const std::string& title) override;
  Result CreateDevice(uint32_t adapter, bool windowed, uint32_t width, uint32_t height) override;
  // Starts the browser's frame loop and never returns to the caller.
  Result MainLoop() override;
  int GetExitCode() const override { return 0; }
  void Shutdown() override;

  Device* GetDevice() override;
  std::string GetFrameStats() const override { return frameStats_; }
  bool IsWindowed() const override { return true; }
  void Close() override;
  void OmitFrame() override { omitted_ = true; }

  // Ends the loop after this frame and puts text on the page (the demo is
  // over, or was closed).
  void End(const std::string& text);

  // Called by the browser's event handlers and loop.
  void Frame();
  bool OnKey(bool down, int32_t key, bool altDown);
  void OnPointer(WindowMessage::Kind kind, double cssX, double cssY);

 private:
  bool ReportReset();
  void ReportLost();
  void FollowCanvasSize();
  void CanvasPixelSize(uint32_t* width, uint32_t* height) const;
  void Publish();

  FrameworkCallbacks callbacks_;
  std::unique_ptr<GLDevice> device_;
  intptr_t context_ = 0;
  bool hotkeys_ = true;
  bool deviceReset_ = false;
  bool closing_ = false, ended_ = false;
  bool omitted_ = false;
  double loopStart_ = 0.0, previous_ = 0.0;
  uint64_t frame_ = 0;   // loop iterations
  uint64_t drawn_ = 0;   // frames that showed the demo (not the load frame)
  std::string frameStats_;
  FrameRateCounter frameRate_;
  std::function<double()> demoTime_, musicTime_;

  // The fixed step: the timer shows frame stepped_ of fps per second.
  class StepTimer;
  uint32_t fps_ = 0;
  uint64_t frameLimit_ = 0, stepped_ = 0;
  std::unique_ptr<StepTimer> stepTimer_;
  std::unique_ptr<AudioMixer> stepAudio_;
  NullAudioOutput* stepOutput_ = nullptr;  // owned by stepAudio_
};

}  // namespace Orka::Platform
