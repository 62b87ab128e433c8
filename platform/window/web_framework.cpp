// The web player's framework: the canvas, its WebGL2 context, the
// browser's events and frame loop (see web_framework.h).
#include "platform/window/web_framework.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "platform/gl/gl_device.h"
#include "platform/services.h"

namespace Orka::Platform {

namespace {

constexpr const char* kCanvas = "#canvas";

WebFramework* g_framework = nullptr;

void LoopFrame() {
  if (g_framework) g_framework->Frame();
}

EM_BOOL KeyEvent(int type, const EmscriptenKeyboardEvent* event, void*) {
  if (!g_framework || (event->repeat && type == EMSCRIPTEN_EVENT_KEYUP)) return EM_FALSE;
  return g_framework->OnKey(type == EMSCRIPTEN_EVENT_KEYDOWN, int32_t(event->keyCode),
                            event->altKey != 0)
             ? EM_TRUE
             : EM_FALSE;
}

EM_BOOL MouseEvent(int type, const EmscriptenMouseEvent* event, void*) {
  if (!g_framework) return EM_FALSE;
  using Kind = WindowMessage::Kind;
  Kind kind = Kind::kMouseMove;
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN || type == EMSCRIPTEN_EVENT_MOUSEUP) {
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    if (event->button == 0)
      kind = down ? Kind::kLeftButtonDown : Kind::kLeftButtonUp;
    else if (event->button == 2)
      kind = down ? Kind::kRightButtonDown : Kind::kRightButtonUp;
    else
      return EM_FALSE;
  }
  // A button message carries the pointer's position too: the program takes
  // the position of the last move, so the move comes first.
  if (kind != Kind::kMouseMove)
    g_framework->OnPointer(Kind::kMouseMove, event->targetX, event->targetY);
  g_framework->OnPointer(kind, event->targetX, event->targetY);
  return EM_FALSE;
}

}  // namespace

class WebFramework::StepTimer : public Timer {
 public:
  explicit StepTimer(uint32_t fps) : fps_(fps) {}
  uint32_t Milliseconds() override { return static_cast<uint32_t>(frame * 1000u / fps_); }
  bool FixedStep() override { return true; }
  uint64_t frame = 0;

 private:
  uint32_t fps_;
};

WebFramework::WebFramework() { g_framework = this; }

WebFramework::~WebFramework() {
  Shutdown();
  if (stepTimer_ && &GetTimer() == stepTimer_.get()) SetTimer(nullptr);
  if (stepAudio_ && &GetAudio() == stepAudio_.get()) SetAudio(nullptr);
  if (g_framework == this) g_framework = nullptr;
}

void WebFramework::SetFixedStep(uint32_t fps, uint64_t frames) {
  if (fps == 0) return;
  fps_ = fps;
  frameLimit_ = frames;
  stepTimer_ = std::make_unique<StepTimer>(fps);
  SetTimer(stepTimer_.get());
  auto output = std::make_unique<NullAudioOutput>(NullAudioOutput::Pacing::kManual);
  stepOutput_ = output.get();
  stepAudio_ = std::make_unique<AudioMixer>(std::move(output));
  stepAudio_->SetFixedStep(true);
  SetAudio(stepAudio_.get());
}

void WebFramework::SetStatusSource(std::function<double()> demoTime,
                                   std::function<double()> musicTime) {
  demoTime_ = std::move(demoTime);
  musicTime_ = std::move(musicTime);
}

Result WebFramework::Init(bool, bool handleDefaultHotkeys, bool) {
  hotkeys_ = handleDefaultHotkeys;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, KeyEvent);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, KeyEvent);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, MouseEvent);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, MouseEvent);
  emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, MouseEvent);
  return kOk;
}

Result WebFramework::CreateWindow(const std::string& title) {
  GetWindowTitle().Set(title);
  return kOk;
}

void WebFramework::CanvasPixelSize(uint32_t* width, uint32_t* height) const {
  double cssWidth = 0.0, cssHeight = 0.0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  const double ratio = emscripten_get_device_pixel_ratio();
  *width = static_cast<uint32_t>(std::lround(std::max(1.0, cssWidth * ratio)));
  *height = static_cast<uint32_t>(std::lround(std::max(1.0, cssHeight * ratio)));
}

Result WebFramework::CreateDevice(uint32_t adapter, bool windowed, uint32_t width,
                                  uint32_t height) {
  if (device_) return kFail;
  DeviceSettings settings;
  settings.adapter = adapter;
  settings.windowed = windowed;
  settings.width = width;
  settings.height = height;
  const DeviceCaps caps;
  if (callbacks_.isDeviceAcceptable &&
      !callbacks_.isDeviceAcceptable(caps, Format::kX8R8G8B8, settings.backBufferFormat,
                                     settings.windowed)) {
    ShowPageNotice(PageNotice::kError, "No acceptable graphics device was found");
    return kFail;
  }
  if (callbacks_.modifyDeviceSettings) callbacks_.modifyDeviceSettings(&settings, caps);

  // The picture is the canvas, whatever size the program suggests.
  CanvasPixelSize(&width, &height);
  emscripten_set_canvas_element_size(kCanvas, int(width), int(height));

  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;  // the back buffer is X8R8G8B8
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_TRUE;
  attributes.antialias = EM_FALSE;
  attributes.premultipliedAlpha = EM_FALSE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  context_ = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context_ <= 0) {
    ShowPageNotice(PageNotice::kError, "This browser offers no WebGL2 context");
    return kFail;
  }
  emscripten_webgl_make_context_current(context_);
  std::string error;
  device_ = GLDevice::Create(width, height, GLDevice::Target::kDefaultFramebuffer, &error);
  if (!device_) {
    ShowPageNotice(PageNotice::kError, "The graphics device could not start: " + error);
    return kFail;
  }
  frameStats_ = FormatFrameStats(0.0, device_->GetBackBufferDesc());
  if (callbacks_.deviceCreated &&
      !Succeeded(callbacks_.deviceCreated(device_.get(), device_->GetBackBufferDesc()))) {
    ShowPageNotice(PageNotice::kError, "The program could not set up the device");
    return kFail;
  }
  return ReportReset() ? kOk : kFail;
}

bool WebFramework::ReportReset() {
  deviceReset_ = true;
  if (!callbacks_.deviceReset ||
      Succeeded(callbacks_.deviceReset(device_.get(), device_->GetBackBufferDesc())))
    return true;
  ShowPageNotice(PageNotice::kError, "The program could not reset the device");
  return false;
}

void WebFramework::ReportLost() {
  if (!deviceReset_) return;
  deviceReset_ = false;
  if (callbacks_.deviceLost) callbacks_.deviceLost();
}

Result WebFramework::MainLoop() {
  if (!device_) return kFail;
  loopStart_ = emscripten_get_now() / 1000.0;
  // 0 frames per second: the browser's animation frame. The call unwinds
  // to the browser and does not return.
  emscripten_set_main_loop(LoopFrame, 0, 1);
  return kOk;
}

void WebFramework::FollowCanvasSize() {
  uint32_t width = 0, height = 0;
  CanvasPixelSize(&width, &height);
  const SurfaceDesc current = device_->GetBackBufferDesc();
  if (current.width == width && current.height == height) return;
  ReportLost();
  emscripten_set_canvas_element_size(kCanvas, int(width), int(height));
  if (!Succeeded(device_->Resize(width, height))) {
    End("The picture cannot take the size " + std::to_string(width) + "x" +
        std::to_string(height));
    return;
  }
  if (!ReportReset()) End("The program could not reset the device");
}

void WebFramework::Frame() {
  if (closing_ || !device_) {
    emscripten_cancel_main_loop();
    return;
  }
  FollowCanvasSize();
  if (closing_) return;
  const double now = emscripten_get_now() / 1000.0;
  if (frame_ == 0) loopStart_ = now;
  const double time = now - loopStart_;
  const float elapsed = frame_ == 0 ? 0.0f : static_cast<float>(time - previous_);
  previous_ = time;
  omitted_ = false;
  if (stepTimer_) stepTimer_->frame = stepped_;
  if (callbacks_.frameMove) callbacks_.frameMove(time, elapsed);
  if (callbacks_.frameRender) callbacks_.frameRender(device_.get(), time, elapsed);
  ++frame_;
  if (!omitted_) {
    ++drawn_;
    if (stepTimer_) {
      // As offline rendering steps it: the load frame does not move the
      // clock or the sound.
      stepOutput_->Advance(1.0 / fps_);
      ++stepped_;
      if (frameLimit_ && stepped_ >= frameLimit_) closing_ = true;
    }
  }

  double framesPerSecond = 0.0;
  if (frameRate_.Count(time, &framesPerSecond))
    frameStats_ = FormatFrameStats(framesPerSecond, device_->GetBackBufferDesc());
  Publish();
  if (closing_) emscripten_cancel_main_loop();
}

void WebFramework::Publish() {
  PageStatus status;
  // Ready once a frame showed the demo: the load frame (every file read,
  // the demo prepared) came before it.
  status.ready = drawn_ > 0 && frame_ > drawn_;
  status.frames = drawn_;
  status.time = demoTime_ ? demoTime_() : 0.0;
  status.music = musicTime_ ? musicTime_() : -1.0;
  PublishPageStatus(status);
}

bool WebFramework::OnKey(bool down, int32_t key, bool altDown) {
  if (closing_) return false;
  WindowMessage message;
  message.kind = down ? WindowMessage::Kind::kKeyDown : WindowMessage::Kind::kKeyUp;
  message.key = key;
  if (callbacks_.windowMessage && callbacks_.windowMessage(message)) return true;
  if (callbacks_.keyboard) callbacks_.keyboard(key, down, altDown);
  if (hotkeys_ && down && key == VK::kEscape) End("The demo was closed (Escape).");
  // The keys the player takes are not the page's: Space and the arrows do
  // not scroll it, F1 opens no help.
  return key == VK::kSpace || key == VK::kEscape || key == VK::kF1 || key == VK::kHome ||
         (key >= VK::kPrior && key <= VK::kDown);
}

void WebFramework::OnPointer(WindowMessage::Kind kind, double cssX, double cssY) {
  if (closing_ || !callbacks_.windowMessage) return;
  const double ratio = emscripten_get_device_pixel_ratio();
  WindowMessage message;
  message.kind = kind;
  message.x = static_cast<int16_t>(std::clamp(cssX * ratio, -32768.0, 32767.0));
  message.y = static_cast<int16_t>(std::clamp(cssY * ratio, -32768.0, 32767.0));
  callbacks_.windowMessage(message);
}

void WebFramework::End(const std::string& text) {
  if (ended_) return;
  ended_ = true;
  closing_ = true;
  ShowPageNotice(PageNotice::kEnded, text);
}

void WebFramework::Close() { End("The demo was closed."); }

Device* WebFramework::GetDevice() { return device_.get(); }

void WebFramework::Shutdown() {
  ReportLost();
  if (device_ && callbacks_.deviceDestroyed) callbacks_.deviceDestroyed();
  device_.reset();
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
  context_ = 0;
}

}  // namespace Orka::Platform
