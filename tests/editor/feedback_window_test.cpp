// The editor's feedback and safety in its real window, as a user meets
// them: the program runs under an Xvfb server of its own and xdotool
// clicks and presses keys.
//   - With an unsaved edit, Escape asks (save, discard, cancel) in the
//     window and the title carries " *"; Escape in the box cancels and the
//     editor runs on; "Discard" ends the program with 0.
//   - "Save Demo" says so on the status line above the timeline; a texture
//     whose file is missing is named there in red.
//   - F2 hides the panels and shows them again.
// Every step settles the editor (the handshake) and looks at the screen;
// screenshots go to feedback-window-out/ of the build folder.
//
// Skips where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/editor_session.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;

constexpr const char* kShots = "feedback-window-out";

// "Cancel" of the unsaved-edits question.
constexpr Place kPromptCancel{0.60f, 0.5475f};
// The status line, between the preview and the timeline row.
const PixelRegion kStatusLine = Area(0.30f, 1.0f, 0.672f, 0.70f);
constexpr uint32_t kStatusBar = 0xF2F2E6, kStatusError = 0xC00000;
// The File panel's image file box and "Import Texture".
constexpr Place kImageFileBox{0.1825f, 0.1967f}, kImportTexture{0.0625f, 0.1967f};
// Left of the preview, where the panels are.
const PixelRegion kPanels = Area(0.0f, 0.30f, 0.0f, 0.96f);

// Pixels of region whose colour is rgb (0xRRGGBB) within a few levels.
size_t CountNear(const Image& shot, const PixelRegion& region, uint32_t rgb) {
  size_t count = 0;
  for (int y = region.y; y < region.y + region.height; ++y) {
    for (int x = region.x; x < region.x + region.width; ++x) {
      const uint32_t at = RgbAt(shot, x, y);
      bool near = true;
      for (int shift : {16, 8, 0})
        near = near && std::abs(int(at >> shift & 255) - int(rgb >> shift & 255)) <= 6;
      count += near;
    }
  }
  return count;
}

class FeedbackWindowTest : public XWindowTest {
 protected:
  // The editor started in an empty folder, its first message dismissed.
  Image Start(EditorSession& editor) {
    Image first;
    EXPECT_TRUE(editor.StartOnEmptyFolder(&first));
    return first;
  }
  TempFolder work;
};

TEST_F(FeedbackWindowTest, EscapeWithUnsavedEditsAsksEscapeInTheBoxCancelsDiscardQuits) {
  const int cameraRow = EffectClassRow("Mosa::CEffectCamera");
  ASSERT_GE(cameraRow, 0);
  EditorSession editor(display->Display(), screen.get(), work.Path());
  const Image first = Start(editor);
  ASSERT_FALSE(first.argb.empty());
  EXPECT_FALSE(editor.Title().ends_with(" *")) << editor.Title();

  // An effect clicked onto the timeline: the title is marked.
  editor.Click(Row(0.0f, 0.05f, cameraRow));
  editor.Click(Place{0.40f, RowY(0)});
  EXPECT_TRUE(editor.WaitForTitle([](const std::string& t) { return t.ends_with(" *"); }))
      << editor.Title();

  editor.Key("Escape");
  const Image asked = editor.Settle();
  KeepShot(asked, kShots, "01_escape_asks");
  EXPECT_TRUE(MessageShown(asked)) << "no question after Escape";
  EXPECT_TRUE(editor.Program().Running());

  // Escape in the box is "Cancel": the box goes, the editor runs on.
  editor.Key("Escape");
  const Image cancelled = editor.Settle();
  KeepShot(cancelled, kShots, "02_escape_in_the_box_cancels");
  EXPECT_FALSE(MessageShown(cancelled));
  EXPECT_TRUE(editor.Program().Running());
  // So does "Cancel".
  editor.Key("Escape");
  ASSERT_TRUE(MessageShown(editor.Settle()));
  editor.Click(kPromptCancel);
  EXPECT_FALSE(MessageShown(editor.Settle()));
  EXPECT_TRUE(editor.Program().Running());

  // "Discard": the program ends with 0 and writes nothing.
  editor.Key("Escape");
  ASSERT_TRUE(MessageShown(editor.Settle()));
  editor.Click(kUnsavedDiscard);
  const ChildOutcome outcome = editor.Program().Wait();
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(work.Path() + "/demo.dem"));
}

TEST_F(FeedbackWindowTest, SaveIsToldOnTheStatusLineAndAMissingTextureNamedInRed) {
  EditorSession editor(display->Display(), screen.get(), work.Path());
  ASSERT_FALSE(Start(editor).argb.empty());

  editor.Click(kFileTab);
  editor.Click(kSaveDemo);
  const Image saved = editor.Settle();
  KeepShot(saved, kShots, "03_saved");
  ASSERT_TRUE(std::filesystem::exists(work.Path() + "/demo.dem"));
  EXPECT_GT(CountNear(saved, kStatusLine, kStatusBar), size_t(kStatusLine.width) * 10)
      << "no status line after Save";
  EXPECT_GT(CountNear(saved, kStatusLine, 0x000000), 20u) << "no text on the status line";
  EXPECT_EQ(CountNear(saved, kStatusLine, kStatusError), 0u) << "a save is no error";

  editor.Click(kFileTab);
  editor.Retype(kImageFileBox, 9, "missing.jpg");
  editor.Click(kImportTexture);
  const Image missing = editor.WaitFor(
      [](const Image& shot) { return CountNear(shot, kStatusLine, kStatusError) > 20; });
  KeepShot(missing.argb.empty() ? editor.Shot() : missing, kShots, "04_missing_texture");
  EXPECT_FALSE(missing.argb.empty()) << "the missing texture is not named on the status line";

  // The import is an edit no save has seen: "Exit" asks; "Discard" ends.
  editor.Click(kFileTab);
  editor.Click(kExit);
  ASSERT_TRUE(MessageShown(editor.Settle())) << "\"Exit\" does not ask about the import";
  editor.Click(kUnsavedDiscard);
  const ChildOutcome outcome = editor.Program().Wait();
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

TEST_F(FeedbackWindowTest, F2HidesThePanelsAndShowsThemAgain) {
  EditorSession editor(display->Display(), screen.get(), work.Path());
  const Image shown = Start(editor);
  ASSERT_FALSE(shown.argb.empty());
  KeepShot(shown, kShots, "05_panels_shown");
  const size_t buttons = CountNear(shown, kPanels, kButtonFace);
  ASSERT_GT(buttons, 1000u) << "no panels to hide";

  editor.Key("F2");
  const Image hidden = editor.Settle();
  KeepShot(hidden, kShots, "06_panels_hidden");
  EXPECT_LT(CountNear(hidden, kPanels, kButtonFace), buttons / 20) << "the panels still show";
  // The timeline row stays.
  EXPECT_EQ(RgbAt(hidden, Px(kPlay.x) - 20, Py(kPlay.y)),
            RgbAt(shown, Px(kPlay.x) - 20, Py(kPlay.y)));

  editor.Key("F2");
  const Image again = editor.Settle();
  KeepShot(again, kShots, "07_panels_shown_again");
  EXPECT_EQ(CountNear(again, kPanels, kButtonFace), buttons);

  const ChildOutcome outcome = editor.Exit();
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

}  // namespace
}  // namespace Mosa::Testing
