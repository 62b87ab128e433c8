// ManualFramework: a Framework for tests that runs no loop of its own. It
// keeps the callbacks it is given, records the framework calls the
// application makes, creates a RecordingDevice when asked for a device
// (after the acceptance and settings callbacks), and lets the test drive the
// device events, frames and window messages by hand in the order the real
// framework uses.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework.h"
#include "platform/recording/recording_device.h"

namespace Orka::Testing {

class ManualFramework : public Platform::Framework {
 public:
  ManualFramework() = default;
  ~ManualFramework() override;

  // --- Framework --------------------------------------------------------
  void SetCallbacks(const Platform::FrameworkCallbacks& callbacks) override;
  void SetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen) override;
  Platform::Result Init(bool parseCommandLine, bool handleDefaultHotkeys,
                        bool showMsgBoxOnError) override;
  Platform::Result CreateWindow(const std::string& title) override;
  // Creates a RecordingDevice of the suggested size (or of backBufferWidth x
  // backBufferHeight when set), reports creation and the first reset.
  // Fails without a device when the acceptance callback refuses the caps.
  Platform::Result CreateDevice(uint32_t adapter, bool windowed, uint32_t width,
                                uint32_t height) override;
  // Calls onMainLoop (if set), then renders framesToRun frames.
  Platform::Result MainLoop() override;
  int GetExitCode() const override { return exitCode; }
  // Reports loss and destruction once, then drops the device.
  void Shutdown() override;
  Platform::Device* GetDevice() override { return device_.get(); }
  std::string GetFrameStats() const override { return frameStats; }
  bool IsWindowed() const override { return windowed_; }
  void Close() override { closed = true; }

  // --- Driving the callbacks --------------------------------------------
  // Frame move then frame render at the given time.
  void Frame(double time, float elapsed = 1.0f / 60.0f);
  // Loss, back-buffer resize, reset: what a window resize does.
  void Resize(uint32_t width, uint32_t height);
  // The message callback; returns whether it claimed the message.
  bool Send(const Platform::WindowMessage& message);
  bool SendMouseMove(int16_t x, int16_t y);
  bool Send(Platform::WindowMessage::Kind kind, int32_t key = 0);

  Platform::RecordingDevice* Recording() { return device_.get(); }
  const Platform::FrameworkCallbacks& Callbacks() const { return callbacks_; }
  // The framework calls made so far, one line each, e.g. "Init 1 1 1",
  // "CreateDevice 0 0 1024 768", "MainLoop", "Shutdown".
  const std::vector<std::string>& Log() const { return log_; }
  const Platform::DeviceSettings& Settings() const { return settings_; }

  // --- Set-up -----------------------------------------------------------
  Platform::DeviceCaps caps;
  // Stands in for the framework's own command line, which may override the
  // windowed flag and the size the application asks for.
  std::optional<bool> windowedOverride;
  uint32_t backBufferWidth = 0, backBufferHeight = 0;
  int framesToRun = 0;
  std::function<void(ManualFramework&)> onMainLoop;
  std::string frameStats = "60.00 fps (1024x768), X8R8G8B8";
  int exitCode = 0;
  bool closed = false;

 private:
  Platform::FrameworkCallbacks callbacks_;
  std::unique_ptr<Platform::RecordingDevice> device_;
  Platform::DeviceSettings settings_;
  bool windowed_ = true;
  double time_ = 0.0;
  std::vector<std::string> log_;
};

// Makes a framework the process-wide one for a scope.
class ScopedFramework {
 public:
  explicit ScopedFramework(Platform::Framework* framework) {
    Platform::SetFramework(framework);
  }
  ~ScopedFramework() { Platform::SetFramework(nullptr); }
  ScopedFramework(const ScopedFramework&) = delete;
  ScopedFramework& operator=(const ScopedFramework&) = delete;
};

}  // namespace Orka::Testing
