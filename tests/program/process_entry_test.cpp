// The program's entry as a user meets it: option errors, --help, a
// missing work folder, offline rendering of a demo that would never end,
// the start-up trace and when FFmpeg is loaded, from a start time and in a
// loop, --quiet, and the headless player's end on a quit signal, by running
// the built executable.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "demo/document_records.h"
#include "tests/support/child_process.h"

namespace {

using Mosa::Testing::ChildOutcome;

class ProcessEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(Mosa::Testing::MosaProgram()))
      GTEST_SKIP() << "no " << Mosa::Testing::MosaProgram() << " built";
  }

  ChildOutcome Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{Mosa::Testing::MosaProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Mosa::Testing::RunChild(argv);
  }

  Mosa::Testing::TempFolder scratch_;
};

TEST_F(ProcessEntryTest, HelpListsTheOptions) {
  const ChildOutcome outcome = Run({"--help"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_NE(outcome.out.find("--render FOLDER"), std::string::npos) << outcome.out;
  for (const char* key : {"Space", "Left, Right", "Shift", "Home", "F1", "Escape"})
    EXPECT_NE(outcome.out.find(key), std::string::npos) << key;
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
}

TEST_F(ProcessEntryTest, OptionErrorsShowTheUsageAndExitWith2) {
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate"},
      {"--size", "big"},
      {"--render", "out"},
      {"--start", "-2"},
      {"--start", "soon"},
      {"--start"},
      {"--render", "out", "--fps", "30", "--loop"}};
  for (const auto& args : cases) {
    const ChildOutcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, 2) << args[0];
    EXPECT_NE(outcome.err.find("Usage:"), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  }
}

TEST_F(ProcessEntryTest, AMissingWorkFolderIsAnError) {
  const ChildOutcome outcome = Run({"--dir", scratch_.File("absent")});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_NE(outcome.err.find("absent"), std::string::npos) << outcome.err;
}

// A document of empty groups with these names and lengths.
std::string GroupsDocument(const std::vector<std::pair<std::string, double>>& groups) {
  Mosa::DocumentRecords records;
  for (const auto& [name, length] : groups) records.groups.push_back({"CGroup", name, length, {}});
  std::ostringstream out(std::ios::binary);
  Mosa::WriteDocumentRecords(out, records);
  return out.str();
}

// Offline rendering of a demo that would never end is refused, before a
// frame is written, unless --frames bounds it; a demo that ends renders.
TEST_F(ProcessEntryTest, RenderingADemoThatNeverEndsNeedsFrames) {
  struct Case {
    const char* name;
    std::string document;
    std::vector<std::string> extra;
    int exitCode;
    std::string error;  // empty: frames are written
  };
  const std::string never = ", so the demo never ends; --frames N renders N frames of it";
  const Case cases[] = {
      {"no main", GroupsDocument({{"intro", 1.0}}), {}, 1,
       "ERROR: cannot render demo.dem: it has no group \"main\"" + never},
      {"no groups", GroupsDocument({}), {}, 1,
       "ERROR: cannot render demo.dem: it holds no groups" + never},
      {"endless main", GroupsDocument({{"main", std::numeric_limits<double>::infinity()}}), {}, 1,
       "ERROR: cannot render demo.dem: its group \"main\" has no finite length" + never},
      {"no main, bounded", GroupsDocument({{"intro", 1.0}}), {"--frames", "2"}, 0, ""},
      {"short main", GroupsDocument({{"main", 0.05}}), {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mosa::Testing::TempFolder folder;
    std::ofstream(folder.File("demo.dem"), std::ios::binary) << c.document;
    std::vector<std::string> args = {"--offscreen", "--size", "64x48", "--dir", folder.Path(),
                                     "--render", folder.File("out"), "--fps", "30"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ChildOutcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
    const bool wroteFrames = std::filesystem::exists(folder.File("out/frame_00000.png"));
    if (c.error.empty()) {
      EXPECT_TRUE(wroteFrames);
    } else {
      EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
      EXPECT_FALSE(wroteFrames);
    }
  }
}

// The start-up lines of a traced run: milestones (spans give an empty
// name) and their times in ms.
struct StartupLines {
  std::vector<std::string> milestones;
  std::vector<double> times;
};

StartupLines ParseStartupLines(const std::string& err) {
  StartupLines parsed;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("startup ", 0) != 0) continue;
    std::istringstream fields(line.substr(8));
    double ms = -1.0;
    std::string unit;
    fields >> ms >> unit;
    EXPECT_EQ(unit, "ms") << line;
    parsed.times.push_back(ms);
    std::string rest;
    std::getline(fields, rest);
    const size_t name = rest.find_first_not_of(' ');
    // Spans give their duration first: "(+   1.2 ms) what".
    parsed.milestones.push_back(rest[name] == '(' ? std::string() : rest.substr(name));
  }
  return parsed;
}

// With MOSA_STARTUP_TRACE set, the milestones of start-up come in their
// order, times counting up from the launch time given (or from the first
// line for any other value) and never past the end of the run as the
// launcher saw it; the trace ends with the first frame. Without the
// variable nothing of the kind is written.
TEST_F(ProcessEntryTest, StartupTraceNamesTheMilestonesUpToTheFirstFrame) {
  Mosa::Testing::TempFolder folder;
  std::ofstream(folder.File("demo.dem"), std::ios::binary) << GroupsDocument({{"main", 0.2}});
  const std::vector<std::string> argv = {Mosa::Testing::MosaProgram(), "--offscreen", "--size",
                                         "64x48", "--dir", folder.Path(), "--render",
                                         folder.File("out"), "--fps", "30"};
  const std::vector<std::string> expected = {"main", "framework", "GL context", "GL device",
                                             "device created and reset", "document read",
                                             "demo prepared", "load frame", "first frame"};
  for (const bool fromLaunch : {true, false}) {
    SCOPED_TRACE(fromLaunch ? "from the launch" : "from the first line");
    using Clock = std::chrono::steady_clock;
    const Clock::time_point launched = Clock::now();
    const auto launchNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(launched.time_since_epoch()).count();
    Mosa::Testing::ChildOptions traced;
    traced.env = {"MOSA_STARTUP_TRACE=" + (fromLaunch ? std::to_string(launchNs) : "1")};
    const ChildOutcome outcome = Mosa::Testing::RunChild(argv, traced);
    const double lifetimeMs =
        std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

    const StartupLines parsed = ParseStartupLines(outcome.err);
    size_t next = 0;
    for (const std::string& milestone : parsed.milestones)
      if (next < expected.size() && milestone == expected[next]) ++next;
    EXPECT_EQ(next, expected.size()) << outcome.err;
    ASSERT_FALSE(parsed.milestones.empty());
    EXPECT_EQ(parsed.milestones.back(), "first frame") << outcome.err;
    EXPECT_GE(parsed.times.front(), 0.0) << outcome.err;
    for (size_t i = 1; i < parsed.times.size(); ++i)
      EXPECT_LE(parsed.times[i - 1], parsed.times[i]) << outcome.err;
    EXPECT_LE(parsed.times.back(), lifetimeMs + 0.1) << outcome.err;
  }

  Mosa::Testing::ChildOptions untraced;
  untraced.unsetEnv = {"MOSA_STARTUP_TRACE"};
  const ChildOutcome plain = Mosa::Testing::RunChild(argv, untraced);
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.err.find("startup "), std::string::npos) << plain.err;
}

// FFmpeg's libraries (and the hundred more they bring) are loaded only by
// what needs them: a render of a demo without video never loads them, a
// capture does. The dynamic loader lists what it loads (LD_DEBUG=files).
TEST_F(ProcessEntryTest, FfmpegIsLoadedOnlyWhenAVideoIsMade) {
  Mosa::Testing::TempFolder folder;
  std::ofstream(folder.File("demo.dem"), std::ios::binary) << GroupsDocument({{"main", 0.1}});
  const std::vector<std::string> common = {Mosa::Testing::MosaProgram(), "--offscreen", "--size",
                                           "64x48", "--dir", folder.Path(), "--fps", "30"};
  Mosa::Testing::ChildOptions listing;
  listing.env = {"LD_DEBUG=files"};
  struct Case {
    const char* name;
    std::vector<std::string> output;
    bool loadsFfmpeg;
  };
  const Case cases[] = {
      {"frames", {"--render", folder.File("out")}, false},
      {"video", {"--capture", folder.File("out.mp4")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = common;
    argv.insert(argv.end(), c.output.begin(), c.output.end());
    const ChildOutcome outcome = Mosa::Testing::RunChild(argv, listing);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    ASSERT_NE(outcome.err.find("file=libSDL2"), std::string::npos) << "no loader listing";
    EXPECT_EQ(outcome.err.find("file=libavcodec.so") != std::string::npos, c.loadsFfmpeg);
  }
  EXPECT_TRUE(std::filesystem::exists(folder.File("out.mp4")));
}

// The frames a render of a document of one empty "main" writes, with extra
// options; the outcome in *outcome.
int RenderedFrames(double mainLength, const std::vector<std::string>& extra,
                   ChildOutcome* outcome) {
  Mosa::Testing::TempFolder folder;
  std::ofstream(folder.File("demo.dem"), std::ios::binary)
      << GroupsDocument({{"main", mainLength}});
  std::vector<std::string> args = {"--offscreen", "--size", "64x48", "--dir", folder.Path(),
                                   "--render", folder.File("out"), "--fps", "10"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<std::string> argv{Mosa::Testing::MosaProgram()};
  argv.insert(argv.end(), args.begin(), args.end());
  *outcome = Mosa::Testing::RunChild(argv);
  int frames = 0;
  if (std::filesystem::exists(folder.File("out")))
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("out")))
      frames += entry.path().extension() == ".png";
  return frames;
}

// Offline output renders from --start on, and a looping demo renders as many
// frames as --frames asks for, past the end of "main".
TEST_F(ProcessEntryTest, RenderingFromAStartTimeAndInALoop) {
  struct Case {
    const char* name;
    double length;
    std::vector<std::string> extra;
    int exitCode;
    int frames;
    std::string error;
  };
  const Case cases[] = {
      // Demo times 0.0 to 1.0 in steps of 0.1.
      {"whole", 1.0, {}, 0, 11, ""},
      // 0.5 to 1.0.
      {"from 0.5 s", 1.0, {"--start", "0.5"}, 0, 6, ""},
      {"from the end", 1.0, {"--start", "1"}, 0, 1, ""},
      {"looping", 1.0, {"--loop", "--frames", "25"}, 0, 25, ""},
      {"past the end", 1.0, {"--start", "1.5"}, 1, 0,
       "ERROR: cannot start demo.dem at 1.5 s: its group \"main\" ends at 1 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOutcome outcome;
    EXPECT_EQ(RenderedFrames(c.length, c.extra, &outcome), c.frames);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
    if (!c.error.empty()) {
      EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
    }
  }
}

// The lines of text without the progress lines, whose rates vary.
std::string StableLines(const std::string& text) {
  std::istringstream lines(text);
  std::string line, stable;
  while (std::getline(lines, line)) {
    if (line.find("frames/s") == std::string::npos && line.find("fps") == std::string::npos)
      stable += line + "\n";
  }
  return stable;
}

// --quiet leaves the trace of reading the document out of the standard
// output and changes nothing else the program writes there.
TEST_F(ProcessEntryTest, QuietLeavesOutTheTraceOfReading) {
  ChildOutcome loud, quiet;
  ASSERT_EQ(RenderedFrames(0.2, {}, &loud), 3);
  ASSERT_EQ(RenderedFrames(0.2, {"--quiet"}, &quiet), 3);
  EXPECT_EQ(loud.exitCode, 0) << loud.err;
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  // Every line but the trace, in order; the trace's "RD array ..." lines
  // carry an empty line of their own.
  std::istringstream lines(loud.out);
  std::string line, untraced;
  int traced = 0;
  while (std::getline(lines, line)) {
    if (!line.starts_with("RD ")) {
      untraced += line + "\n";
      continue;
    }
    ++traced;
    if (line.starts_with("RD array") && lines.peek() == '\n') std::getline(lines, line);
  }
  EXPECT_GT(traced, 0) << "reading a document traces it: " << loud.out;
  EXPECT_EQ(quiet.out, untraced);
  EXPECT_EQ(quiet.out.find("RD "), std::string::npos) << quiet.out;
  // The error stream keeps what it says (the progress line's rates aside).
  EXPECT_EQ(StableLines(quiet.err), StableLines(loud.err));
  EXPECT_NE(quiet.err.find("frames"), std::string::npos) << quiet.err;
}

// --dir names the demo's folder; output named relative goes where the
// command runs, not into the demo folder.
TEST_F(ProcessEntryTest, RelativeOutputGoesWhereTheCommandRuns) {
  Mosa::Testing::TempFolder demo, here;
  std::ofstream(demo.File("demo.dem"), std::ios::binary) << GroupsDocument({{"main", 0.1}});
  Mosa::Testing::ChildOptions options;
  options.workDir = here.Path();
  const ChildOutcome outcome = Mosa::Testing::RunChild(
      {Mosa::Testing::MosaProgram(), "--offscreen", "--size", "64x48", "--dir", demo.Path(),
       "--render", "out", "--fps", "10", "--profile", "p.csv"},
      options);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_TRUE(std::filesystem::exists(here.File("out/00000.png")) ||
              !std::filesystem::is_empty(here.File("out")));
  EXPECT_TRUE(std::filesystem::exists(here.File("p.csv")));
  EXPECT_FALSE(std::filesystem::exists(demo.File("out")));
  EXPECT_FALSE(std::filesystem::exists(demo.File("p.csv")));
}

// The headless live player (no window, the wall clock) ends on a quit
// request from the system as on the window's close: Ctrl+C or a plain
// kill stops it cleanly with exit code 0. The document plays for ever (no
// "main"), so only the signal ends it; it is sent once the document's load
// has traced itself, after the framework took over the signals.
TEST_F(ProcessEntryTest, AQuitSignalEndsTheHeadlessLivePlayerAsAWindowCloseDoes) {
  std::ofstream(scratch_.File("demo.dem"), std::ios::binary) << GroupsDocument({{"intro", 1.0}});
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    Mosa::Testing::ChildProcess program;
    Mosa::Testing::ChildOptions options;
    options.unsetEnv = {"DISPLAY"};
    options.env = {"SDL_AUDIODRIVER=dummy"};
    ASSERT_TRUE(program.Start(
        {Mosa::Testing::MosaProgram(), "--offscreen", "--size", "64x48", "--dir", scratch_.Path()},
        options));
    ASSERT_TRUE(program.WaitForOutput("RD ", 60)) << program.ErrSoFar();
    ASSERT_EQ(::kill(program.Pid(), signal), 0);
    const ChildOutcome outcome = program.Wait();
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  }
}

}  // namespace
