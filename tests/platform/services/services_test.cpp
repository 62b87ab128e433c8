// The system services: the process-wide slots, the real implementations
// that run without a display, and the recording stand-ins.
#include "platform/services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/services/recording_services.h"

namespace Orka::Platform {
namespace {

TEST(ServicesTest, ScopedRecordersReplaceAndRestoreEverySlot) {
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

    services.timer.Set(0xFFFFFFF0u);
    services.timer.Advance(0x20);
    EXPECT_EQ(GetTimer().Milliseconds(), 0x10u) << "wraps at 2^32";
    GetMessageBoxes().Show("Can't open file", "error");
    DebugString("BASS DESYNC!\n");
    DebugString("Reading texture file ");
    PrintString("RD 12\n");
    GetCursors().Set(CursorShape::kSizeWE);
    GetWindowTitle().Set("demo.dem");
    services.processLauncher.exitCode = 3;
    EXPECT_EQ(GetProcessLauncher().RunAndWait("rar", {"a", "-p", "x.bin"}, "demo"), 3);
    GetProcessExit().Exit(0);

    EXPECT_EQ(services.messageBoxes.shown,
              (std::vector<ShownMessageBox>{{"Can't open file", "error"}}));
    EXPECT_EQ(services.debugOutput.debug,
              (std::vector<std::string>{"BASS DESYNC!\n", "Reading texture file "}));
    EXPECT_EQ(services.debugOutput.DebugText(), "BASS DESYNC!\nReading texture file ");
    EXPECT_EQ(services.debugOutput.PrintedText(), "RD 12\n");
    EXPECT_EQ(services.cursors.Current(), CursorShape::kSizeWE);
    EXPECT_EQ(services.windowTitle.titles, (std::vector<std::string>{"demo.dem"}));
    EXPECT_EQ(services.processLauncher.launches,
              (std::vector<Launch>{{"rar", {"a", "-p", "x.bin"}, "demo"}}));
    EXPECT_EQ(services.processExit.codes, (std::vector<int>{0}));
  }
  EXPECT_EQ(&GetTimer(), defaultTimer);
  EXPECT_EQ(&GetDebugOutput(), defaultDebug);
  EXPECT_EQ(&GetProcessExit(), defaultExit);
}

TEST(ServicesTest, SettingNullRestoresTheDefault) {
  Timer* defaultTimer = &GetTimer();
  RecordingTimer timer;
  SetTimer(&timer);
  EXPECT_EQ(&GetTimer(), &timer);
  SetTimer(nullptr);
  EXPECT_EQ(&GetTimer(), defaultTimer);
}

TEST(ServicesTest, RealTimerCountsMilliseconds) {
  const uint32_t first = GetTimer().Milliseconds();
  const uint32_t second = GetTimer().Milliseconds();
  EXPECT_LT(uint32_t(second - first), 1000u);  // never goes back
}

TEST(ServicesTest, DebugOutputWritesEachMessageAsGiven) {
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
  GetMessageBoxes().Show("Demo file not found", "error");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: Demo file not found\n");
}

TEST(ServicesTest, HeadlessScreenAndCursorsAreHarmless) {
  EXPECT_EQ(GetScreenInfo().DpiY(), 96);
  GetCursors().Set(CursorShape::kNone);
  GetCursors().Set(CursorShape::kArrow);
  GetWindowTitle().Set("no window");
}

class ProcessLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("mosa_launch_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "marker") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(ProcessLauncherTest, ReturnsTheExitCodeAndPassesArgumentsLiterally) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int exitCode;
  };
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
  EXPECT_EQ(GetProcessLauncher().RunAndWait("test", {"-f", "marker"}, folder.string()), 0);
  EXPECT_EQ(GetProcessLauncher().RunAndWait("test", {"-f", "marker"}, ""), 1);
  EXPECT_EQ(std::filesystem::current_path().string(), cwd) << "the caller's folder stays";
  EXPECT_NE(GetProcessLauncher().RunAndWait("true", {}, (folder / "missing").string()), 0);
}

}  // namespace
}  // namespace Orka::Platform
