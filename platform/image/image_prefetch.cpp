// Image files decoded ahead on worker threads (see PrefetchImageFiles in
// image_file.h). A few workers take the queued files in order; a file that
// DecodeImageFile asks for before a worker reached it leaves the queue and
// is decoded by the caller, so no caller waits for a file nobody decodes.
// The workers say nothing: a file they cannot open as a plain image of the
// allowed size, or cannot decode, is simply not held, and DecodeImageFile
// meets (and reports) the problem as it always does.
#include "platform/image/image_prefetch.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Orka::Platform {

namespace {

constexpr unsigned kMostWorkers = 8;

// What tells one file from another, and a changed file from itself.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size, int64_t(status.st_mtim.tv_sec),
          int64_t(status.st_mtim.tv_nsec)};
}

struct Job {
  enum class State { kQueued, kDecoding, kDone };
  std::string path;
  State state = State::kQueued;
  bool decoded = false;
  FileIdentity identity;
  Image image;
};

// Decodes one file quietly: only a regular file within the size limit is
// opened (RegularFile would say why it refuses anything else).
bool DecodeQuietly(const std::string& path, Image* image, FileIdentity* identity) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      uint64_t(status.st_size) > kImageFile.maxBytes)
    return false;
  RegularFile opened = RegularFile::Open(path, kImageFile);
  if (!opened.IsOpen() || ::fstat(opened.Descriptor(), &status) != 0) return false;
  *identity = IdentityOf(status);
  std::FILE* file = opened.ReleaseAsStream();
  if (!file) return false;
  const bool decoded = DecodeImageStream(file, image);
  std::fclose(file);
  return decoded;
}

class Prefetcher {
 public:
  ~Prefetcher() { Drop(); }

  void Add(const std::vector<std::string>& paths) {
    std::lock_guard lock(mutex_);
    for (const std::string& path : paths) {
      if (jobs_.count(path)) continue;
      auto job = std::make_shared<Job>();
      job->path = path;
      jobs_[path] = job;
      queue_.push_back(job);
    }
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t wanted = std::min<size_t>({queue_.size(), hardware, kMostWorkers});
    while (busyWorkers_ < wanted) {
      ++busyWorkers_;
      workers_.emplace_back([this] { Work(); });
    }
  }

  bool Take(const std::string& path, Image* image) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      auto found = jobs_.find(path);
      if (found == jobs_.end()) return false;
      job = found->second;
      jobs_.erase(found);
      if (job->state == Job::State::kQueued) {
        std::erase(queue_, job);
        return false;
      }
      done_.wait(lock, [&] { return job->state == Job::State::kDone; });
    }
    if (!job->decoded) return false;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !(IdentityOf(status) == job->identity)) return false;
    *image = std::move(job->image);
    return true;
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return queue_.empty() && busyWorkers_ == 0; });
  }

  void Drop() {
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mutex_);
      queue_.clear();
      workers.swap(workers_);
    }
    for (std::thread& worker : workers) worker.join();
    std::lock_guard lock(mutex_);
    jobs_.clear();
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
      std::shared_ptr<Job> job = queue_.front();
      queue_.pop_front();
      job->state = Job::State::kDecoding;
      lock.unlock();
      Image image;
      FileIdentity identity;
      const bool decoded = DecodeQuietly(job->path, &image, &identity);
      lock.lock();
      job->decoded = decoded;
      job->identity = identity;
      job->image = std::move(image);
      job->state = Job::State::kDone;
      done_.notify_all();
    }
    --busyWorkers_;
    done_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable done_;
  std::map<std::string, std::shared_ptr<Job>> jobs_;  // by path, until taken or dropped
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::thread> workers_;
  size_t busyWorkers_ = 0;
};

Prefetcher& GetPrefetcher() {
  static Prefetcher prefetcher;
  return prefetcher;
}

}  // namespace

void PrefetchImageFiles(const std::vector<std::string>& paths) {
#if defined(__EMSCRIPTEN__)
  // The web player has no threads to decode on: each file is decoded as
  // it is loaded.
  (void)paths;
#else
  GetPrefetcher().Add(paths);
#endif
}

void DropPrefetchedImages() { GetPrefetcher().Drop(); }

void WaitForPrefetchedImages() { GetPrefetcher().Wait(); }

bool TakePrefetchedImage(const std::string& path, Image* image) {
  return GetPrefetcher().Take(path, image);
}

}  // namespace Orka::Platform
