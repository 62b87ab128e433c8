// A named pipe for tests of readers that must refuse anything but regular
// files. The test holds the write end open, so a reader that opens the pipe
// anyway does not block in open(); whatever was written is there to read,
// and then a reader waiting for more would block. A watchdog closes the
// write end after a few seconds: such a reader then sees the end of the
// data and the test fails instead of hanging the suite. From then on the
// watchdog also knocks, opening and closing the write end now and then
// until the test ends, so that a reader that opens the pipe only after the
// write end was closed (and would wait in open() for a writer) gets in
// and sees the end of the data too.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace Mosa::Testing {

class HeldFifo {
 public:
  explicit HeldFifo(std::string path, std::chrono::seconds patience = std::chrono::seconds(10))
      : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) == 0) fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
    watchdog_ = std::thread([this, patience] {
      std::unique_lock lock(mutex_);
      if (finished_.wait_for(lock, patience, [this] { return done_; })) return;
      CloseWriteEnd();
      while (!finished_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) {
        // Succeeds only while a reader has the pipe open or waits to.
        const int knock = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (knock >= 0) ::close(knock);
      }
    });
  }
  ~HeldFifo() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    finished_.notify_all();
    watchdog_.join();
    CloseWriteEnd();
    ::unlink(path_.c_str());
  }
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;

  // False when the pipe could not be made or opened.
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // Puts bytes in the pipe for a reader (at most the pipe's buffer, 64 KiB
  // on Linux). True when all of them went in.
  bool Write(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    return fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

 private:
  // Called with mutex_ held.
  void CloseWriteEnd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string path_;
  int fd_ = -1;
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread watchdog_;
};

}  // namespace Mosa::Testing
