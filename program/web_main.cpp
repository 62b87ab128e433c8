// Process entry of the web player: the page calls main once the demo's
// files are in the file system, with the start time in seconds and then
// any of "paused", "fps=N" and "frames=N" (the page's ?t=, &paused=1,
// &fps= and &frames=: a fixed step as --render takes it). It builds what the
// desktop's main builds, on the web framework and the page's services, and
// runs the player; the browser's frame loop then keeps it going, so main
// never returns and everything it makes lives for the page's lifetime.
#include <cstdlib>
#include <string>

#include "app/builder_set.h"
#include "demo/music_transport.h"
#include "editor/mosa.h"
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

// N of "name=N" among the arguments, 0 when absent or not a whole number
// from 1 to limit.
uint64_t Count(int argc, char** argv, const std::string& name, uint64_t limit) {
  const std::string prefix = name + "=";
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(prefix, 0) != 0) continue;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(arg.c_str() + prefix.size(), &end, 10);
    if (end && *end == '\0' && value >= 1 && value <= limit) return value;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  double start = 0.0;
  if (argc > 1) {
    char* end = nullptr;
    const double parsed = std::strtod(argv[1], &end);
    if (end != argv[1] && parsed > 0.0 && parsed < 1e9) start = parsed;
  }
  bool paused = false;
  for (int i = 2; i < argc; ++i) paused = paused || std::string(argv[i]) == "paused";
  const uint32_t fps = static_cast<uint32_t>(Count(argc, argv, "fps", 1000));
  const uint64_t frames = Count(argc, argv, "frames", 100000000);

  auto* builders = new Orka::App::CBuilderSet;
  (void)builders;
  auto* framework = new Orka::Platform::WebFramework;
  Orka::Platform::SetFramework(framework);
  if (fps) framework->SetFixedStep(fps, frames);
  Orka::Platform::SetProcessExit(new PageExit(framework));
  // The page's files do not change while it plays.
  Orka::Platform::SetFileWatch(nullptr);

  auto* application = new Mosa::CMosa(false);
  application->StartAt(start);
  if (paused) application->StartPaused();
  framework->SetStatusSource([application] { return application->GetDemoTime(); },
                             [] { return Mosa::GetMusicTransport().Seconds(); });
  return application->Run(true);
}
