// Process entry: parses the options, moves to the work folder, constructs
// the builders, the framework, the file watch and the application, and runs the
// application full screen (the framework's options may make it windowed or
// headless), as the player or, with --edit, as the editor. Option errors
// end the process with exit code 2. Otherwise it
// ends with the framework's exit code, which is 0 unless the framework could
// not do its job (no device, an offline-render folder it cannot write), so
// scripts that render frames see such failures; a profile file that cannot
// be written ends it with exit code 1 before anything runs. A write past
// the file-size limit fails like any other write.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "app/application.h"
#include "app/builder_set.h"
#include "app/class_list.h"
#include "app/console_output.h"
#include "app/profile_session.h"
#include "app/program_options.h"
#include "app/quiet_output.h"
#include "demo/sync.h"
#include "demo/sync_client.h"
#include "editor/mosa.h"
#include "platform/file_watch.h"
#include "platform/framework.h"
#include "platform/memory.h"
#include "platform/services.h"
#include "platform/startup_trace.h"
#include "platform/window/sdl_framework.h"

namespace {

constexpr int kOptionError = 2;

Orka::Platform::SdlFrameworkOptions FrameworkOptions(const Orka::App::CProgramOptions& options) {
  Orka::Platform::SdlFrameworkOptions framework;
  framework.forceWindowed = options.windowed;
  framework.width = options.width;
  framework.height = options.height;
  framework.offscreen = options.offscreen;
  framework.renderDir = options.renderDir;
  framework.captureFile = options.captureFile;
  framework.fps = options.fps;
  framework.frames = options.frames;
  return framework;
}

// The rate of the sync rows: the rate file's, with what the options give
// in its place; given options are kept in the file, so that the player and
// the editor of the folder agree.
void ConfigureSyncRate(const Orka::App::CProgramOptions& options) {
  const Mosa::CSyncRate stored = Mosa::ReadSyncRateFile(Mosa::kSyncRateFileName);
  Mosa::CSyncRate rate = stored;
  if (options.syncBpm) rate.bpm = *options.syncBpm;
  if (options.syncRowsPerBeat) rate.rowsPerBeat = *options.syncRowsPerBeat;
  if ((options.syncBpm || options.syncRowsPerBeat) && rate != stored)
    Mosa::WriteSyncRateFile(Mosa::kSyncRateFileName, rate);
  Mosa::GetSync().SetRate(rate);
}

int RunProgram(const Orka::App::CProgramOptions& options) {
  // A profile that cannot be written stops the run before it starts.
  std::unique_ptr<Orka::App::CProfileSession> profile;
  if (!options.profileFile.empty()) {
    profile = std::make_unique<Orka::App::CProfileSession>();
    std::string error;
    if (!profile->Start(options.profileFile, &error)) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  // --quiet: the trace of reading and writing is left out, the rest stays.
  // Developer diagnostics only when asked for; each error at most once a second.
  Orka::App::CConsoleOutput console(
      Orka::Platform::GetDebugOutput(),
      options.verbose || Orka::App::CConsoleOutput::VerboseFromEnvironment());
  Orka::Platform::SetDebugOutput(&console);
  // --quiet: the trace of reading and writing is left out, the rest stays.
  Orka::App::CQuietOutput quiet(Orka::Platform::GetDebugOutput());
  if (options.quiet) Orka::Platform::SetDebugOutput(&quiet);
  Orka::App::CBuilderSet builders;
  ConfigureSyncRate(options);
  std::unique_ptr<Mosa::CSyncClient> tracker;
  if (options.sync)
    tracker =
        std::make_unique<Mosa::CSyncClient>(Mosa::GetSync(), options.syncHost, options.syncPort);
  Orka::Platform::SdlFramework framework(FrameworkOptions(options));
  Orka::Platform::SetFramework(&framework);
  // Files the demo uses are reloaded when they change on disk, except in
  // offline output, which shows the demo as it was when the run began.
  std::unique_ptr<Orka::Platform::FileWatch> watch;
  if (options.renderDir.empty() && options.captureFile.empty())
    watch = Orka::Platform::CreateSystemFileWatch();
  Orka::Platform::SetFileWatch(watch.get());
  int exitCode = 0;
  {
    auto application = std::make_unique<Mosa::CMosa>(options.edit);
    // Offline output without a frame limit ends only with the demo.
    if ((!options.renderDir.empty() || !options.captureFile.empty()) && options.frames == 0)
      application->RefuseEndlessDemo();
    if (profile) application->SetProfiler(&profile->Profiler());
    if (options.loop) application->LoopDemo();
    application->StartAt(options.start);
    if (tracker) application->FollowTracker(tracker.get());
    // Full screen unless the framework's options say otherwise.
    exitCode = application->Run(true);
    // The device and its context still exist: the last GPU times can be read.
    if (profile && !profile->Finish() && exitCode == 0) exitCode = 1;
  }
  Orka::Platform::SetFileWatch(nullptr);
  Orka::Platform::SetFramework(nullptr);
  Orka::Platform::SetDebugOutput(nullptr);
  return exitCode < 0 ? 1 : exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  Orka::Platform::TraceStartup("main");
  // A write past the file-size limit is then an ordinary failed write
  // (EFBIG) that the writer reports, instead of a signal that ends the
  // program with the editor's edits and leaves half-written files behind.
  signal(SIGXFSZ, SIG_IGN);
  Orka::Platform::KeepFreedMemoryForReuse();
  const std::string programName = argc > 0 && argv[0] ? argv[0] : "mosa";
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  Orka::App::CProgramOptions options;
  std::string error;
  if (!Orka::App::ParseProgramOptions(args, &options, &error)) {
    std::cerr << programName << ": " << error << "\n" << Orka::App::ProgramUsage(programName);
    return kOptionError;
  }
  if (options.help) {
    std::cout << Orka::App::ProgramUsage(programName);
    return 0;
  }
  if (options.listClasses) {
    Orka::App::CBuilderSet builders;
    std::cout << Orka::App::ClassListText(Orka::App::RegisteredClasses());
    return 0;
  }
  {
    std::error_code ignored;
    Orka::App::AnchorOutputPaths(&options, std::filesystem::current_path(ignored).string());
  }
  if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) {
    std::cerr << programName << ": cannot work in \"" << options.dir
              << "\": " << std::strerror(errno) << "\n";
    return kOptionError;
  }
  return RunProgram(options);
}
