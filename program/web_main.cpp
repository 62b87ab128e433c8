// Process entry of the web player: the page calls main once the demo's
// files are in the file system, with the start time in seconds and "paused"
// as optional arguments (the page's ?t= and &paused=1). It builds what the
// desktop's main builds, on the web framework and the page's services, and
// runs the player; the browser's frame loop then keeps it going, so main
// never returns and everything it makes lives for the page's lifetime.
#include <cstdlib>
#include <string>

#include "app/builder_set.h"
#include "editor/mosa.h"
#include "platform/audio.h"
#include "platform/file_watch.h"
#include "platform/framework.h"
#include "platform/services.h"
#include "platform/window/web_framework.h"

namespace {

// The demo over (or ended by the player): the loop stops and the page
// says so; the page stays.
class PageExit : public Orka::Platform::ProcessExit {
 public:
  explicit PageExit(Orka::Platform::WebFramework* framework) : framework_(framework) {}
  void Exit(int code) override {
    framework_->End(code == 0 ? "The demo is over."
                              : "The player stopped (exit code " + std::to_string(code) + ").");
  }

 private:
  Orka::Platform::WebFramework* framework_;
};

// The music position of the newest stream, in seconds; -1 without one.
double MusicSeconds() {
  Orka::Platform::AudioSystem& audio = Orka::Platform::GetAudio();
  double seconds = -1.0;
  for (Orka::Platform::AudioHandle handle = 1; handle <= 64; ++handle) {
    const int64_t position = audio.ChannelGetPosition(handle);
    if (position >= 0) seconds = audio.ChannelBytes2Seconds(handle, position);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  double start = 0.0;
  if (argc > 1) {
    char* end = nullptr;
    const double parsed = std::strtod(argv[1], &end);
    if (end != argv[1] && parsed > 0.0 && parsed < 1e9) start = parsed;
  }
  const bool paused = argc > 2 && std::string(argv[2]) == "paused";

  auto* builders = new Orka::App::CBuilderSet;
  (void)builders;
  auto* framework = new Orka::Platform::WebFramework;
  Orka::Platform::SetFramework(framework);
  Orka::Platform::SetProcessExit(new PageExit(framework));
  // The page's files do not change while it plays.
  Orka::Platform::SetFileWatch(nullptr);

  auto* application = new Mosa::CMosa(false);
  application->StartAt(start);
  if (paused) application->StartPaused();
  framework->SetStatusSource([application] { return application->GetDemoTime(); },
                             MusicSeconds);
  return application->Run(true);
}
