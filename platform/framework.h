// The application framework: owns the window, the device and the message
// loop, and calls the application back in a fixed order of events:
//
//   device created -> device reset (right after creation, and after every
//   resize or reset) -> per frame: frame move, then frame render, then
//   present -> device lost (before every reset and before destroy) ->
//   device destroyed.
//
// Every window message reaches the message callback before the framework's
// own handling (its default hot keys: Escape closes the window, Alt+Enter
// toggles full screen). SdlFramework is the real one (an SDL2 window, or
// headless EGL); tests drive the callbacks themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/device.h"
#include "platform/window_message.h"

namespace Orka::Platform {

// What a device can do, for the application's acceptance test.
struct DeviceCaps {
  bool postPixelShaderBlending = true;  // blending on texture formats
  bool hardwareTransformAndLight = true;
  uint32_t vertexShaderVersion = 0x0300;  // major << 8 | minor
  bool pureDevice = true;
};

// Behaviour flags of device creation.
enum DeviceBehavior : uint32_t {
  kBehaviorSoftwareVertexProcessing = 0x20,
  kBehaviorHardwareVertexProcessing = 0x40,
  kBehaviorPureDevice = 0x10,
  kBehaviorMultithreaded = 0x4,
};

struct DeviceSettings {
  uint32_t adapter = 0;
  bool windowed = true;
  uint32_t width = 1024, height = 768;
  Format backBufferFormat = Format::kX8R8G8B8;
  uint32_t behaviorFlags = 0;
  bool vsync = true;
};

struct FrameworkCallbacks {
  std::function<bool(const DeviceCaps& caps, Format adapterFormat, Format backBufferFormat,
                     bool windowed)> isDeviceAcceptable;
  std::function<bool(DeviceSettings* settings, const DeviceCaps& caps)> modifyDeviceSettings;
  std::function<Result(Device* device, const SurfaceDesc& backBuffer)> deviceCreated;
  std::function<Result(Device* device, const SurfaceDesc& backBuffer)> deviceReset;
  std::function<void()> deviceLost;
  std::function<void()> deviceDestroyed;
  std::function<void(double time, float elapsed)> frameMove;
  std::function<void(Device* device, double time, float elapsed)> frameRender;
  // key is a virtual-key code; called after the message callback.
  std::function<void(int32_t key, bool down, bool altDown)> keyboard;
  // Returns true when the message was fully handled and the framework must
  // not act on it.
  std::function<bool(const WindowMessage& message)> windowMessage;
  // The user asks to close the program (Escape, the window's close
  // button): true lets it close, false keeps it running (the program asks
  // first, say). Unset: it closes. A quit signal (Ctrl+C, kill) closes
  // without asking.
  std::function<bool()> closeRequested;
};

class Framework {
 public:
  virtual ~Framework() = default;

  virtual void SetCallbacks(const FrameworkCallbacks& callbacks) = 0;
  virtual void SetCursorSettings(bool showCursorWhenFullScreen, bool clipCursorWhenFullScreen) = 0;
  virtual Result Init(bool parseCommandLine, bool handleDefaultHotkeys,
                      bool showMsgBoxOnError) = 0;
  virtual Result CreateWindow(const std::string& title) = 0;
  // width and height are the suggested back buffer; the command line given
  // to the framework may override the size and the windowed flag.
  virtual Result CreateDevice(uint32_t adapter, bool windowed, uint32_t width,
                              uint32_t height) = 0;
  // Runs until the window closes (or the offline frame count is reached).
  virtual Result MainLoop() = 0;
  virtual int GetExitCode() const = 0;
  // Reports loss and destruction of the device, then closes the window.
  virtual void Shutdown() = 0;

  virtual Device* GetDevice() = 0;
  // "fps, back-buffer size and format", refreshed about twice a second.
  virtual std::string GetFrameStats() const = 0;
  virtual bool IsWindowed() const = 0;
  // Asks the main loop to end after the current frame.
  virtual void Close() = 0;
  // The frame being rendered only prepares (the load frame): offline output
  // leaves it out and does not move its clock on for it.
  virtual void OmitFrame() {}
  // How long the program will play, in seconds (the progress of an offline
  // render).
  virtual void SetPlayLength(double /*seconds*/) {}
};

// The process-wide framework the application runs on. Set by the process
// entry (or a test) before the application starts.
Framework* GetFramework();
void SetFramework(Framework* framework);

}  // namespace Orka::Platform
