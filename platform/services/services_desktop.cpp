// The desktop's system services, the defaults of the service slots
// (services.cpp).
//
// Message boxes, cursors, the window title and the screen DPI go through
// SDL when its video subsystem runs on a real window system; without one
// (no display, the offscreen or dummy driver, tools that never start SDL)
// they fall back to standard error, do nothing, or report 96 DPI. Programs
// are launched with posix_spawnp from an argument vector, never through a
// shell, so no argument can change what runs; their environment, folder and
// streams are set up by posix_spawn itself.
#include "platform/services.h"

#include <SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/services/sdl_services.h"
#include "platform/services/system_services.h"

extern char** environ;

namespace Orka::Platform {

namespace {

// True when SDL shows things on a screen someone can see.
bool HasWindowSystem() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
         std::strcmp(driver, "evdev") != 0;
}

// Writes all of text to a file descriptor, retrying on interruption. One
// write call for anything a pipe takes atomically.
void WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
}

class MonotonicTimer : public Timer {
 public:
  uint32_t Milliseconds() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps at 2^32 like the system timer
  }
};

class SystemMessageBoxes : public MessageBoxes {
 public:
  void Show(const std::string& text, const std::string& caption) override {
    if (HasWindowSystem() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(),
                                 nullptr) == 0)
      return;
    WriteAll(STDERR_FILENO, caption + ": " + text + "\n");
  }
};

class StandardDebugOutput : public DebugOutput {
 public:
  void Debug(const std::string& text) override { WriteAll(STDERR_FILENO, text); }
  void Print(const std::string& text) override {
    // Through stdio, so it keeps its place among other standard output.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
};

// SDL's cursors live as long as its video subsystem; the framework frees
// ours before it quits video, so a later session makes fresh ones.
SDL_Cursor* g_systemCursors[3] = {nullptr, nullptr, nullptr};
SDL_Window* g_titleWindow = nullptr;

class SdlCursors : public Cursors {
 public:
  void Set(CursorShape shape) override {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (shape == CursorShape::kNone) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    const int index = static_cast<int>(shape);
    if (g_systemCursors[index] == nullptr) {
      static const SDL_SystemCursor kIds[] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_SIZEWE,
                                              SDL_SYSTEM_CURSOR_SIZEALL};
      g_systemCursors[index] = SDL_CreateSystemCursor(kIds[index]);
    }
    if (g_systemCursors[index]) SDL_SetCursor(g_systemCursors[index]);
    SDL_ShowCursor(SDL_ENABLE);
  }
};

class SdlWindowTitle : public WindowTitle {
 public:
  void Set(const std::string& title) override {
    if (g_titleWindow) SDL_SetWindowTitle(g_titleWindow, title.c_str());
  }
  std::string Get() override { return g_titleWindow ? SDL_GetWindowTitle(g_titleWindow) : ""; }
};

class SdlScreenInfo : public ScreenInfo {
 public:
  int32_t DpiY() override {
    float vdpi = 0.0f;
    if (!HasWindowSystem() || SDL_GetDisplayDPI(0, nullptr, nullptr, &vdpi) != 0 || vdpi <= 0.0f)
      return 96;
    return static_cast<int32_t>(vdpi + 0.5f);
  }
};

// The caller's environment with entries replaced or added: an entry
// NAME=VALUE replaces the variable NAME.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& entries) {
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> merged;
  for (char** variable = environ; variable && *variable; ++variable) {
    const std::string entry = *variable;
    bool replaced = false;
    for (const std::string& added : entries) replaced = replaced || nameOf(added) == nameOf(entry);
    if (!replaced) merged.push_back(entry);
  }
  merged.insert(merged.end(), entries.begin(), entries.end());
  return merged;
}

// posix_spawn's file actions, released with the object.
class FileActions {
 public:
  FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  // Adds the redirections and the change of folder, in that order, so that
  // relative file names are the caller's. False when one cannot be added.
  bool Prepare(const LaunchRequest& request) {
    if (!ok_) return false;
    if (request.nullInput &&
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0)
      return false;
    if (!request.outputFile.empty() &&
        (posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, request.outputFile.c_str(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644) != 0 ||
         posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO) != 0))
      return false;
    return request.workDir.empty() ||
           posix_spawn_file_actions_addchdir_np(&actions_, request.workDir.c_str()) == 0;
  }
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

class SpawnProcessLauncher : public ProcessLauncher {
 public:
  LaunchResult Run(const LaunchRequest& request) override {
    LaunchResult result;
    if (request.program.empty()) {
      result.error = "no program";
      return result;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = MergedEnvironment(request.environment);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    FileActions actions;
    if (!actions.Prepare(request)) {
      result.error = std::strerror(ENOMEM);
      return result;
    }
    // The file actions run in the child before the program: a redirection
    // or folder that fails is reported here, as a start that failed.
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, request.program.c_str(), actions.Get(), nullptr, argv.data(), envp.data());
    if (spawned != 0) {
      result.error = std::strerror(spawned);
      return result;
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        result.error = std::strerror(errno);
        return result;
      }
    }
    if (WIFEXITED(status)) {
      result.status = LaunchResult::Status::kExited;
      result.code = WEXITSTATUS(status);
    } else {
      result.status = LaunchResult::Status::kSignalled;
      result.code = WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }
    return result;
  }
};

}  // namespace

Timer& SystemTimer() {
  static MonotonicTimer timer;
  return timer;
}
MessageBoxes& SystemMessageBoxesService() {
  static SystemMessageBoxes boxes;
  return boxes;
}
DebugOutput& SystemDebugOutput() {
  static StandardDebugOutput output;
  return output;
}
Cursors& SystemCursors() {
  static SdlCursors cursors;
  return cursors;
}
WindowTitle& SystemWindowTitle() {
  static SdlWindowTitle title;
  return title;
}
ScreenInfo& SystemScreenInfo() {
  static SdlScreenInfo info;
  return info;
}
ProcessLauncher& SystemProcessLauncher() {
  static SpawnProcessLauncher launcher;
  return launcher;
}

void SetSdlServicesWindow(SDL_Window* window) { g_titleWindow = window; }

void ReleaseSdlCursors() {
  for (SDL_Cursor*& cursor : g_systemCursors) {
    if (cursor && SDL_WasInit(SDL_INIT_VIDEO)) SDL_FreeCursor(cursor);
    cursor = nullptr;
  }
}

}  // namespace Orka::Platform
