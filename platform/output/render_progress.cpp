// The progress line of offline rendering.
#include "platform/output/render_progress.h"

#include <algorithm>
#include <cmath>

namespace Orka::Platform {

namespace {
// Turns frame counts and demo time into progress text and limits how often it reaches the stream.
// Update decides whether a line is due, by wall time in place or by steps of demo time otherwise,
// and calls Show, which works out the rate since construction and has FormatRenderProgress build
// the text. lastShown_ holds seconds in one mode and a step number in the other. Finish ends an
// open line, writes the summary and silences later calls.
constexpr double kInPlaceInterval = 0.25;  // wall seconds between rewrites
constexpr double kUnknownLengthStep = 10.0;  // demo seconds between lines
// Frame times are sums of 1/fps: a tenth reached exactly may come out a
// hair below it.
constexpr double kSlack = 1e-9;
}  // namespace

std::string FormatRenderProgress(uint64_t frames, double demoTime, double length,
                                 double framesPerSecond, double secondsLeft) {
  char text[160];
  int used = std::snprintf(text, sizeof text, "frame %llu, %.2f s",
                           static_cast<unsigned long long>(frames), demoTime);
  auto append = [&](const char* format, auto... values) {
    // snprintf returns the length the text would have had, so used can pass the end of the buffer.
    // Later parts are then skipped, as the size left would wrap around.
    if (used >= 0 && size_t(used) < sizeof text)
      used += std::snprintf(text + used, sizeof text - size_t(used), format, values...);
  };
  // Cut, not rounded: 4.00 of 30.72 s is 13.02, shown as 13, and 99.9 is still shown as 99.
  if (length > 0.0)
    append(", %d %% of %.2f s", static_cast<int>(std::clamp(demoTime / length, 0.0, 1.0) * 100.0 + kSlack),
           length);
  if (framesPerSecond > 0.0) {
    append(", %.1f frames/s", framesPerSecond);
    if (length > 0.0) append(", %.0f s left", std::max(0.0, std::ceil(secondsLeft)));
  }
  return text;
}

RenderProgress::RenderProgress(std::FILE* out, bool inPlace, uint32_t fps)
    : out_(out), inPlace_(inPlace), fps_(fps), start_(std::chrono::steady_clock::now()) {}

double RenderProgress::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RenderProgress::Show(uint64_t frames, double demoTime) {
  const double elapsed = Elapsed();
  const double rate = elapsed > 0.0 ? static_cast<double>(frames) / elapsed : 0.0;
  const double framesLeft = std::max(0.0, (length_ - demoTime) * fps_);
  const double left = rate > 0.0 ? framesLeft / rate : 0.0;
  const std::string line = FormatRenderProgress(frames, demoTime, length_, rate, left);
  if (inPlace_) {
    // Padding to 78 columns wipes what a longer earlier line left behind.
    std::fprintf(out_, "\r%-78s", line.c_str());
    lineOpen_ = true;
  } else {
    std::fprintf(out_, "%s\n", line.c_str());
  }
  std::fflush(out_);
}

void RenderProgress::Update(uint64_t frames, double demoTime) {
  if (!out_ || finished_) return;
  if (inPlace_) {
    const double now = Elapsed();
    if (lastShown_ >= 0.0 && now - lastShown_ < kInPlaceInterval) return;
    lastShown_ = now;
  } else {
    // The step reached: tenths of the length, or 10 s of demo time.
    const double step = length_ > 0.0
                            ? std::floor(std::min(demoTime / length_, 1.0) * 10.0 + kSlack)
                            : std::floor(demoTime / kUnknownLengthStep + kSlack);
    // At 3.5 s of 10 s the step is 3, and the next line waits for step 4. Nothing is written in
    // step 0.
    if (step <= lastShown_ || step < 1.0) return;
    lastShown_ = step;
  }
  Show(frames, demoTime);
}

void RenderProgress::Finish(uint64_t frames) {
  if (!out_ || finished_) return;
  finished_ = true;
  const double elapsed = Elapsed();
  if (lineOpen_) std::fputc('\n', out_);
  std::fprintf(out_, "Rendered %llu frames (%.2f s) in %.1f s, %.1f frames/s\n",
               static_cast<unsigned long long>(frames), fps_ ? double(frames) / fps_ : 0.0,
               elapsed, elapsed > 0.0 ? double(frames) / elapsed : 0.0);
  std::fflush(out_);
}

}  // namespace Orka::Platform
