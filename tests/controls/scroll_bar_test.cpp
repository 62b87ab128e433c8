// The horizontal and the vertical scroll bar: their buttons, clicks, drags,
// the values they report and their thumbs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/button.h"
#include "controls/h_scroll_bar.h"
#include "controls/v_scroll_bar.h"
#include "tests/controls/toolkit_fixture.h"

namespace Orka::Testing {
namespace {

using App::Controls::CButton;
using App::Controls::CHScrollBar;
using App::Controls::CVScrollBar;
using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 0.04 high: end buttons 0.03 wide, the track from 0.23 to 0.77.
constexpr Zef::CRect kHRect{0.2f, 0.8f, 0.5f, 0.54f};

// The bar is made with new and released by the base TearDown, which runs before the members go, so
// handler and log are still alive while the bar can report to them.
class HScrollBarTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    bar = new CHScrollBar(kHRect, 0.0, 1000.0, 1.0);
    // The id decides how LoggingHandler reads a reported value: 2 is below kIntValueIds, so the
    // pointer is read as a double. An id from 100 on would read this bar's double as an int.
    bar->AddHandler(&handler, 2);
  }
  // The cast is unchecked and relies on the bar's children being its buttons; at() throws on an
  // index past them.
  CButton* Button(size_t i) { return static_cast<CButton*>(bar->children.at(i)); }

  CHScrollBar* bar = nullptr;
  LoggingHandler handler{"h", &log};
};

// The expected numbers follow from kHRect: a button 0.03 wide and 0.04 high is 30.72 pixels each
// way at 1024 x 768, hence square. The track runs from 0.2 + 0.03 to 0.8 - 0.03 and leaves a
// quarter of the height, 0.01, free above and below.
TEST_F(HScrollBarTest, HasSquareEndButtonsAndATrackBetweenThem) {
  EXPECT_EQ(bar->value, 0.0);
  EXPECT_FALSE(bar->dragging);
  EXPECT_FLOAT_EQ(bar->trackLeft, 0.23f);
  EXPECT_FLOAT_EQ(bar->trackRight, 0.77f);
  EXPECT_FLOAT_EQ(bar->trackTop, 0.51f);
  EXPECT_FLOAT_EQ(bar->trackBottom, 0.53f);
  ASSERT_EQ(bar->children.size(), 2u);
  EXPECT_EQ(Button(0)->text, "<");
  EXPECT_FLOAT_EQ(Button(0)->right, 0.23f);
  EXPECT_EQ(Button(1)->text, ">");
  EXPECT_FLOAT_EQ(Button(1)->left, 0.77f);
}

TEST_F(HScrollBarTest, ButtonsStepWithinTheRangeAndReportTheFraction) {
  struct Case {
    double from;
    size_t button;
    double to;
  };
  // A step at either end keeps the value but is still reported: 1000 stays 1000 and tells 1.0.
  // From 0.5 a step of 1 down would give -0.5, which is cut to 0.
  const Case cases[] = {
      {1000.0, 1, 1000.0}, {0.0, 0, 0.0}, {500.0, 1, 501.0}, {500.0, 0, 499.0}, {0.5, 0, 0.0},
  };
  for (const Case& c : cases) {
    bar->value = c.from;
    handler.doubles.clear();
    // The button is called directly with a point outside its rectangle, so the step must not
    // depend on the position.
    Button(c.button)->OnLeftButtonDown(0.0f, 0.0f);
    EXPECT_EQ(bar->value, c.to) << c.from << " button " << c.button;
    EXPECT_THAT(handler.doubles, ElementsAre(DoubleEq(c.to / 1000.0)));
  }
}

TEST_F(HScrollBarTest, AClickOnAButtonThroughTheRoutingStepsOnce) {
  bar->value = 10.0;
  // x = 0.21 lies in the left button, from 0.2 to 0.23. One step takes 10 to 9, reported as 9 /
  // 1000 = 0.009; a click handled twice would give 8.
  ClickAt(0.21f, 0.52f);
  EXPECT_EQ(bar->value, 9.0);
  EXPECT_THAT(handler.doubles, ElementsAre(DoubleEq(0.009)));
  EXPECT_FALSE(bar->dragging);
}

TEST_F(HScrollBarTest, ATrackClickSetsTheValueThereWithoutTellingOfTheClick) {
  // (0.5 - 0.23) / 0.54 = 0.5 of the track, so 500 of 1000. The single log entry is the value
  // report; a forwarded click would add an "ldown" entry.
  bar->OnLeftButtonDown(0.5f, 0.52f);
  EXPECT_NEAR(bar->value, 500.0, 1e-3);
  EXPECT_TRUE(bar->dragging);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(handler.doubles, ElementsAre(::testing::DoubleNear(0.5, 1e-6)));
}

TEST_F(HScrollBarTest, ClicksOutsideTheTrackDoNothing) {
  // On the track's bands above and below, and on the end buttons' spans.
  for (float y : {0.505f, 0.535f}) bar->OnLeftButtonDown(0.5f, y);
  // 0.77 is the track's right edge itself, which no longer counts as track.
  for (float x : {0.22f, 0.77f}) bar->OnLeftButtonDown(x, 0.52f);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_FALSE(bar->dragging);
}

TEST_F(HScrollBarTest, DraggingPastTheEndsGivesFractionsOutsideZeroToOne) {
  bar->OnLeftButtonDown(0.5f, 0.52f);
  // While dragging, y is ignored and the fraction is not cut: (0.9 - 0.23) / 0.54 is about 1.24,
  // and the next move gives (0.1 - 0.23) / 0.54, about -0.24.
  bar->OnMouseMove(0.9f, 0.1f);
  bar->OnMouseMove(0.1f, 0.9f);
  // One report from the press and one from each move. The assertion stops the test before the
  // indexing below could run past the end.
  ASSERT_EQ(handler.doubles.size(), 3u);
  EXPECT_GT(handler.doubles[1], 1.0);
  EXPECT_LT(handler.doubles[2], 0.0);
  // Called directly, a release ends the drag wherever it lies, so the move after it adds no fourth
  // report.
  bar->OnLeftButtonUp(0.1f, 0.9f);
  bar->OnMouseMove(0.5f, 0.52f);
  EXPECT_EQ(handler.doubles.size(), 3u);
}

TEST_F(HScrollBarTest, AReleaseOutsideLeavesItDraggingUntilAReleaseOverIt) {
  MoveTo(0.5f, 0.52f);
  // The press goes through the routing at the last pointer position, which is why MoveTo has to
  // come first.
  Press();
  MoveTo(0.5f, 0.9f);  // outside: the bar hears neither this nor the release
  Lift();
  EXPECT_TRUE(bar->dragging);
  handler.doubles.clear();
  MoveTo(0.6f, 0.52f);  // no button held, yet the value follows
  EXPECT_EQ(handler.doubles.size(), 1u);
  Lift();
  EXPECT_FALSE(bar->dragging);
}

TEST_F(HScrollBarTest, DrawsTheThumbAtTheFractionAfterTheBase) {
  bar->value = 250.0;
  const std::vector<DrawnRect> drawn = DrawTree({bar});
  // Frame and inner area, two buttons of two rectangles each, the thumb.
  ASSERT_EQ(drawn.size(), 7u);
  // 250 of 1000 is a quarter of the 0.54 long track, so the thumb is centred at x = 0.365 and
  // reaches 0.01 to each side.
  const float x = 0.23f + 0.25f * 0.54f;
  EXPECT_TRUE(Covers(drawn[6], {x - 0.01f, x + 0.01f, 0.51f, 0.53f}));
  EXPECT_EQ(drawn[6].color, 0xFF000000u);
  EXPECT_EQ(drawn[6].texture, nullptr);
}

TEST_F(HScrollBarTest, AnEmptyRangeGivesFractionZero) {
  // With both ends at 5, dividing by the length of the range would be 0 / 0, a NaN, which the
  // comparison below would reject.
  CHScrollBar* empty = new CHScrollBar(kHRect, 5.0, 5.0, 1.0);
  EXPECT_EQ(empty->Fraction(), 0.0);
}

TEST_F(HScrollBarTest, ARangeThatDoesNotStartAtZeroMapsTheTrackOntoIt) {
  CHScrollBar* offset = new CHScrollBar(kHRect, 100.0, 200.0, 10.0);
  // Three quarters along the track gives 100 + 0.75 * 100 = 175, and Fraction() takes the start
  // off again: 75 / 100.
  offset->OnLeftButtonDown(0.23f + 0.54f * 0.75f, 0.52f);
  EXPECT_NEAR(offset->value, 175.0, 1e-3);
  EXPECT_NEAR(offset->Fraction(), 0.75, 1e-5);
}

// --- Vertical -----------------------------------------------------------------

// 0.58 high: buttons 0.04 high, the slot from 0.14 to 0.64, 0.5 long.
constexpr Zef::CRect kVRect{0.8f, 0.83f, 0.1f, 0.68f};

class VScrollBarTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    bar = new CVScrollBar(kVRect);
    // Id 100 makes LoggingHandler read the reported value as an int, the type this bar points to.
    bar->AddHandler(&handler, 100);
  }
  CVScrollBar* bar = nullptr;
  LoggingHandler handler{"h", &log};
};

TEST_F(VScrollBarTest, StartsCapturedAtFiftyOfZeroToHundredWithTwoPlusButtons) {
  EXPECT_TRUE(bar->captured);
  EXPECT_EQ(bar->position, 50);
  EXPECT_EQ(bar->minPosition, 0);
  EXPECT_EQ(bar->maxPosition, 100);
  EXPECT_THAT(bar->children, ElementsAre(bar->topButton, bar->bottomButton));
  EXPECT_EQ(bar->topButton->text, "+");
  EXPECT_EQ(bar->bottomButton->text, "+");
  // The button is 0.04 high for a width of 0.03, again square in pixels, so the slot starts at 0.1
  // + 0.04 and ends at 0.68 - 0.04.
  EXPECT_FLOAT_EQ(bar->topButton->bottom, 0.14f);
  EXPECT_FLOAT_EQ(bar->bottomButton->top, 0.64f);
}

TEST_F(VScrollBarTest, ComputeCutsTheSlotIntoOnePartPerPosition) {
  bar->SetRange(0, 9);
  EXPECT_EQ(bar->position, 50) << "a new range leaves the position";
  struct Case {
    float y;
    int position;
  };
  // Both ends of the range count, so 0 to 9 makes ten parts: (0.315 - 0.14) / 0.05 = 3.5 falls in
  // part 3. The huge values must be limited before they become an int, since that conversion is
  // undefined out of range.
  const Case cases[] = {
      {0.1401f, 0}, {0.6399f, 9}, {0.14f + 0.05f * 3.5f, 3},  // ten parts of 0.05
      {0.0f, 0},    {0.1f, 0},    {0.9f, 9},                  // above and below the slot
      {-1e30f, 0},  {1e30f, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(bar->Compute(c.y), c.position) << c.y;
}

TEST_F(VScrollBarTest, ASlotClickDragsUntilAReleaseAnywhere) {
  bar->SetRange(0, 9);
  // (0.40 - 0.14) / 0.05 = 5.2, so the press lands in part 5.
  MoveTo(0.815f, 0.40f);
  Press();
  EXPECT_TRUE(bar->dragging);
  EXPECT_EQ(bar->position, 5);
  MoveTo(0.1f, 0.95f);  // far outside: the captured bar still follows
  EXPECT_EQ(bar->position, 9);
  Lift();
  EXPECT_FALSE(bar->dragging);
  // After the release this move must not report: the log below still ends with position 9.
  MoveTo(0.815f, 0.15f);
  EXPECT_THAT(log, ElementsAre("h.value 100 5", "h.value 100 9"));
  // Captured controls never take the focus from a click.
  EXPECT_NE(App::GetFocusedControl(), bar);
}

TEST_F(VScrollBarTest, AHiddenBarHearsNothingThoughCaptured) {
  bar->SetVisible(false);
  // Set by hand so that a leak would show: a move that got through would log a value, and a
  // release would clear the flag.
  bar->dragging = true;
  MoveTo(0.815f, 0.40f);
  Press();
  Lift();
  EXPECT_THAT(log, IsEmpty());
  EXPECT_TRUE(bar->dragging);
}

TEST_F(VScrollBarTest, ClicksOutsideTheBarOrOnItsButtonsStartNoDrag) {
  // These heights lie on the two buttons; below, 0.79 is left of the bar and 0.83 is its right
  // edge, which is already outside.
  for (float y : {0.12f, 0.66f}) bar->OnLeftButtonDown(0.815f, y);
  for (float x : {0.79f, 0.83f}) bar->OnLeftButtonDown(x, 0.4f);
  EXPECT_FALSE(bar->dragging);
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(VScrollBarTest, ThePlusButtonsStepByOneWithinTheRange) {
  bar->SetRange(0, 3);
  bar->position = 1;
  // Only the first click changes the position, from 1 to 0. The other two report nothing, unlike
  // the horizontal bar, which also reports a step that changes nothing.
  ClickAt(0.815f, 0.12f);  // top: towards the first position
  ClickAt(0.815f, 0.12f);
  ClickAt(0.815f, 0.12f);
  EXPECT_EQ(bar->position, 0);
  for (int i = 0; i < 5; ++i) ClickAt(0.815f, 0.66f);
  EXPECT_EQ(bar->position, 3);
  EXPECT_THAT(log, ElementsAre("h.value 100 0", "h.value 100 1", "h.value 100 2",
                               "h.value 100 3"));
  EXPECT_FALSE(bar->dragging);
}

TEST_F(VScrollBarTest, AStepFromAPositionOutsideTheRangeStartsAtItsEnd) {
  bar->SetRange(0, 3);  // the position stays 50
  // The position is first brought into the range, 50 to 3, and then stepped to 2. Stepping first
  // would give 49, cut to 3.
  bar->topButton->OnLeftButtonDown(0.0f, 0.0f);
  EXPECT_EQ(bar->position, 2);
}

TEST_F(VScrollBarTest, DrawsTheThumbOverThePositionsPart) {
  bar->SetRange(0, 9);
  bar->position = 3;
  const std::vector<DrawnRect> drawn = DrawTree({bar});
  ASSERT_EQ(drawn.size(), 7u);
  const float h = 0.05f;
  // Part 3 runs from 0.29 to 0.34. The thumb reaches 0.006666667 beyond it at both ends and stays
  // 0.005 inside the bar at the sides; both margins are 5.12 pixels.
  EXPECT_TRUE(Covers(drawn[6], {0.805f, 0.825f, 0.14f + 3 * h - 0.006666667f,
                                0.14f + 4 * h + 0.006666667f}));
  EXPECT_EQ(drawn[6].color, 0x00000000u);
}

TEST_F(VScrollBarTest, TheThumbStaysInTheSlotForAPositionOutsideTheRange) {
  // One position makes one part as long as the slot, so the thumb covers it whole; a thumb placed
  // by the raw 50 would lie far below.
  bar->SetRange(0, 0);  // as a new list has it, with the position at 50
  const std::vector<DrawnRect> drawn = DrawTree({bar});
  ASSERT_EQ(drawn.size(), 7u);
  EXPECT_TRUE(Covers(drawn[6], {0.805f, 0.825f, 0.14f - 0.006666667f, 0.64f + 0.006666667f}));
}

TEST_F(VScrollBarTest, AnEmptyOrFlatBarNeitherDividesByZeroNorDrawsAThumb) {
  // 2 - 5 + 1 gives -2 parts. Compute then answers with the maximum, and only the six rectangles
  // of the base and the buttons are drawn.
  bar->SetRange(5, 2);
  EXPECT_EQ(bar->Compute(0.4f), 2);
  EXPECT_EQ(DrawTree({bar}).size(), 6u);
  // At 0.08 high the two end buttons use up the height, so no slot length is left to divide by.
  CVScrollBar* flat = new CVScrollBar({0.0f, 0.1f, 0.0f, 0.08f});
  EXPECT_EQ(flat->Compute(0.04f), 0);
}

}  // namespace
}  // namespace Orka::Testing
