// The system services: the process-wide slots, the real implementations
// that run without a display, and the recording stand-ins.
#include "platform/services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>

#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"

namespace Orka::Platform {
namespace {

// Tests the process-wide service slots twice: with recorders installed, then with the defaults
// that run without a window system. Calls go in through the global accessors and helpers, and the
// recorders' lists or the captured standard streams show what arrived. The launcher tests start
// real child processes in a folder of their own and judge them by exit code, status, error text
// and the files they leave. The slots are shared by the whole process, so a test that replaces one
// has to put it back before it ends, by leaving a scope or by setting null.
TEST(ServicesTest, ScopedRecordersReplaceAndRestoreEverySlot) {
  // Taken before the recorders go in; the comparison after the inner scope shows that its end put
  // the earlier services back.
  Timer* defaultTimer = &GetTimer();
  DebugOutput* defaultDebug = &GetDebugOutput();
  ProcessExit* defaultExit = &GetProcessExit();
  {
    ScopedRecordingServices services;
    EXPECT_EQ(&GetTimer(), &services.timer);
    EXPECT_EQ(&GetMessageBoxes(), &services.messageBoxes);
    EXPECT_EQ(&GetDebugOutput(), &services.debugOutput);
    EXPECT_EQ(&GetCursors(), &services.cursors);
    EXPECT_EQ(&GetWindowTitle(), &services.windowTitle);
    EXPECT_EQ(&GetScreenInfo(), &services.screenInfo);
    EXPECT_EQ(&GetProcessLauncher(), &services.processLauncher);
    EXPECT_EQ(&GetProcessExit(), &services.processExit);

    // 0xFFFFFFF0 + 0x20 is 0x100000010, and the low 32 bits of that are the 0x10 expected below.
    services.timer.Set(0xFFFFFFF0u);
    services.timer.Advance(0x20);
    EXPECT_EQ(GetTimer().Milliseconds(), 0x10u) << "wraps at 2^32";
    GetMessageBoxes().Show("Can't open file", "error");
    // DebugString and PrintString land in separate lists. A call is one entry even without a
    // newline, so the two debug calls stay two entries and DebugText joins them.
    DebugString("BASS DESYNC!\n");
    DebugString("Reading texture file ");
    PrintString("RD 12\n");
    GetCursors().Set(CursorShape::kSizeWE);
    GetWindowTitle().Set("demo.dem");
    // Set to something other than 0, so the 3 returned below can be told from a default success.
    services.processLauncher.exitCode = 3;
    EXPECT_EQ(GetProcessLauncher().RunAndWait("rar", {"a", "-p", "x.bin"}, "demo"), 3);
    // The test carries on after this call: the recorder notes the code and returns instead of
    // ending the process.
    GetProcessExit().Exit(0);

    EXPECT_EQ(services.messageBoxes.shown,
              (std::vector<ShownMessageBox>{{"Can't open file", "error"}}));
    EXPECT_EQ(services.debugOutput.debug,
              (std::vector<std::string>{"BASS DESYNC!\n", "Reading texture file "}));
    EXPECT_EQ(services.debugOutput.DebugText(), "BASS DESYNC!\nReading texture file ");
    EXPECT_EQ(services.debugOutput.PrintedText(), "RD 12\n");
    EXPECT_EQ(services.cursors.Current(), CursorShape::kSizeWE);
    EXPECT_EQ(services.windowTitle.titles, (std::vector<std::string>{"demo.dem"}));
    // Filled in member by member; the members not named keep their defaults, and the launch
    // recorded from RunAndWait has to equal the result.
    Launch expected;
    expected.program = "rar";
    expected.args = {"a", "-p", "x.bin"};
    expected.workDir = "demo";
    EXPECT_EQ(services.processLauncher.launches, std::vector<Launch>{expected});
    EXPECT_EQ(services.processExit.codes, (std::vector<int>{0}));
  }
  EXPECT_EQ(&GetTimer(), defaultTimer);
  EXPECT_EQ(&GetDebugOutput(), defaultDebug);
  EXPECT_EQ(&GetProcessExit(), defaultExit);
}

TEST(ServicesTest, SettingNullRestoresTheDefault) {
  Timer* defaultTimer = &GetTimer();
  RecordingTimer timer;
  // The slot holds the address of a local object, so it must be cleared before the test returns.
  // The check in between is an EXPECT, which lets the reset run even when it fails.
  SetTimer(&timer);
  EXPECT_EQ(&GetTimer(), &timer);
  SetTimer(nullptr);
  EXPECT_EQ(&GetTimer(), defaultTimer);
}

TEST(ServicesTest, RealTimerCountsMilliseconds) {
  const uint32_t first = GetTimer().Milliseconds();
  const uint32_t second = GetTimer().Milliseconds();
  // Unsigned subtraction stays right across a wrap: from 0xFFFFFFFE to 1 it gives 3. A timer that
  // went back by 1 would give 0xFFFFFFFF and fail.
  EXPECT_LT(uint32_t(second - first), 1000u);  // never goes back
}

TEST(ServicesTest, DebugOutputWritesEachMessageAsGiven) {
  // GoogleTest allows one capture of a stream at a time, so each capture is ended by its
  // GetCaptured call before another begins. The message without a newline shows that none is
  // added.
  testing::internal::CaptureStderr();
  DebugString("Error, unknown virtualvariable\n");
  DebugString("no newline");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error, unknown virtualvariable\nno newline");
  testing::internal::CaptureStdout();
  PrintString("RD 1\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "RD 1\n");
}

TEST(ServicesTest, MessageBoxWithoutWindowSystemIsOneLineOnStandardError) {
  testing::internal::CaptureStderr();
  // Show takes the text first and the caption second, while the line written puts the caption in
  // front.
  GetMessageBoxes().Show("Demo file not found", "error");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: Demo file not found\n");
}

TEST(ServicesTest, HeadlessScreenAndCursorsAreHarmless) {
  EXPECT_EQ(GetScreenInfo().DpiY(), 96);
  // These calls have no expectation of their own; they pass by returning when there is no window
  // to act on.
  GetCursors().Set(CursorShape::kNone);
  GetCursors().Set(CursorShape::kArrow);
  GetWindowTitle().Set("no window");
}

// Each test gets a folder holding a file named marker, so a child that looks for the relative name
// reveals which folder it runs in.
class ProcessLauncherTest : public ::testing::Test {
 protected:
  // A folder of each test's own: the suite's cases run in parallel.
  void SetUp() override { std::ofstream(folder / "marker") << "x"; }
  // Declared before folder because members are initialised in this order and folder is built from
  // its path.
  Mosa::Testing::TempFolder scratch;
  std::filesystem::path folder{scratch.Path()};
};

TEST_F(ProcessLauncherTest, ReturnsTheExitCodeAndPassesArgumentsLiterally) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int exitCode;
  };
  // The program test compares its first and third argument. The long one equals itself only if it
  // arrives unsplit: a shell would cut it at the semicolon and run the $(x) part. A killed child
  // and one that never started both come back as -1 here; Run tells them apart.
  const Case cases[] = {
      {"true", {}, 0},
      {"false", {}, 1},
      // Shell syntax in an argument is just bytes.
      {"test", {"a;b $(x) *", "=", "a;b $(x) *"}, 0},
      {"test", {"x", "=", "y"}, 1},
      {"sh", {"-c", "exit 42"}, 42},
      {"sh", {"-c", "kill -9 $$"}, -1},  // killed: no exit code
      {"/nonexistent/program", {}, -1},  // could not start
      {"", {}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetProcessLauncher().RunAndWait(c.program, c.args, ""), c.exitCode) << c.program;
}

TEST_F(ProcessLauncherTest, RunsInTheGivenWorkingFolder) {
  const std::string cwd = std::filesystem::current_path().string();
  // The name marker is relative, so 0 means the child ran in the fixture's folder. With an empty
  // working folder it runs in the caller's, where there is no marker, and test returns 1.
  EXPECT_EQ(GetProcessLauncher().RunAndWait("test", {"-f", "marker"}, folder.string()), 0);
  EXPECT_EQ(GetProcessLauncher().RunAndWait("test", {"-f", "marker"}, ""), 1);
  EXPECT_EQ(std::filesystem::current_path().string(), cwd) << "the caller's folder stays";
  // The program true returns 0 whenever it runs, so any other value shows that a missing working
  // folder kept it from starting.
  EXPECT_NE(GetProcessLauncher().RunAndWait("true", {}, (folder / "missing").string()), 0);
}

// Reads a whole file.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, which then fails the comparison with
  // the expected text.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ProcessLauncherTest, SetsTheEnvironmentAndRedirectsTheStreams) {
  ::setenv("MOSA_LAUNCH_KEPT", "kept", 1);
  ::setenv("MOSA_LAUNCH_REPLACED", "old", 1);
  LaunchRequest request;
  request.program = "sh";
  // Reads its input (nothing), then reports the variables on both streams.
  request.args = {"-c",
                  "read line; echo \"in=[$line]\"; echo \"$MOSA_LAUNCH_KEPT $MOSA_LAUNCH_REPLACED "
                  "$MOSA_LAUNCH_ADDED\"; echo err >&2; env | grep -c '^MOSA_LAUNCH_REPLACED='"};
  // MOSA_LAUNCH_KEPT is left out on purpose: the child can have it only by inheriting the caller's
  // environment. The added value holds a space and a second equals sign, which must both survive.
  request.environment = {"MOSA_LAUNCH_REPLACED=new", "MOSA_LAUNCH_ADDED=a b=c"};
  request.outputFile = (folder / "out.log").string();
  // With null input the read meets the end at once and line stays empty, which gives in=[].
  // Otherwise the shell would read from the test's own standard input.
  request.nullInput = true;
  request.workDir = "/";
  // Longer than what the child writes, so a file opened without truncation would keep a tail of
  // this text and fail the comparison.
  std::ofstream(folder / "out.log") << "an older log, longer than the new one ... ... ... ... ...";
  const LaunchResult result = GetProcessLauncher().Run(request);
  // The script's exit code is that of grep, the last command of its pipeline, which is 0 when at
  // least one line matched. A variable present twice would turn the final 1 of the log into a 2.
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(FileText(folder / "out.log"), "in=[]\nkept new a b=c\nerr\n1\n")
      << "the file is truncated, stderr follows stdout, a replaced variable is there once";
  EXPECT_STREQ(::getenv("MOSA_LAUNCH_REPLACED"), "old") << "the caller's environment stays";
  EXPECT_EQ(::getenv("MOSA_LAUNCH_ADDED"), nullptr);
  ::unsetenv("MOSA_LAUNCH_KEPT");
  ::unsetenv("MOSA_LAUNCH_REPLACED");
}

TEST_F(ProcessLauncherTest, RelativeOutputFileIsTheCallersNotTheWorkingFolders) {
  // The current folder belongs to the whole process. It is put back right after the run, before
  // the checks and before the temporary folder goes away.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::create_directories(folder / "work");
  std::filesystem::current_path(folder);
  LaunchRequest request;
  request.program = "pwd";
  request.workDir = "work";
  // Seen from the caller this is folder/pwd.log, seen from the child's working folder it would be
  // folder/work/pwd.log. The test expects the first.
  request.outputFile = "pwd.log";
  const LaunchResult result = GetProcessLauncher().Run(request);
  std::filesystem::current_path(previous);
  EXPECT_TRUE(result.Succeeded());
  // Links are resolved in the expected path, since pwd may print the real path when the temporary
  // folder is reached through a link.
  EXPECT_EQ(FileText(folder / "pwd.log"),
            std::filesystem::canonical(folder / "work").string() + "\n");
}

TEST_F(ProcessLauncherTest, TellsHowTheProgramEnded) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string workDir, outputFile;
    LaunchResult::Status status;
    int code;
    std::string error;
  };
  using S = LaunchResult::Status;
  const std::string missing = (folder / "missing").string();
  // A signal is reported with its number, so SIGTERM gives 15 rather than -1. The marker exists
  // but has no execute permission, hence its different error. A missing working folder or output
  // folder also counts as not started, although the program true itself exists.
  const Case cases[] = {
      {"sh", {"-c", "exit 7"}, "", "", S::kExited, 7, ""},
      {"sh", {"-c", "kill -TERM $$"}, "", "", S::kSignalled, 15, ""},
      {missing + "/rar", {}, "", "", S::kNotStarted, -1, "No such file or directory"},
      {(folder / "marker").string(), {}, "", "", S::kNotStarted, -1, "Permission denied"},
      {"true", {}, missing, "", S::kNotStarted, -1, "No such file or directory"},
      {"true", {}, "", missing + "/out.log", S::kNotStarted, -1, "No such file or directory"},
      {"", {}, "", "", S::kNotStarted, -1, "no program"},
  };
  for (const Case& c : cases) {
    LaunchRequest request;
    request.program = c.program;
    request.args = c.args;
    request.workDir = c.workDir;
    request.outputFile = c.outputFile;
    const LaunchResult result = GetProcessLauncher().Run(request);
    EXPECT_EQ(result.status, c.status) << c.program << " in " << c.workDir;
    EXPECT_EQ(result.code, c.code) << c.program;
    EXPECT_EQ(result.error, c.error) << c.program;
    // Holds for the program that ran and exited with 7 as well: success needs exit code 0, not
    // just a start.
    EXPECT_FALSE(result.Succeeded());
  }
}

TEST(ServicesTest, RecordingLauncherAnswersAsToldAndKeepsEveryRequest) {
  RecordingProcessLauncher launcher;
  LaunchRequest request;
  request.program = "rar";
  request.environment = {"RAR=-hpx"};
  launcher.exitCode = 2;
  EXPECT_EQ(launcher.Run(request).code, 2);
  // From here the start error outweighs the exit code 2 still set above: Run reports kNotStarted
  // and RunAndWait returns -1.
  launcher.startError = "No such file or directory";
  const LaunchResult failed = launcher.Run(request);
  EXPECT_EQ(failed.status, LaunchResult::Status::kNotStarted);
  EXPECT_EQ(failed.error, "No such file or directory");
  EXPECT_EQ(launcher.RunAndWait("rar", {}, ""), -1);
  // Launches told to fail are recorded too, so two Run calls and one RunAndWait make three. The
  // check is fatal because the next line indexes the list.
  ASSERT_EQ(launcher.launches.size(), 3u);
  EXPECT_EQ(launcher.launches[0], request);
}

}  // namespace
}  // namespace Orka::Platform
