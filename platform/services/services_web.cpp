// The web player's system services: the page.
//
// The timer is the page's monotonic clock (performance.now()). Message
// boxes and the debug output's errors (ErrorString) are shown on the page
// as well as in the browser's console; the rest of the debug output goes
// to the console only. The cursor is the
// canvas's CSS cursor, the title the document's. No program is launched.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>

#include "platform/services/system_services.h"
#include "platform/window/web_page.h"

namespace Orka::Platform {

namespace {

class PageTimer : public Timer {
 public:
  uint32_t Milliseconds() override {
    // Wraps at 2^32 like the system timer of the desktop.
    return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()));
  }
};

class PageMessageBoxes : public MessageBoxes {
 public:
  void Show(const std::string& text, const std::string& caption) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    ShowPageNotice(PageNotice::kError, caption + ": " + text);
  }
};

class PageDebugOutput : public DebugOutput {
 public:
  void Debug(const std::string& text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
  void Error(const std::string& text) override {
    Debug(text);
    std::string line = text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    ShowPageNotice(PageNotice::kError, line);
  }
  void Print(const std::string& text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
};

class PageCursors : public Cursors {
 public:
  void Set(CursorShape shape) override {
    static const char* const kCss[] = {"default", "ew-resize", "move", "none"};
    const int index = static_cast<int>(shape);
    EM_ASM({ if (Module.canvas) Module.canvas.style.cursor = UTF8ToString($0); },
           kCss[index >= 0 && index < 4 ? index : 0]);
  }
};

class PageTitle : public WindowTitle {
 public:
  void Set(const std::string& title) override {
    EM_ASM({ document.title = UTF8ToString($0); }, title.c_str());
    title_ = title;
  }
  std::string Get() override { return title_; }

 private:
  std::string title_;
};

class PageScreenInfo : public ScreenInfo {
 public:
  int32_t DpiY() override {
    return static_cast<int32_t>(96.0 * emscripten_get_device_pixel_ratio() + 0.5);
  }
};

class NoProcessLauncher : public ProcessLauncher {
 public:
  LaunchResult Run(const LaunchRequest&) override {
    LaunchResult result;
    result.error = "programs cannot be launched from a web page";
    return result;
  }
};

}  // namespace

Timer& SystemTimer() {
  static PageTimer timer;
  return timer;
}
MessageBoxes& SystemMessageBoxesService() {
  static PageMessageBoxes boxes;
  return boxes;
}
DebugOutput& SystemDebugOutput() {
  static PageDebugOutput output;
  return output;
}
Cursors& SystemCursors() {
  static PageCursors cursors;
  return cursors;
}
WindowTitle& SystemWindowTitle() {
  static PageTitle title;
  return title;
}
ScreenInfo& SystemScreenInfo() {
  static PageScreenInfo info;
  return info;
}
ProcessLauncher& SystemProcessLauncher() {
  static NoProcessLauncher launcher;
  return launcher;
}

}  // namespace Orka::Platform
