// The PNG frame folder of an offline render and its encoder pool.
#include "platform/output/png_sequence.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/image/image_file.h"

namespace Orka::Platform {

// Writes frames as numbered PNG files from a pool of encoder threads fed by a bounded queue. Write
// waits while the queue is full; an encoder takes the front frame under mutex_ but compresses it
// unlocked, so files can be completed out of order and the frame's index, not its turn, names the
// file. The first error is kept and makes later Writes return false. Finish lets the encoders
// empty the queue, then joins them.
std::string OfflineFrameName(uint64_t frame) {
  char name[40];
  // Five digits keep the names in frame order up to 99999; frame 7 gives frame_00007.png, and
  // 100000 just gets a sixth digit.
  std::snprintf(name, sizeof name, "frame_%05llu.png", static_cast<unsigned long long>(frame));
  return name;
}

namespace {

// "frame_" digits ".png": the names a render writes.
bool IsFrameName(const std::string& name) {
  constexpr size_t kPrefix = 6, kSuffix = 4;
  // The length test demands at least one digit and keeps prefix and suffix from overlapping.
  if (name.size() <= kPrefix + kSuffix || name.compare(0, kPrefix, "frame_") != 0 ||
      name.compare(name.size() - kSuffix, kSuffix, ".png") != 0)
    return false;
  return std::all_of(name.begin() + kPrefix, name.end() - kSuffix,
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

uint64_t RemoveRenderedFrames(const std::string& folder, uint64_t* failed) {
  namespace fs = std::filesystem;
  uint64_t removed = 0;
  if (failed) *failed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!IsFrameName(it->path().filename().string()) || !it->is_regular_file(typeError)) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError))
      ++removed;
    else if (failed)
      ++*failed;
  }
  return removed;
}

unsigned DefaultEncoderThreads() {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // Half the cores within limits: 2 threads for 2 cores, 6 for 12, 8 for 32.
  return std::clamp(cores / 2, 2u, 8u);
}

// At least one thread and one queue place, or Write would wait forever.
PngSequence::PngSequence(std::string folder, unsigned threads, size_t queueDepth)
    : folder_(std::move(folder)), queueDepth_(std::max<size_t>(queueDepth, 1)) {
  for (unsigned k = 0; k < std::max(threads, 1u); ++k) encoders_.emplace_back([this] { Encode(); });
}

PngSequence::~PngSequence() { Finish(); }

bool PngSequence::Write(RenderedFrame&& frame) {
  std::unique_lock lock(mutex_);
  // An error or Finish also ends the wait, so a blocked caller is not stuck.
  room_.wait(lock, [&] { return queue_.size() < queueDepth_ || !error_.empty() || finishing_; });
  if (!error_.empty() || finishing_) return false;
  queue_.push_back(std::move(frame));
  ready_.notify_one();
  return true;
}

void PngSequence::Encode() {
  for (;;) {
    RenderedFrame frame;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return !queue_.empty() || finishing_; });
      if (queue_.empty()) return;  // finishing, and nothing left
      frame = std::move(queue_.front());
      queue_.pop_front();
      room_.notify_one();
    }
    const std::string path = (std::filesystem::path(folder_) / OfflineFrameName(frame.index)).string();
    PngWriteOptions options = PngWriteOptions::Fast();
    options.bottomRowFirst = true;
    options.opaque = true;
    errno = 0;
    if (!WritePngFile(path, frame.width, frame.height, frame.bottomUpArgb, options)) {
      const int why = errno;
      std::lock_guard lock(mutex_);
      if (error_.empty())
        error_ = "Cannot write \"" + path + "\"" + (why ? ": " + std::string(std::strerror(why)) : "");
      room_.notify_all();
    }
  }
}

bool PngSequence::Finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  ready_.notify_all();
  room_.notify_all();
  for (std::thread& encoder : encoders_) {
    if (encoder.joinable()) encoder.join();
  }
  // A second Finish finds no threads and returns the same result.
  encoders_.clear();
  std::lock_guard lock(mutex_);
  return error_.empty();
}

std::string PngSequence::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace Orka::Platform
