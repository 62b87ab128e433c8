// Fixed-step offline rendering: clock, sound track, read-back and frame sink.
#include "platform/output/offline_render.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/audio/offline_audio.h"
#include "platform/gl/gl_device.h"
#include "platform/output/png_sequence.h"
#include "platform/output/render_progress.h"
#include "platform/output/video_file.h"

namespace Orka::Platform {

// Runs one render at a time: Start opens the outputs and swaps the process timer, BeginFrame and
// EndFrame bracket each frame, and Finish drains what is pending and restores the timer. EndFrame
// only starts a read of the back buffer; CollectOne passes a copy to the sink later, so frames_
// runs ahead of collected_ by the reads in flight. The first failure is kept in error_ and makes
// EndFrame refuse further frames.
uint32_t FixedStepMilliseconds(uint64_t frame, uint32_t fps) {
  if (fps == 0) return 0;
  // frame * 1000 fits 64 bits for any frame count a render can reach.
  return static_cast<uint32_t>(frame * 1000u / fps);
}

// The timer of offline rendering: the current output frame's time.
class OfflineRender::StepTimer : public Timer {
 public:
  explicit StepTimer(uint32_t fps) : fps_(fps) {}
  // Computed from the frame number each time, so rounding does not add up: at 60 fps frames 1, 2
  // and 3 read 16, 33 and 50 ms.
  uint32_t Milliseconds() override { return FixedStepMilliseconds(frame, fps_); }
  bool FixedStep() override { return true; }
  // Set by BeginFrame alone, so every reading within one frame gives the same time.
  uint64_t frame = 0;

 private:
  uint32_t fps_;
};

namespace {

OfflineRender* g_running = nullptr;
// Stays set after Finish, so a second render does not add the hook again.
bool g_exitHookAdded = false;

// Frames waiting for an encoder: enough to ride out a slow frame, few
// enough to bound the memory (a 1024 x 768 frame takes 3 MiB).
constexpr size_t kQueuedFramesPerEncoder = 2;

}  // namespace

OfflineRender::OfflineRender() = default;

// Finish puts the previous timer back before timer_ is destroyed; otherwise the process would keep
// a dangling pointer.
OfflineRender::~OfflineRender() { Finish(); }

bool OfflineRender::Start(const OfflineRenderSettings& settings, std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (running_ || g_running) return fail("An offline render runs already");
  if (settings.fps == 0) return fail("Offline rendering needs a frame rate");
  settings_ = settings;
  // The outputs come before the timer is replaced, so a failed start has only these two members to
  // undo.
  if (!(settings.captureFile.empty() ? StartFolder(error) : StartCapture(error))) {
    audio_.reset();  // it hands its sound to the sink
    sink_.reset();
    return false;
  }
  timer_ = std::make_unique<StepTimer>(settings.fps);
  previousTimer_ = &GetTimer();
  SetTimer(timer_.get());
  if (settings.showProgress)
    progress_ = std::make_unique<RenderProgress>(stderr, ::isatty(STDERR_FILENO) == 1, settings.fps);

  frames_ = collected_ = 0;
  omitted_ = failed_ = false;
  error_.clear();
  running_ = true;
  g_running = this;
  if (!g_exitHookAdded) {
    AddExitHook(&OfflineRender::FinishOnExit);
    g_exitHookAdded = true;
  }
  return true;
}

bool OfflineRender::StartFolder(std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  const std::string& folder = settings_.folder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK | X_OK) != 0)
    return fail("Cannot write frames to \"" + folder + "\"" +
                (ec ? ": " + ec.message() : std::string()));

  // Frames of an earlier render would mix with this one's.
  uint64_t stuck = 0;
  if (const uint64_t removed = RemoveRenderedFrames(folder, &stuck))
    DebugString("Removed " + std::to_string(removed) + " frames of an earlier render from \"" +
                folder + "\"\n");
  if (stuck) return fail("Cannot remove the frames of an earlier render from \"" + folder + "\"");

  const unsigned encoders = DefaultEncoderThreads();
  sink_ = std::make_unique<PngSequence>(folder, encoders, encoders * kQueuedFramesPerEncoder);
  audio_ = std::make_unique<OfflineAudio>();
  const std::string soundTrack = (fs::path(folder) / kOfflineAudioName).string();
  if (!audio_->Start(soundTrack, settings_.fps))
    ErrorString("Cannot record the sound track to \"" + soundTrack + "\"\n");
  return true;
}

bool OfflineRender::StartCapture(std::string* error) {
  std::unique_ptr<VideoFile> video = VideoFile::Create(settings_.captureFile, settings_.fps, error);
  if (!video) return false;
  audio_ = std::make_unique<OfflineAudio>();
  if (!audio_->Start(video.get(), settings_.fps)) {
    if (error) *error = "Cannot record the sound of the capture";
    return false;
  }
  // audio_ already holds a raw pointer to the video; moving the unique_ptr leaves the object at
  // its address, so that pointer stays valid.
  sink_ = std::move(video);
  return true;
}

void OfflineRender::SetLength(double seconds) {
  if (progress_) progress_->SetLength(seconds);
}

double OfflineRender::FrameTime() const {
  // Not rounded to milliseconds as the timer is: frame 1 at 60 fps gives 0.01667 s here.
  return settings_.fps ? static_cast<double>(frames_) / settings_.fps : 0.0;
}

void OfflineRender::BeginFrame() {
  if (timer_) timer_->frame = frames_;
}

void OfflineRender::Fail(const std::string& text) {
  // Only the first message is kept, since later failures may just follow from it.
  if (!failed_) error_ = text;
  failed_ = true;
}

bool OfflineRender::CollectOne() {
  RenderedFrame frame;
  // The number is a plain count, which relies on the device returning the copies in the order
  // their reads were started.
  frame.index = collected_++;
  const SurfaceDesc desc = device_->GetBackBufferDesc();
  frame.width = desc.width;
  frame.height = desc.height;
  if (!Succeeded(device_->CollectBackBufferRead(&frame.bottomUpArgb))) {
    Fail("Cannot read back frame " + std::to_string(frame.index));
    return false;
  }
  if (!sink_->Write(std::move(frame))) {
    Fail(sink_->Error());
    return false;
  }
  return true;
}

bool OfflineRender::EndFrame(GLDevice* device) {
  if (!running_ || failed_) return false;
  if (omitted_) {
    // The mark covers one frame and is used up here, before the read, the sound step and the
    // count.
    omitted_ = false;
    return true;
  }
  // Kept for Finish, which has to collect the last copies and is given no device.
  device_ = device;
  // Start has no device to ask for the picture size, so the sink begins here, ahead of the first
  // picture and the first sound step.
  if (frames_ == 0) {
    const SurfaceDesc desc = device->GetBackBufferDesc();
    if (!sink_->Begin(desc.width, desc.height)) {
      Fail(sink_->Error());
      return false;
    }
  }
  // Once kPendingReads copies are pending, one is collected below, which leaves room for the read
  // of the next frame.
  if (!Succeeded(device->StartBackBufferRead())) {
    Fail("Cannot read back frame " + std::to_string(frames_));
    return false;
  }
  // The newest copy stays queued while the next frame is drawn.
  if (device->PendingBackBufferReads() == GLDevice::kPendingReads && !CollectOne()) return false;
  if (audio_) audio_->FrameDone();
  ++frames_;
  // frames_ already counts this frame, so one step is taken off to get its start: 0 after the
  // first frame.
  if (progress_) progress_->Update(frames_, FrameTime() - 1.0 / settings_.fps);
  return true;
}

bool OfflineRender::Finish() {
  if (!running_) return !failed_;
  // Cleared first, so a later call, such as the destructor's after the exit hook, returns at once
  // with the same result.
  running_ = false;
  if (g_running == this) g_running = nullptr;
  // After a failure the remaining copies are left uncollected.
  while (!failed_ && device_ && device_->PendingBackBufferReads() > 0 && CollectOne()) {
  }
  // The sound first: a video file takes its last samples before it closes.
  if (audio_ && !audio_->Finish()) Fail("Cannot write the sound track completely");
  audio_.reset();
  if (sink_ && !sink_->Finish()) Fail(sink_->Error());
  if (progress_) progress_->Finish(collected_);
  // A timer that someone else installed in the meantime is left in place.
  if (timer_ && &GetTimer() == timer_.get()) SetTimer(previousTimer_);
  device_ = nullptr;
  return !failed_;
}

bool OfflineRender::FinishOnExit() {
  if (!g_running) return true;
  OfflineRender* render = g_running;
  const bool finished = render->Finish();
  if (!finished) ErrorString(render->Error() + "\n");
  return finished;
}

}  // namespace Orka::Platform
