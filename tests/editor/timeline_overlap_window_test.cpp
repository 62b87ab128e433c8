// Overlapping effects, the start and end boxes, the clipboard keys and the
// preview's end in the editor's real window (Xvfb + xdotool, every step
// through the settle handshake). "Create" three times gives three cameras
// on three layers; moved onto one layer they share its row in lanes, and
// each is picked and deleted in turn. A camera placed by a click is picked
// and edited through the start and end boxes, then copied and pasted at
// the cursor (one undo step); "Play" on a 2 s group stops at its end with
// the button reading "Play". What the editor holds is read back from the
// documents it saves. Screenshots go to timeline-overlap-out/ of the build
// folder (the lanes: 04_three_in_lanes.png).
//
// Skips where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/builder_set.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/editor_session.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;
constexpr const char* kFolder = "timeline-overlap-out";

// The middle of lane k of n in a layer's row.
float LaneY(int layer, int k, int n) {
  return kStripTop + layer * kRowHeight + (k + 0.5f) * kRowHeight / n;
}
float XOfTime(double t, double length) {
  return kStripLeft + static_cast<float>(t / length) * (kStripRight - kStripLeft);
}
constexpr Place kCreate{0.05f, 0.4625f};
constexpr Place kLengthBox{0.3625f, 0.7125f}, kEndBox{0.9375f, 0.7125f};
const PixelRegion kPlayButton = Area(0.425f, 0.55f, 0.7f, 0.725f);

struct SavedEffect {
  std::string name, className;
  double start, end;
  int layer;
};

// The effects of "main" in the document at path.
std::vector<SavedEffect> SavedMain(const std::string& path) {
  Orka::App::CBuilderSet builders;
  ResetDemoModel();
  std::vector<SavedEffect> effects;
  std::ifstream in(path, std::ios::binary);
  CDemo demo;
  demo.groups.clear();
  if (in.is_open() && ReadDemoDocument(in, demo)) {
    if (const CGroup* main = demo.FindGroup("main")) {
      for (const auto& effect : main->effects)
        effects.push_back(SavedEffect{effect->name, effect->GetClassName(), effect->start,
                                      effect->end, effect->layer});
    }
  }
  ResetDemoModel();
  ResetDocumentObjects();
  return effects;
}

const SavedEffect* Find(const std::vector<SavedEffect>& effects, const std::string& name) {
  for (const SavedEffect& effect : effects)
    if (effect.name == name) return &effect;
  return nullptr;
}

class TimelineOverlapWindowTest : public XWindowTest {};

TEST_F(TimelineOverlapWindowTest, OverlapsStartEndBoxesClipboardAndTheGroupsEnd) {
  const int cameraRow = EffectClassRow("Mosa::CEffectCamera");
  ASSERT_GE(cameraRow, 0);
  TempFolder work;
  EditorSession editor(display->Display(), screen.get(), work.Path());
  Image first;
  ASSERT_TRUE(editor.StartOnEmptyFolder(&first));
  SessionSteps steps(editor, kFolder, first);
  const std::string document = work.File("demo.dem");
  // File, "Save Demo", and what the saved document holds once it is written.
  const auto save = [&] {
    std::filesystem::remove(document);
    editor.Click(kFileTab);
    editor.Click(kSaveDemo);
    editor.Settle();
    return SavedMain(document);
  };

  // "Create" three times with the camera picked: three layers, three names.
  editor.Click(Row(0.0f, 0.05f, cameraRow));
  editor.Click(kCreate);
  steps.Step("01_created", kTimeline);
  editor.Click(kCreate);
  editor.Click(kCreate);
  steps.Step("02_created_three", kTimeline);
  std::vector<SavedEffect> saved = save();
  ASSERT_EQ(saved.size(), 3u);
  const char* names[] = {"MyEffect", "MyEffect1", "MyEffect2"};
  for (int k = 0; k < 3; ++k) {
    const SavedEffect* effect = Find(saved, names[k]);
    ASSERT_NE(effect, nullptr) << names[k];
    EXPECT_EQ(effect->layer, k) << names[k];
    EXPECT_EQ(effect->start, 0.0);
    EXPECT_EQ(effect->end, 60.0);
  }

  // Moved up onto layer 0 they share its row: three lanes.
  editor.Drag(Place{0.65f, RowY(1)}, Place{0.65f, RowY(0)});
  steps.Step("03_two_in_lanes", kTimeline);
  editor.Drag(Place{0.65f, RowY(2)}, Place{0.65f, RowY(0) + 0.2f * kRowHeight});
  const Image lanes = steps.Step("04_three_in_lanes", kTimeline);
  saved = save();
  ASSERT_EQ(saved.size(), 3u);
  for (const SavedEffect& effect : saved) EXPECT_EQ(effect.layer, 0) << effect.name;

  // Each picked in its lane and deleted: the middle one, then the two left.
  std::vector<std::string> left = {names[0], names[1], names[2]};
  const float picks[][2] = {{1, 3}, {1, 2}, {0, 1}};
  for (const auto& pick : picks) {
    editor.Click(Place{0.5f, LaneY(0, static_cast<int>(pick[0]), static_cast<int>(pick[1]))});
    editor.Key("Delete");
    steps.Step("05_deleted_" + std::to_string(left.size()), kTimeline);
    saved = save();
    ASSERT_EQ(saved.size(), left.size() - 1);
    // Exactly one of the effects left is gone.
    std::vector<std::string> now;
    for (const SavedEffect& effect : saved) now.push_back(effect.name);
    for (const std::string& name : now)
      EXPECT_NE(std::find(left.begin(), left.end(), name), left.end()) << name;
    left = now;
  }

  // A camera placed by a click is the picked effect: the start and end
  // boxes edit it.
  editor.Click(Place{0.5f, RowY(3)});
  steps.Step("06_placed", kTimeline);
  editor.Retype(kStartBox, 12, "5");
  editor.Retype(kEndBox, 12, "7.5");
  steps.Step("07_edited_by_the_boxes", kTimeline);
  saved = save();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "IEffect0");
  EXPECT_EQ(saved[0].layer, 3);
  EXPECT_EQ(saved[0].start, 5.0);
  EXPECT_EQ(saved[0].end, 7.5);

  // Copied (its box picked, no text box focused) and pasted at the cursor.
  editor.Click(Place{XOfTime(6.25, 60.0), RowY(3)});
  const float cursorX = XOfTime(30.0, 60.0);
  editor.Click(Place{cursorX, kRulerY});
  editor.Key("ctrl+c");
  editor.Key("ctrl+v");
  steps.Step("08_pasted", kTimeline);
  saved = save();
  ASSERT_EQ(saved.size(), 2u);
  const SavedEffect* pasted = Find(saved, "IEffect1");
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->className, "Mosa::CEffectCamera");
  EXPECT_NEAR(pasted->start, 30.0, 0.2);
  EXPECT_NEAR(pasted->end - pasted->start, 2.5, 1e-4);
  EXPECT_EQ(pasted->layer, 3);
  // The paste is one step: Ctrl+Z takes it back whole.
  editor.Key("ctrl+z");
  saved = save();
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(Find(saved, "IEffect1"), nullptr);

  // A 2 s group played: the preview stops at its end, "Play" again, and
  // the picture stands.
  const Image beforePlay = editor.Settle();
  editor.Retype(kLengthBox, 12, "2");
  editor.Click(Place{XOfTime(0.0, 2.0) - 0.01f, kRulerY});  // to the start
  editor.Click(kPlay);
  const Image playing = editor.WaitForChange(beforePlay, kPlayButton);
  ASSERT_FALSE(playing.argb.empty()) << "\"Play\" does not become \"Pause\"";
  const Image stopped = editor.WaitFor(
      [&](const Image& shot) { return DifferingShare(shot, beforePlay, kPlayButton) == 0.0; },
      20.0);
  ASSERT_FALSE(stopped.argb.empty()) << "the preview plays on past the group's end";
  const Image held = editor.Settle();
  KeepShot(held, kFolder, "09_stopped_at_the_end");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const Image stillHeld = editor.Settle();
  EXPECT_EQ(DifferingShare(held, stillHeld, Area(0.3f, 1.0f, 0.0f, 1.0f)), 0.0)
      << "the picture moves after the end";

  const ChildOutcome outcome = editor.Exit();
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  (void)lanes;
}

}  // namespace
}  // namespace Mosa::Testing
