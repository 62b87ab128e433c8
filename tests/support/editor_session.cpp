// One editor run in a window, driven with xdotool and watched on the screen.
#include "tests/support/editor_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "app/builder_set.h"
#include "demo/effect.h"
#include "patterns/builder.h"

namespace Mosa::Testing {

using Orka::Platform::Image;
using Clock = std::chrono::steady_clock;

namespace {

// Finds the first "key=" in the text and reads the number behind it; atoi stops at the first
// character that is no digit, so later lines do no harm. A missing key gives 0, which callers
// cannot tell from a real 0.
int ShellValue(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + "=");
  return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + key.size() + 1);
}

// A line per thread of pid: its id, name, state and the processor time it
// has used (user and system, in clock ticks), read from /proc.
std::string ThreadTimes(pid_t pid) {
  std::string lines;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream statFile(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // "tid (name) state ppid ...": utime and stime are the 14th and 15th
    // fields; the name may hold spaces, so the fields count from its ")".
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
    if (fields.size() < 13) continue;
    lines += "  " + task.path().filename().string() + " " + stat.substr(open, close - open + 1) +
             " " + fields[0] + " cpu " +
             std::to_string(std::stoll(fields[11]) + std::stoll(fields[12])) + "\n";
  }
  return lines;
}

// A steady clock keeps deadlines unaffected by changes to the system time. Fractions survive down
// to a millisecond: 0.25 becomes 250 ms.
Clock::time_point DeadlineIn(double seconds) {
  return Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
}

}  // namespace

std::string ScreenshotFolder(const std::string& folder) {
  const std::string path = std::string(MOSA_BINARY_DIR) + "/" + folder;
  std::filesystem::create_directories(path);
  return path;
}

void KeepShot(const Image& shot, const std::string& folder, const std::string& name) {
  if (shot.argb.empty()) return;
  Orka::Platform::WritePngFile(ScreenshotFolder(folder) + "/" + name + ".png", shot.width,
                               shot.height, shot.argb);
}

bool MessageShown(const Image& shot) {
  return RgbAt(shot, Px(kMessageCaption.x), Py(kMessageCaption.y)) == kCaptionBar;
}

int EffectClassRow(const std::string& className) {
  Orka::App::CBuilderSet builders;
  const auto names = Orka::Patterns::IBuilder<IEffect>::RegisteredNames();
  const auto found = std::find(names.begin(), names.end(), className);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

void XWindowTest::SetUp() {
  if (!std::filesystem::exists(MosaProgram())) GTEST_SKIP() << "no mosa built";
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  display = std::make_unique<XvfbDisplay>();
  if (!display->Available()) GTEST_SKIP() << "no Xvfb server";
  screen = std::make_unique<XScreen>(display->Display());
  ASSERT_TRUE(screen->Open()) << "cannot read the screen of " << display->Display();
}

EditorSession::EditorSession(const std::string& display, XScreen* screen,
                             const std::string& workDir, const std::vector<std::string>& options,
                             uint64_t fileSizeLimit)
    : display_(display), screen_(*screen) {
  ChildOptions child;
  child.workDir = workDir;
  child.fileSizeLimit = fileSizeLimit;
  // The program loads the GL drivers, whose allocations a leak check
  // cannot tell from the program's own. It answers the settle handshake,
  // and SDL writes every event but the mouse moves to the error output:
  // what an unanswered wait shows of what the program heard.
  child.env = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0",
               "MOSA_SETTLE_PROBE=1", "SDL_EVENT_LOGGING=1"};
  child.timeoutSeconds = 600;
  std::vector<std::string> argv{MosaProgram()};
  argv.insert(argv.end(), options.begin(), options.end());
  started_ = program_.Start(argv, child);
}

bool EditorSession::WaitForEditor() {
  if (!WaitForWindow()) return false;
  // The File tab's grey face is there once the editor draws.
  const Image drawn = WaitFor([](const Image& shot) { return RgbAt(shot, 10, 10) == kButtonFace; });
  return !drawn.argb.empty();
}

bool EditorSession::WaitForWindow() {
  const auto deadline = DeadlineIn(kEditorDeadline);
  while (Clock::now() < deadline && program_.Running()) {
    const ChildOutcome found = Xdotool({"search", "--name", "^Zef 2005 Window( - .*)?$"});
    if (found.exitCode == 0 && !found.out.empty()) {
      window_ = found.out.substr(0, found.out.find('\n'));
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (window_.empty()) return false;
  const ChildOutcome geometry = Xdotool({"getwindowgeometry", "--shell", window_});
  originX_ = ShellValue(geometry.out, "X");
  originY_ = ShellValue(geometry.out, "Y");
  return true;
}

bool EditorSession::DismissMessage(const std::string& folder, const std::string& name) {
  const Image shown = WaitFor(MessageShown);
  if (shown.argb.empty()) return false;
  if (!name.empty()) KeepShot(shown, folder, name);
  Click(kMessageOk);
  if (WaitFor([](const Image& s) { return !MessageShown(s); }).argb.empty()) return false;
  return !Settle().argb.empty();
}

::testing::AssertionResult EditorSession::StartOnEmptyFolder(Image* first) {
  if (!Started()) return ::testing::AssertionFailure() << "the editor did not start";
  if (!WaitForEditor())
    return ::testing::AssertionFailure() << "no editor window: " << program_.ErrSoFar();
  if (!DismissMessage())
    return ::testing::AssertionFailure() << "no \"File doesn't exist\" box to dismiss";
  *first = Settle();
  if (first->argb.empty())
    return ::testing::AssertionFailure() << "the editor does not take clicks";
  return ::testing::AssertionSuccess();
}

Image EditorSession::Shot() {
  return screen_.Grab(PixelRegion{originX_, originY_, kEditorWidth, kEditorHeight});
}

Image EditorSession::WaitFor(const std::function<bool(const Image&)>& done, double seconds) {
  const auto deadline = DeadlineIn(seconds);
  while (Clock::now() < deadline && program_.Running()) {
    Image shot = Shot();
    if (!shot.argb.empty() && done(shot)) return shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ReportUnanswered("never showed what was waited for");
  return Image{};
}

std::string EditorSession::Title() {
  // xdotool ends its output with a newline; it is stripped so that callers can compare the title
  // exactly.
  std::string title = Xdotool({"getwindowname", window_}).out;
  while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
  return title;
}

bool EditorSession::WaitForTitle(const std::function<bool(const std::string&)>& done,
                                 double seconds) {
  const auto deadline = DeadlineIn(seconds);
  // Each poll starts an xdotool process with its own 30-second limit, so a stuck call can overrun
  // the deadline.
  while (Clock::now() < deadline && program_.Running()) {
    if (done(Title())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

Image EditorSession::WaitForChange(const Image& before, const PixelRegion& region,
                                   double seconds) {
  // A single differing pixel inside the region is enough.
  return WaitFor([&](const Image& shot) { return DifferingShare(before, shot, region) > 0.0; },
                 seconds);
}

unsigned long EditorSession::WindowId() const { return window_.empty() ? 0 : std::stoul(window_); }

Image EditorSession::Settle() {
  const unsigned long window = WindowId();
  const long request = ++settleRequests_;
  if (screen_.SetCardinal(window, "_MOSA_SETTLE", request)) {
    const auto deadline = DeadlineIn(kEditorDeadline);
    while (Clock::now() < deadline && program_.Running()) {
      if (screen_.Cardinal(window, "_MOSA_SETTLED") == request) return Shot();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ReportUnanswered("did not answer the settle request " + std::to_string(request));
  return Image{};
}

void EditorSession::ReportUnanswered(const std::string& what) {
  // An unanswered request: the program is stuck (the same stacks twice, no
  // processor time used between them), only slow (it moved on meanwhile),
  // or the X server stopped answering.
  if (!program_.Running()) return;
  const pid_t pid = program_.Pid();
  std::cerr << "The program (pid " << pid << ") " << what
            << " (its last settle answer: " << screen_.Cardinal(WindowId(), "_MOSA_SETTLED")
            << "); its output so far:\n"
            << program_.ErrSoFar() << "\n";
  ChildOptions x;
  x.env = {"DISPLAY=" + display_};
  x.timeoutSeconds = 30;
  if (HaveProgram("xdpyinfo")) {
    const ChildOutcome server = RunChild({"xdpyinfo"}, x);
    std::cerr << "The X server " << (server.exitCode == 0 ? "answers" : "does not answer") << ".\n";
  }
  if (HaveProgram("xwininfo")) {
    const std::string info = RunChild({"xwininfo", "-id", window_}, x).out;
    const size_t at = info.find("Map State:");
    std::cerr << "The window's "
              << (at == std::string::npos ? std::string("map state is unknown")
                                          : info.substr(at, info.find('\n', at) - at))
              << "\n";
  }
  for (int look = 1; look <= 2; ++look) {
    if (look == 2) std::this_thread::sleep_for(std::chrono::seconds(15));
    std::cerr << "Its threads, look " << look << " of 2 (15 s apart):\n" << ThreadTimes(pid);
    if (HaveProgram("gdb"))
      std::cerr << RunChild(
                       {"gdb", "-p", std::to_string(pid), "-batch", "-ex", "thread apply all bt"})
                       .out
                << "\n";
  }
}

void EditorSession::MoveTo(Place place) {
  // With --window the coordinates count from the window's corner, so the origin is not added here.
  Xdotool({"mousemove", "--window", window_, std::to_string(Px(place.x)),
           std::to_string(Py(place.y))});
}

void EditorSession::Click(Place place) {
  MoveTo(place);
  Xdotool({"click", "1"});
}

void EditorSession::RightClick(Place place) {
  MoveTo(place);
  Xdotool({"click", "3"});
}

void EditorSession::Drag(Place from, Place to, int steps) {
  MoveTo(from);
  Xdotool({"mousedown", "1"});
  // Starts at 1 because the pointer is already at from; the last step has f = 1 and lands on to.
  // From x 0.2 to 0.6 in 8 steps, the first move goes to 0.25.
  for (int i = 1; i <= steps; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(steps);
    MoveTo(Place{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  Xdotool({"mouseup", "1"});
}

// Keys go to the window that has the focus, so Type() and Key() call this first; --sync waits
// until the focus has really moved.
void EditorSession::Focus() { Xdotool({"windowfocus", "--sync", window_}); }

void EditorSession::Type(const std::string& text) {
  Focus();
  Xdotool({"type", "--delay", "40", text});
}

void EditorSession::Key(const std::string& name, int count) {
  Focus();
  Xdotool({"key", "--delay", "40", "--repeat", std::to_string(count), name});
}

void EditorSession::Retype(Place box, int oldLength, const std::string& text) {
  Click(box);
  // One Backspace per old character; too small an oldLength leaves part of the old text in the
  // box.
  Backspaces(oldLength);
  Type(text);
}

bool EditorSession::SaveAs(const std::string& folder, const std::string& fileName, int oldLength) {
  Click(kFileTab);
  Retype(kSaveFileBox, oldLength, fileName);
  Click(kSaveDemo);
  const std::string path = folder + "/" + fileName;
  const auto deadline = DeadlineIn(kEditorDeadline);
  while (!std::filesystem::exists(path) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return std::filesystem::exists(path);
}

ChildOutcome EditorSession::Exit() {
  Click(kFileTab);
  Click(kExit);
  // With edits no save has seen, the editor asks first: "Discard".
  const Image asked = Settle();
  if (!asked.argb.empty() && MessageShown(asked)) Click(kUnsavedDiscard);
  return program_.Wait();
}

ChildOutcome EditorSession::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  ChildOptions options;
  // Points xdotool at the session's display instead of the one the tests were started from.
  options.env = {"DISPLAY=" + display_};
  options.timeoutSeconds = 30;
  return RunChild(args, options);
}

Image SessionSteps::Step(const std::string& name, const PixelRegion& shows) {
  Image next = editor_.Settle();
  // Both checks are non-fatal, so the session goes on after a failed step.
  EXPECT_FALSE(next.argb.empty()) << name << ": the editor stopped answering";
  EXPECT_GT(DifferingShare(previous_, next, shows), 0.0) << name << " shows no change";
  KeepShot(next, folder_, name);
  // Replaced even after a failure, so the next step is measured from this picture.
  previous_ = next;
  return next;
}

}  // namespace Mosa::Testing
