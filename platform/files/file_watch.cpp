// The process-wide file watch, the system's watch over inotify, the
// versions of the watched files and the reload failures in the title.
//
// Editors save in two ways: they write the file in place (truncate and
// write), or write a new file beside it and rename it over the old one. A
// watch on the file itself loses the second: the watched inode is the old
// one. So the folders are watched, and the names in their events matched
// against the watched files.
#include "platform/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "platform/services.h"

namespace Orka::Platform {
namespace {

class NullFileWatch : public FileWatch {
 public:
  void Watch(const std::string&) override {}
  std::vector<std::string> TakeChanges() override { return {}; }
};

// Events that leave a complete file under a name: closed after writing,
// renamed in, or made anew (a file removed and written again; its closing
// write follows).
constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

class InotifyFileWatch : public FileWatch {
 public:
  explicit InotifyFileWatch(int fd) : fd_(fd) {}
  ~InotifyFileWatch() override { close(fd_); }

  void Watch(const std::string& path) override {
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return;
    // Events queued so far belong to the names watched so far: a file
    // written just before it was first opened has not changed since.
    Collect();
    // The same folder under another spelling gives the same descriptor.
    const int wd = inotify_add_watch(fd_, folder.c_str(), kFolderEvents | IN_ONLYDIR);
    if (wd < 0) return;  // no such folder: nothing there can change
    names_[wd][name].insert(path);
  }

  std::vector<std::string> TakeChanges() override {
    Collect();
    std::vector<std::string> changed(changed_.begin(), changed_.end());
    changed_.clear();
    return changed;
  }

 private:
  // Reads every queued event into changed_.
  void Collect() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;  // EAGAIN: nothing more queued
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {
          // Events were lost: any watched file may have changed.
          for (const auto& [wd, names] : names_)
            for (const auto& [name, paths] : names) changed_.insert(paths.begin(), paths.end());
          continue;
        }
        if (event->len == 0) continue;  // about the folder itself
        const auto folder = names_.find(event->wd);
        if (folder == names_.end()) continue;
        const auto paths = folder->second.find(event->name);
        if (paths == folder->second.end()) continue;
        changed_.insert(paths->second.begin(), paths->second.end());
      }
    }
  }

  int fd_;
  std::set<std::string> changed_;
  // Folder's watch descriptor -> file name in it -> the paths it was
  // opened by.
  std::map<int, std::map<std::string, std::set<std::string>>> names_;
};

FileWatch* g_watch = nullptr;

std::map<std::string, uint64_t>& Versions() {
  static std::map<std::string, uint64_t> versions;
  return versions;
}

struct ReloadFailures {
  std::map<std::string, std::string> messages;  // path -> first line
  std::string normalTitle;                      // before the first failure
};

ReloadFailures& Failures() {
  static ReloadFailures failures;
  return failures;
}

void ShowFailuresInTitle() {
  ReloadFailures& failures = Failures();
  if (failures.messages.empty()) {
    GetWindowTitle().Set(failures.normalTitle);
    return;
  }
  const auto& [path, message] = *failures.messages.begin();
  std::string title = failures.normalTitle.empty() ? "" : failures.normalTitle + " - ";
  title += path + ": " + message;
  if (failures.messages.size() > 1)
    title += " (and " + std::to_string(failures.messages.size() - 1) + " more)";
  GetWindowTitle().Set(title);
}

}  // namespace

FileWatch& GetFileWatch() {
  static NullFileWatch none;
  return g_watch ? *g_watch : none;
}

void SetFileWatch(FileWatch* watch) { g_watch = watch; }

std::unique_ptr<FileWatch> CreateSystemFileWatch() {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    DebugString(std::string("Files are not watched for changes: ") + std::strerror(errno) + "\n");
    return nullptr;
  }
  return std::make_unique<InotifyFileWatch>(fd);
}

std::vector<std::string> TakeFileChanges() {
  std::vector<std::string> changed = GetFileWatch().TakeChanges();
  for (const std::string& path : changed) ++Versions()[path];
  return changed;
}

uint64_t GetFileVersion(const std::string& path) {
  const auto& versions = Versions();
  if (versions.empty()) return 0;
  const auto found = versions.find(path);
  return found == versions.end() ? 0 : found->second;
}

void ResetFileVersions() { Versions().clear(); }

void ShowReloadFailure(const std::string& path, const std::string& message) {
  ReloadFailures& failures = Failures();
  if (failures.messages.empty()) failures.normalTitle = GetWindowTitle().Get();
  failures.messages[path] = message.substr(0, message.find('\n'));
  ShowFailuresInTitle();
}

void ClearReloadFailure(const std::string& path) {
  ReloadFailures& failures = Failures();
  if (failures.messages.erase(path) == 0) return;
  ShowFailuresInTitle();
}

}  // namespace Orka::Platform
