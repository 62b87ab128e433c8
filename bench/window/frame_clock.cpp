// A library preloaded into the program for timed windowed runs: it passes
// every SDL_GL_SwapWindow call on to SDL and writes the time of each, in
// nanoseconds of the monotonic clock, as one line to the file named by
// MOSA_FRAME_CLOCK. The program itself is unchanged. window_frames.sh
// turns the lines into frame intervals per scene.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Window;

namespace {

using SwapWindow = void (*)(SDL_Window*);

int OutputFile() {
  static const int fd = [] {
    const char* path = std::getenv("MOSA_FRAME_CLOCK");
    return path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
  }();
  return fd;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  static const auto next = reinterpret_cast<SwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  if (next) next(window);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%lld\n",
                                   static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  if (const int fd = OutputFile(); fd >= 0 && length > 0) {
    [[maybe_unused]] const ssize_t written = write(fd, line, static_cast<size_t>(length));
  }
}
