// The program in a real X window, driven as a user would: it opens its
// window with the engine's title, keeps running, and the Escape key closes
// it. Runs on an Xvfb server of its own; skips where Xvfb or xdotool is
// missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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
  ChildOptions options;
  options.workDir = work.Path();
  options.env = {"DISPLAY=" + display.Display(), "SDL_AUDIODRIVER=dummy"};
  options.timeoutSeconds = 60;
  ChildProcess program;
  ASSERT_TRUE(program.Start({MosaProgram(), "--windowed"}, options));

  const std::string window = FindWindow(display.Display(), "Zef 2005 Window", 20);
  ASSERT_FALSE(window.empty()) << "no window titled \"Zef 2005 Window\"";

  // Still running a second later: the frame loop goes on until closed.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(program.Running());

  // A key sent before the window has the keyboard focus is lost, which a
  // loaded machine makes likely: focus and press again until the program
  // has gone, for a while.
  ChildOptions xdotool;
  xdotool.env = {"DISPLAY=" + display.Display()};
  for (int attempt = 0; attempt < 20 && program.Running(); ++attempt) {
    RunChild({"xdotool", "windowfocus", "--sync", window}, xdotool);
    RunChild({"xdotool", "key", "--window", window, "Escape"}, xdotool);
    for (int wait = 0; wait < 50 && program.Running(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  const ChildOutcome outcome = program.Wait();
  EXPECT_FALSE(outcome.timedOut) << "Escape did not close the window";
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

}  // namespace
