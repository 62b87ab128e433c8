// The program in a real X window, driven as a user would: it opens its
// window with the engine's title, keeps running, and the Escape key closes
// it. Runs on an Xvfb server of its own; skips where Xvfb or xdotool is
// missing. The work folder holds a document that plays for an hour, so no
// message box about a missing "demo.dem" takes the program's loop (under
// Xvfb without a window manager nobody could answer it).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "demo/demo.h"
#include "demo/demo_document.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"

namespace {

using namespace Mosa::Testing;

// Polls xdotool until a window with that exact name exists; its id, or
// empty after the time limit.
std::string FindWindow(const std::string& display, const std::string& name, double seconds) {
  ChildOptions options;
  options.env = {"DISPLAY=" + display};
  options.timeoutSeconds = 10;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    const ChildOutcome found =
        RunChild({"xdotool", "search", "--name", "^" + name + "$"}, options);
    if (found.exitCode == 0 && !found.out.empty()) return found.out.substr(0, found.out.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

TEST(WindowTest, OpensTitledWindowThatEscapeCloses) {
  if (!std::filesystem::exists(MosaProgram())) GTEST_SKIP() << "no mosa built";
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  XvfbDisplay display;
  if (!display.Available()) GTEST_SKIP() << "no Xvfb server";

  TempFolder work;
  {
    Orka::Platform::ScopedRecordingServices quiet;  // the writer's trace stays here
    Mosa::CDemo demo;
    demo.FindGroup("main")->length = 3600.0;
    ASSERT_TRUE(Mosa::SaveDemo(work.File(Mosa::kDemoDocumentName), demo));
  }
  ChildOptions options;
  options.workDir = work.Path();
  options.env = {"DISPLAY=" + display.Display(), "SDL_AUDIODRIVER=dummy"};
  options.timeoutSeconds = 60;
  ChildProcess program;
  ASSERT_TRUE(program.Start({MosaProgram(), "--windowed"}, options));

  const std::string window = FindWindow(display.Display(), "Zef 2005 Window", 60);
  ASSERT_FALSE(window.empty()) << "no window titled \"Zef 2005 Window\"; the program "
                               << (program.Running() ? "still runs" : "has ended") << ":\n"
                               << program.ErrSoFar();

  // The first frame reads the document (its "RD " trace lines); still
  // running a second later: the frame loop goes on until closed.
  ASSERT_TRUE(program.WaitForOutput("RD ", 60)) << program.ErrSoFar();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(program.Running()) << program.ErrSoFar();

  // A key sent before the window has the keyboard focus is lost, which a
  // loaded machine makes likely: focus and press again until the program
  // has gone, for a generous while.
  ChildOptions xdotool;
  xdotool.env = {"DISPLAY=" + display.Display()};
  xdotool.timeoutSeconds = 10;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (program.Running() && std::chrono::steady_clock::now() < deadline) {
    RunChild({"xdotool", "windowfocus", "--sync", window}, xdotool);
    RunChild({"xdotool", "key", "--window", window, "Escape"}, xdotool);
    const auto pressed = std::chrono::steady_clock::now();
    while (program.Running() && std::chrono::steady_clock::now() < pressed + std::chrono::seconds(1))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  const ChildOutcome outcome = program.Wait();
  EXPECT_FALSE(outcome.timedOut) << "Escape did not close the window";
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_THAT(outcome.err, ::testing::Not(::testing::HasSubstr("File doesn't exist")))
      << "the document was found: no message box stood in the way";
}

}  // namespace
