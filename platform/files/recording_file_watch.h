// A file watch for tests: it records which paths were watched and reports
// the changes a test announces, instead of asking the system.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/file_watch.h"

namespace Orka::Platform {

class RecordingFileWatch : public FileWatch {
 public:
  void Watch(const std::string& path) override { watched.insert(path); }
  std::vector<std::string> TakeChanges() override {
    std::vector<std::string> changes(pending.begin(), pending.end());
    pending.clear();
    return changes;
  }
  // Reported by the next TakeChanges, whether watched or not.
  void Change(const std::string& path) { pending.insert(path); }

  std::set<std::string> watched;
  std::set<std::string> pending;
};

// Installs a watch for a scope (and fresh versions), then restores the
// default.
class ScopedFileWatch {
 public:
  explicit ScopedFileWatch(FileWatch& watch) {
    ResetFileVersions();
    SetFileWatch(&watch);
  }
  ~ScopedFileWatch() {
    SetFileWatch(nullptr);
    ResetFileVersions();
  }
  ScopedFileWatch(const ScopedFileWatch&) = delete;
  ScopedFileWatch& operator=(const ScopedFileWatch&) = delete;
};

}  // namespace Orka::Platform
