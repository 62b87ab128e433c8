// The hand-driven test framework.
#include "tests/support/manual_framework.h"

namespace Orka::Testing {

namespace {
// Plays the framework's part for a test: it keeps the application's callbacks, logs the
// application's calls as lines of text, and runs the callbacks directly from CreateDevice, Frame,
// Resize, Send and Shutdown. SetCallbacks has to come before CreateDevice, because an unset
// callback is skipped and device creation is not reported again later. The device made there is
// the one handed to rendering and resizing until Shutdown drops it.
std::string Flag(bool value) { return value ? "1" : "0"; }
}  // namespace

ManualFramework::~ManualFramework() {
  // Clears the global pointer only while it still names this object, so a framework installed
  // since then stays in place.
  if (Platform::GetFramework() == this) Platform::SetFramework(nullptr);
}

void ManualFramework::SetCallbacks(const Platform::FrameworkCallbacks& callbacks) {
  callbacks_ = callbacks;
  log_.push_back("SetCallbacks");
}

void ManualFramework::SetCursorSettings(bool showCursorWhenFullScreen,
                                        bool clipCursorWhenFullScreen) {
  log_.push_back("SetCursorSettings " + Flag(showCursorWhenFullScreen) + " " +
                 Flag(clipCursorWhenFullScreen));
}

Platform::Result ManualFramework::Init(bool parseCommandLine, bool handleDefaultHotkeys,
                                       bool showMsgBoxOnError) {
  log_.push_back("Init " + Flag(parseCommandLine) + " " + Flag(handleDefaultHotkeys) + " " +
                 Flag(showMsgBoxOnError));
  return Platform::kOk;
}

Platform::Result ManualFramework::CreateWindow(const std::string& title) {
  log_.push_back("CreateWindow " + title);
  return Platform::kOk;
}

Platform::Result ManualFramework::CreateDevice(uint32_t adapter, bool windowed, uint32_t width,
                                               uint32_t height) {
  log_.push_back("CreateDevice " + std::to_string(adapter) + " " + Flag(windowed) + " " +
                 std::to_string(width) + " " + std::to_string(height));
  // The override wins over the argument, while the log line keeps what the application asked for.
  windowed_ = windowedOverride.value_or(windowed);
  settings_ = Platform::DeviceSettings{};
  settings_.adapter = adapter;
  settings_.windowed = windowed_;
  // Zero means no override, for each dimension alone: backBufferWidth 800 with height 0 and a
  // request for 1024x768 gives 800x768.
  settings_.width = backBufferWidth ? backBufferWidth : width;
  settings_.height = backBufferHeight ? backBufferHeight : height;

  if (callbacks_.isDeviceAcceptable &&
      !callbacks_.isDeviceAcceptable(caps, Platform::Format::kX8R8G8B8,
                                     settings_.backBufferFormat, windowed_)) {
    return Platform::kFail;
  }
  // The callback may edit settings_ in place; the device size is read from it afterwards, so a
  // changed width or height takes effect.
  if (callbacks_.modifyDeviceSettings && !callbacks_.modifyDeviceSettings(&settings_, caps)) {
    return Platform::kFail;
  }
  device_ = std::make_unique<Platform::RecordingDevice>(settings_.width, settings_.height);
  const Platform::SurfaceDesc backBuffer = device_->GetBackBufferDesc();
  if (callbacks_.deviceCreated) callbacks_.deviceCreated(device_.get(), backBuffer);
  if (callbacks_.deviceReset) callbacks_.deviceReset(device_.get(), backBuffer);
  return Platform::kOk;
}

Platform::Result ManualFramework::MainLoop() {
  log_.push_back("MainLoop");
  if (onMainLoop) onMainLoop(*this);
  // Time goes on from the last frame, so three frames from 0 run at 1/60, 2/60 and 3/60 s. Setting
  // closed inside a callback lets the current frame finish and stops the next.
  for (int i = 0; i < framesToRun && !closed; ++i) Frame(time_ + 1.0 / 60.0);
  return Platform::kOk;
}

void ManualFramework::Shutdown() {
  log_.push_back("Shutdown");
  // A second call is logged but reports nothing, as the device is already gone.
  if (!device_) return;
  if (callbacks_.deviceLost) callbacks_.deviceLost();
  if (callbacks_.deviceDestroyed) callbacks_.deviceDestroyed();
  device_.reset();
}

void ManualFramework::Frame(double time, float elapsed) {
  time_ = time;
  if (callbacks_.frameMove) callbacks_.frameMove(time, elapsed);
  // The device pointer is null before CreateDevice and after Shutdown; the callback still runs.
  if (callbacks_.frameRender) callbacks_.frameRender(device_.get(), time, elapsed);
}

void ManualFramework::Resize(uint32_t width, uint32_t height) {
  if (!device_) return;
  if (callbacks_.deviceLost) callbacks_.deviceLost();
  device_->SetBackBufferSize(width, height);
  if (callbacks_.deviceReset) callbacks_.deviceReset(device_.get(), device_->GetBackBufferDesc());
}

bool ManualFramework::Send(const Platform::WindowMessage& message) {
  // With no message callback set, the message counts as unclaimed.
  return callbacks_.windowMessage && callbacks_.windowMessage(message);
}

bool ManualFramework::SendMouseMove(int16_t x, int16_t y) {
  Platform::WindowMessage message;
  message.kind = Platform::WindowMessage::Kind::kMouseMove;
  message.x = x;
  message.y = y;
  return Send(message);
}

bool ManualFramework::Send(Platform::WindowMessage::Kind kind, int32_t key) {
  Platform::WindowMessage message;
  message.kind = kind;
  message.key = key;
  return Send(message);
}

}  // namespace Orka::Testing
