// The timeline and the curve editor in the editor's real window, as a user
// works with them: the program runs under an Xvfb server of its own and
// xdotool moves, clicks, drags and types. Camera effects are made by
// clicking the timeline, then one is dragged, resized and moved down a
// row, and another deleted; a curve gets four keys, one of them dragged;
// a screen rectangle's right edge is made to follow the curve by typing
// the reference into the parameter box; "Play" makes the rectangle move,
// "Pause" stops it; the demo is saved, the document read back, and a fresh
// run shows the same timeline and curve. Every step waits for what it
// expects on the screen (or on disk) with a deadline; screenshots go to
// timeline-window-out/ of the build folder.
//
// Skips where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/builder_set.h"
#include "demo/curve.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "effects/effect_draw_visual.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/editor_session.h"
#include "tests/support/x_screen.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::Image;
using Clock = std::chrono::steady_clock;

void Keep(const Image& shot, const std::string& name) {
  KeepShot(shot, "timeline-window-out", name);
}

// The time at the pixel column that x falls on (a 60 s group fills the
// strip).
double TimeAtPixel(float x) {
  const float pictureX = static_cast<float>(Px(x)) / kEditorWidth;
  return (pictureX - kStripLeft) / (kStripRight - kStripLeft) * 60.0;
}
// The curve editor in the timeline's place.
constexpr Place kNewCurve{0.3395f, 0.9558f};
constexpr Place kFirstCurve{0.355f, 0.7557f};
constexpr float kCurveLeft = 0.443f, kCurveRight = 0.995f, kCurveTop = 0.7316667f,
                kCurveBottom = 0.9933333f;
Place KeyPlace(float u, float v) {
  return Place{kCurveLeft + (kCurveRight - kCurveLeft) * u,
               kCurveTop + (kCurveBottom - kCurveTop) * v};
}
const PixelRegion kCurveArea = Area(kCurveLeft, kCurveRight, kCurveTop, kCurveBottom);

// Where the picture shows between the controls: the screen rectangle's
// right edge crosses this band as it moves.
const PixelRegion kPictureBand = Area(0.31f, 1.0f, 0.1f, 0.65f);
constexpr uint32_t kPictureGrey = 0x969696;

// The first pixel of the band's middle row that shows the bare picture:
// the right edge of the rectangle drawn from the picture's left edge.
int RectangleEdge(const Image& shot) {
  const int y = kPictureBand.y + kPictureBand.height / 2;
  for (int x = kPictureBand.x; x < kPictureBand.x + kPictureBand.width; ++x)
    if (RgbAt(shot, x, y) == kPictureGrey) return x;
  return kPictureBand.x + kPictureBand.width;
}

// The row of "x2" in the parameter list of a rectangle effect: bools and
// strings come first, then the floats in their order.
int X2Row() {
  CEffectDrawVisual probe;
  using Bools = Orka::Patterns::CParametrizableAgregation<bool>;
  using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;
  using Floats = Orka::Patterns::CParametrizableAgregation<float>;
  int row = static_cast<int>(probe.Bools::variables.size() + probe.Strings::variables.size());
  for (const auto& variable : probe.Floats::variables) {
    if (variable.GetName() == "x2") return row;
    ++row;
  }
  return -1;
}

// The keys the user places (u, v in the curve control) and where the last
// one is dragged to. The curve's x runs from 2u - 1 of the first key to
// that of the second over the first 15 s: the rectangle's edge starts at
// 0.4 of the picture, right of the controls, and moves right.
constexpr float kKeys[4][2] = {{0.7f, 0.3f}, {0.95f, 0.5f}, {0.6f, 0.7f}, {0.8f, 0.4f}};
constexpr float kDraggedKey[2] = {0.7f, 0.6f};

const IEffect* FindEffect(const CGroup& group, const std::string& name) {
  for (const auto& effect : group.effects)
    if (effect->name == name) return effect.get();
  return nullptr;
}

// What the saved document holds, read back as the editor would read it.
void ExpectSavedDocument(const std::string& path, double cameraStart, double cameraEnd) {
  Orka::App::CBuilderSet builders;
  ResetDemoModel();
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.is_open()) << path;
  CDemo demo;
  demo.groups.clear();
  ASSERT_TRUE(ReadDemoDocument(in, demo));
  const CGroup* main = demo.FindGroup("main");
  ASSERT_NE(main, nullptr);

  // The dragged, resized and moved camera; the deleted one is gone.
  const IEffect* camera = FindEffect(*main, "IEffect0");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetClassName(), "Mosa::CEffectCamera");
  EXPECT_EQ(camera->layer, 1);
  EXPECT_NEAR(camera->start, cameraStart, 0.2);
  EXPECT_NEAR(camera->end, cameraEnd, 0.2);
  EXPECT_EQ(FindEffect(*main, "IEffect1"), nullptr);

  // The rectangle, its right edge on the curve.
  const IEffect* rectangle = FindEffect(*main, "IEffect2");
  ASSERT_NE(rectangle, nullptr);
  EXPECT_EQ(rectangle->GetClassName(), "Mosa::CEffectDrawVisual");
  EXPECT_EQ(rectangle->layer, 2);
  EXPECT_EQ(rectangle->start, 0.0);
  EXPECT_NEAR(rectangle->end, TimeAtPixel(0.975f), 0.2);
  const auto* x2 = rectangle->Orka::Patterns::CParametrizableAgregation<float>::FindVariable("x2");
  ASSERT_NE(x2, nullptr);
  EXPECT_EQ(x2->GetObjectReference(), "MyCurve");
  EXPECT_EQ(x2->GetVariableReference(), "x");

  ASSERT_EQ(GetCurveMap().count("MyCurve"), 1u);
  const CCurve& curve = *GetCurveMap()["MyCurve"];
  ASSERT_EQ(curve.keys.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    const float* key = k == 3 ? kDraggedKey : kKeys[k];
    EXPECT_NEAR(curve.keys[k].x, key[0], 0.01) << k;
    EXPECT_NEAR(curve.keys[k].y, key[1], 0.01) << k;
    EXPECT_EQ(curve.keys[k].z, 0.0f) << k;
  }

  ResetDemoModel();
  ResetDocumentObjects();
}

class TimelineWindowTest : public XWindowTest {};

TEST_F(TimelineWindowTest, EffectsAndACurveMadeWithTheMousePlayPauseAndComeBack) {
  const int cameraRow = EffectClassRow("Mosa::CEffectCamera");
  const int visualRow = EffectClassRow("Mosa::CEffectDrawVisual");
  ASSERT_GE(cameraRow, 0);
  ASSERT_GE(visualRow, 0);
  TempFolder work;

  // The camera's box: made at 0.40 with the default width 0.1, dragged by
  // the pixels from 0.45 to 0.50, its right edge pulled to 0.60.
  const double cameraStart = TimeAtPixel(0.40f) + TimeAtPixel(0.50f) - TimeAtPixel(0.45f);
  const double cameraEnd = TimeAtPixel(0.60f);

  Image savedTimeline, savedCurve;
  int startEdge = 0;
  {
    EditorSession editor(display->Display(), screen.get(), work.Path());
    Image previous;
    ASSERT_TRUE(editor.StartOnEmptyFolder(&previous));

    // Each step: what the user does, then the picture once it is handled,
    // which must differ from the one before where the step shows.
    SessionSteps steps(editor, "timeline-window-out", previous);
    auto step = [&](const char* name, const PixelRegion& shows) {
      return steps.Step(name, shows);
    };

    // Two cameras, clicked into the top row.
    editor.Click(Row(0.0f, 0.05f, cameraRow));
    editor.Click(Place{0.40f, RowY(0)});
    step("01_camera_created", kTimeline);
    editor.Click(Place{0.70f, RowY(0)});
    step("02_second_camera", kTimeline);

    // The first one dragged right, its right edge pulled out, then moved
    // down by a row and a bit (it snaps to the row).
    editor.Drag(Place{0.45f, RowY(0)}, Place{0.50f, RowY(0)});
    step("03_camera_dragged", kTimeline);
    editor.Drag(Place{0.548f, RowY(0)}, Place{0.60f, RowY(0)});
    step("04_camera_resized", kTimeline);
    editor.Drag(Place{0.50f, RowY(0)}, Place{0.50f, RowY(0) + 1.3f * kRowHeight});
    step("05_camera_down_a_row", kTimeline);

    // The second one picked and deleted.
    editor.Click(Place{0.75f, RowY(0)});
    editor.Key("Delete");
    step("06_camera_deleted", kTimeline);

    // A screen rectangle on row 2 near the start, pulled out to 59 s and
    // made to start at 0 by typing into the start box.
    editor.Click(Row(0.0f, 0.05f, visualRow));
    editor.Click(Place{kStripLeft + 0.001f, RowY(2)});
    step("07_rectangle_created", kTimeline);
    editor.Drag(Place{kStripLeft + 0.098f, RowY(2)}, Place{0.975f, RowY(2)});
    step("08_rectangle_resized", kTimeline);
    editor.Retype(kStartBox, 12, "0");
    step("09_rectangle_from_zero", kTimeline);

    // The curve "MyCurve" with four keys, the last dragged.
    editor.Click(kCurvesTimeline);
    editor.Click(kNewCurve);
    editor.Click(kFirstCurve);
    for (const auto& key : kKeys) editor.Click(KeyPlace(key[0], key[1]));
    step("10_curve_keys", kCurveArea);
    editor.MoveTo(KeyPlace(0.5f, 0.95f));
    editor.Drag(KeyPlace(kKeys[3][0], kKeys[3][1]), KeyPlace(kDraggedKey[0], kDraggedKey[1]));
    editor.MoveTo(Place{0.99f, 0.6f});  // off the keys: none drawn as picked
    editor.Click(kFirstCurve);
    savedCurve = step("11_curve_key_dragged", kCurveArea);

    // The rectangle's "x2" follows the curve.
    editor.Click(kCurvesTimeline);
    editor.RightClick(Place{0.35f, RowY(2)});
    editor.Click(Row(0.0f, 0.5f, X2Row()));
    editor.Retype(kParameterBox, 12, ".MyCurve.x");
    const Image paused = step("12_x2_follows_the_curve", kPictureBand);
    startEdge = RectangleEdge(paused);
    EXPECT_NEAR(startEdge, Px(0.4f), 3) << "the curve's x at 0 s is 0.4";

    // Played, the rectangle moves: two shots at least a second apart differ.
    editor.Click(kPlay);
    const Image moving = editor.WaitForChange(paused, kPictureBand);
    ASSERT_FALSE(moving.argb.empty()) << "Play moves nothing";
    const auto movingAt = Clock::now();
    Keep(moving, "13_playing");
    const Image later = editor.WaitFor([&](const Image& shot) {
      return Clock::now() - movingAt >= std::chrono::seconds(1) &&
             RectangleEdge(shot) > RectangleEdge(moving);
    });
    ASSERT_FALSE(later.argb.empty()) << "the rectangle does not move on";
    Keep(later, "14_playing_a_second_later");
    EXPECT_GT(RectangleEdge(moving), startEdge);

    // Paused, it stands: the picture once the click is handled (the
    // settled round trip comes after it) and the one after another second
    // of wall clock agree.
    editor.Click(kPlay);
    const Image stopped = editor.Settle();
    ASSERT_FALSE(stopped.argb.empty());
    // A span of wall clock in which the picture must not change; what is
    // waited for is the settled round trip after it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Image stillStopped = editor.Settle();
    ASSERT_FALSE(stillStopped.argb.empty());
    Keep(stillStopped, "15_paused");
    EXPECT_EQ(DifferingShare(stopped, stillStopped, kPictureBand), 0.0) << "moves while paused";
    EXPECT_GT(RectangleEdge(stillStopped), startEdge);

    // A click on the ruler left of the strip seeks the preview to the start.
    editor.Click(Place{0.305f, kRulerY});
    const Image seeked =
        editor.WaitFor([&](const Image& shot) { return RectangleEdge(shot) == startEdge; });
    ASSERT_FALSE(seeked.argb.empty()) << "the ruler click does not seek to the start";
    savedTimeline = editor.Settle();
    Keep(savedTimeline, "16_seeked_to_the_start");

    // Saved as demo.dem, then File, Exit.
    editor.Click(kFileTab);
    editor.Click(kSaveDemo);
    const std::string document = work.File("demo.dem");
    const auto deadline = Clock::now() + std::chrono::seconds(int(kEditorDeadline));
    while (!std::filesystem::exists(document) && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(document));
    const ChildOutcome outcome = editor.Exit();
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  }

  ExpectSavedDocument(work.File("demo.dem"), cameraStart, cameraEnd);

  {
    // A fresh run loads demo.dem: the same timeline at the start, the same
    // curve, and the rectangle where the curve puts it.
    EditorSession editor(display->Display(), screen.get(), work.Path());
    ASSERT_TRUE(editor.Started());
    ASSERT_TRUE(editor.WaitForEditor()) << editor.Program().ErrSoFar();
    // The rectangle picked again, as it was when saved: its box highlighted.
    editor.Click(Place{0.35f, RowY(2)});
    editor.Click(Place{0.305f, kRulerY});
    Image shot = editor.Settle();
    ASSERT_FALSE(shot.argb.empty()) << "the editor does not take clicks";
    Keep(shot, "17_reloaded_timeline");
    // The cost strip along the ruler's top shows what the first run
    // measured while its preview played; this run has measured nothing yet.
    const PixelRegion belowCosts = Area(0.3f, 1.0f, 0.725f + 0.012f, 1.0f);
    EXPECT_EQ(DifferingShare(shot, savedTimeline, belowCosts), 0.0)
        << "the timeline differs from the one before saving";
    EXPECT_EQ(RectangleEdge(shot), startEdge);

    editor.Click(kCurvesTimeline);
    editor.Click(kFirstCurve);
    shot = editor.Settle();
    ASSERT_FALSE(shot.argb.empty());
    Keep(shot, "18_reloaded_curve");
    EXPECT_EQ(DifferingShare(shot, savedCurve, kCurveArea), 0.0)
        << "the curve differs from the one before saving";

    const ChildOutcome outcome = editor.Exit();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  }
}

}  // namespace
}  // namespace Mosa::Testing
