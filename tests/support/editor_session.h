// The editor in a real window for end-to-end tests: one run of `mosa --edit
// --windowed` (or of the player, `mosa --windowed`) on an Xvfb display, driven by xdotool as a user would (mouse
// moves, clicks, drags, typing, keys), with screenshots of its window read
// from the screen. Places are picture-normalised coordinates (the window is
// 1024 x 768, all picture); every wait polls the screen with a deadline.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/image_file.h"
#include "tests/support/child_process.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {

constexpr int kEditorWidth = 1024, kEditorHeight = 768;
// Seconds for anything the program must do.
constexpr double kEditorDeadline = 60.0;

// Colours the editor draws (0x00RRGGBB).
constexpr uint32_t kButtonFace = 0x646464;
constexpr uint32_t kCaptionBar = 0x284C84;

// Picture-normalised coordinates to window pixels.
inline int Px(float x) { return static_cast<int>(x * kEditorWidth); }
inline int Py(float y) { return static_cast<int>(y * kEditorHeight); }
inline PixelRegion Area(float left, float right, float top, float bottom) {
  return PixelRegion{Px(left), Py(top), Px(right) - Px(left), Py(bottom) - Py(top)};
}

// A point of the picture.
struct Place {
  float x, y;
};

// Where the editor's controls are (as laid out).
constexpr Place kFileTab{0.05f, 0.0125f}, kMeshesTab{0.15f, 0.0125f},
    kModifiersTab{0.25f, 0.0125f}, kTexturesTab{0.05f, 0.0375f}, kGroupsTab{0.15f, 0.0375f},
    kEffectsTab{0.25f, 0.0375f};
constexpr Place kSaveDemo{0.0625f, 0.1367f}, kExit{0.0625f, 0.2267f};
// The File panel's file-name box of "Save Demo".
constexpr Place kSaveFileBox{0.1825f, 0.1367f};
constexpr Place kParameterBox{0.15f, 0.945f};
constexpr Place kPlay{0.4875f, 0.7125f}, kCurvesTimeline{0.65f, 0.7125f};
constexpr Place kMessageOk{0.5f, 0.5475f};
// "Discard" of the question about unsaved edits.
constexpr Place kUnsavedDiscard{0.5f, 0.5475f};
// The caption bar of the message box.
constexpr Place kMessageCaption{0.32f, 0.395f};
// Whether shot shows a message box (its caption bar at kMessageCaption):
// the editor's messages and its question about unsaved edits alike.
bool MessageShown(const Orka::Platform::Image& shot);
// Row k of a list whose left and top edges are at left, top.
inline Place Row(float left, float top, int k) {
  return Place{left + 0.05f, top + 0.024f + 0.016f * k};
}
// Where the timeline and the curve editor take turns.
inline const PixelRegion kTimeline = Area(0.3f, 1.0f, 0.725f, 1.0f);
// The timeline's strip (the shown group over its whole width) and its
// eight rows, one a layer.
constexpr float kStripLeft = 0.315f, kStripRight = 0.985f, kStripTop = 0.765f, kStripBottom = 0.93f;
constexpr float kRowHeight = (kStripBottom - kStripTop) / 8.0f;
// The middle of a layer's row.
inline float RowY(int layer) { return kStripTop + (layer + 0.5f) * kRowHeight; }
// The ruler band above the strip.
constexpr float kRulerY = 0.745f;
// The start box of the picked effect, above the timeline.
constexpr Place kStartBox{0.8125f, 0.7125f};

// The row of a class in the Effects panel's class list (the registered
// effect classes in their order); -1 when no such class is registered.
int EffectClassRow(const std::string& className);

// A folder of the build for a test's screenshots (made when missing), and
// a screenshot written there as NAME.png (nothing for an empty image).
std::string ScreenshotFolder(const std::string& folder);
void KeepShot(const Orka::Platform::Image& shot, const std::string& folder,
              const std::string& name);

// A fixture with an X server of the test's own and its screen; the test
// skips without mosa, xdotool or Xvfb.
class XWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::unique_ptr<XvfbDisplay> display;
  std::unique_ptr<XScreen> screen;
};

class EditorSession {
 public:
  // Starts the editor in workDir on display; screen reads that display.
  // Other options (the player: "--windowed" alone) run the program so
  // instead.
  // fileSizeLimit, when not 0, is the program's file-size limit in bytes.
  EditorSession(const std::string& display, XScreen* screen, const std::string& workDir,
                const std::vector<std::string>& options = {"--edit", "--windowed"},
                uint64_t fileSizeLimit = 0);

  bool Started() const { return started_; }
  ChildProcess& Program() { return program_; }

  // Waits for the window and for its first drawn controls.
  bool WaitForEditor();
  // Waits for the window only (the player draws no controls).
  bool WaitForWindow();
  // "File doesn't exist" on a start in an empty folder: waits for the box,
  // keeps a shot of it as name when name is not empty, clicks OK and waits
  // until the editor takes clicks again.
  bool DismissMessage(const std::string& folder = "", const std::string& name = "");
  // The start most tests make, in a folder without a document: the program
  // started, its window and controls drawn, the "File doesn't exist" box
  // dismissed, and the first settled picture, in *first.
  ::testing::AssertionResult StartOnEmptyFolder(Orka::Platform::Image* first);

  // The window's picture now.
  Orka::Platform::Image Shot();
  // The window's X id (0 before it was found).
  unsigned long WindowId() const;
  // The window's title now, as the window system has it.
  std::string Title();
  // Polls the title until done(title) holds; false after the deadline.
  bool WaitForTitle(const std::function<bool(const std::string&)>& done,
                    double seconds = kEditorDeadline);
  // Polls the window until done(shot) holds; the shot that did, or an
  // empty image after the deadline (or when the program ended).
  Orka::Platform::Image WaitFor(const std::function<bool(const Orka::Platform::Image&)>& done,
                                double seconds = kEditorDeadline);
  // Waits until region looks different from before.
  Orka::Platform::Image WaitForChange(const Orka::Platform::Image& before,
                                      const PixelRegion& region,
                                      double seconds = kEditorDeadline);
  // A picture taken once the program has handled everything sent so far:
  // the settle handshake (platform/window/settle_probe.h) asks the program
  // for an answer after the input sent before it, and the picture is read
  // once the answer is there. Nothing is clicked, so nothing the editor
  // shows changes. Empty after the deadline.
  Orka::Platform::Image Settle();

  // --- What the user does ----------------------------------------------------
  void MoveTo(Place place);
  void Click(Place place);
  void RightClick(Place place);
  // Presses the left button at from, moves to to in steps (the program
  // hears each move) and lets go there.
  void Drag(Place from, Place to, int steps = 8);
  void Type(const std::string& text);
  // Presses a key by its X name ("Delete", "BackSpace").
  void Key(const std::string& name, int count = 1);
  void Backspaces(int count) { Key("BackSpace", count); }
  // Clicks a text box, empties it and types text.
  void Retype(Place box, int oldLength, const std::string& text);
  // "Save Demo" under fileName: clicks "File", retypes the save box (which
  // holds oldLength characters, "demo.dem" or the name of the last save),
  // clicks "Save Demo" and waits for folder/fileName. The save replaces the
  // file in one step, so once it is there it is whole. False when it did
  // not appear before the deadline.
  bool SaveAs(const std::string& folder, const std::string& fileName, int oldLength);
  // Clicks "File", then "Exit" (and "Discard" when the editor asks about
  // unsaved edits), and waits for the program to end; its outcome.
  ChildOutcome Exit();

 private:
  ChildOutcome Xdotool(std::vector<std::string> args);
  void Focus();
  // A wait ran out: writes to the test's error output what the program
  // said (SDL's event log included), whether the X server answers and the
  // window is mapped, and twice, 15 s apart, its threads' processor times
  // and (where gdb is installed) stacks: a stuck program from a slow one.
  void ReportUnanswered(const std::string& what);

  std::string display_;
  XScreen& screen_;
  ChildProcess program_;
  bool started_ = false;
  std::string window_;
  long settleRequests_ = 0;  // the last number the handshake asked with
  int originX_ = 0, originY_ = 0;
};

// The steps of a session as pictures: each step settles the editor, expects
// the picture to differ from the one before where the step shows, and keeps
// it in folder under the step's name.
class SessionSteps {
 public:
  SessionSteps(EditorSession& editor, std::string folder, Orka::Platform::Image first)
      : editor_(editor), folder_(std::move(folder)), previous_(std::move(first)) {}
  Orka::Platform::Image Step(const std::string& name, const PixelRegion& shows);

 private:
  EditorSession& editor_;
  std::string folder_;
  Orka::Platform::Image previous_;
};

}  // namespace Mosa::Testing
