// Routing of window messages over the control list and to the
// application, and the focus rule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/input_routing.h"
#include "tests/app/app_test_support.h"

namespace Orka::Testing {
namespace {

using ::testing::ElementsAre;
using Kind = Platform::WindowMessage::Kind;

// The centre of the picture is inside the first two rectangles and outside the corner one, which
// starts at 0.9 on both axes.
constexpr Zef::CRect kWhole{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Zef::CRect kMiddle{0.25f, 0.75f, 0.25f, 0.75f};
constexpr Zef::CRect kCorner{0.9f, 1.0f, 0.9f, 1.0f};

// A 1024 x 768 windowed application with the pointer at the centre.
class RoutingTest : public AppFixture {
 protected:
  void SetUp() override {
    Start();
    log.clear();
  }

  // The control list takes up each new control by itself, in creation order, which is the order
  // the tests expect events in.
  LoggingControl* Make(const std::string& name, const Zef::CRect& rect) {
    return new LoggingControl(name, &log, rect);
  }
  // The move's own entries are cleared, so expected logs start with the message under test.
  void PointAtCentre() {
    framework.SendMouseMove(512, 384);
    log.clear();
  }
  const std::string centre = Point(0.5f, 0.5f);
};

// A child does not shield its parent: both are in the control list and both hear the event, oldest
// first. Each one under the pointer takes the focus in turn, so the last one keeps it.
TEST_F(RoutingTest, NestedControlsBothReceiveTheNewestTakesFocusAndTheAppIsLast) {
  LoggingControl* outer = Make("outer", kWhole);
  LoggingControl* inner = Make("inner", kMiddle);
  outer->AddChild(inner);

  framework.SendMouseMove(512, 384);
  framework.Send(Kind::kLeftButtonDown);
  EXPECT_THAT(log, ElementsAre("outer.move" + centre, "inner.move" + centre, "app.move" + centre,
                               "outer.ldown" + centre, "inner.ldown" + centre,
                               "app.ldown" + centre));
  // Focus is assigned without any focus notification.
  EXPECT_EQ(App::GetFocusedControl(), inner);
}

TEST_F(RoutingTest, EveryPointerMessageWalksTheControlsThenTheApplication) {
  Make("a", kWhole);
  PointAtCentre();
  struct Case {
    Kind kind;
    const char* control;
    const char* application;
  };
  // Moves are covered by the test above; these are the four button messages. Send returns false
  // even though a control handled the message, which leaves it open to the framework.
  const Case cases[] = {
      {Kind::kLeftButtonDown, "a.ldown", "app.ldown"},
      {Kind::kLeftButtonUp, "a.lup", "app.lup"},
      {Kind::kRightButtonDown, "a.rdown", "app.rdown"},
      {Kind::kRightButtonUp, "a.rup", "app.rup"},
  };
  for (const Case& c : cases) {
    log.clear();
    EXPECT_FALSE(framework.Send(c.kind)) << "messages are never claimed";
    EXPECT_THAT(log, ElementsAre(c.control + centre, c.application + centre));
  }
}

TEST_F(RoutingTest, TheWheelGoesToTheVisibleControlsUnderThePointerAndNotToTheApplication) {
  Make("outer", kWhole);
  Make("inner", kMiddle);
  Make("hidden", kMiddle)->SetVisible(false);
  Make("corner", kCorner);
  PointAtCentre();
  framework.Send(Kind::kMouseWheel, -2);
  EXPECT_THAT(log, ElementsAre("outer.wheel -2" + centre, "inner.wheel -2" + centre));
}

TEST_F(RoutingTest, ModifierKeysCountAsHeldFromTheirPressToTheirRelease) {
  App::ForgetModifierKeys();
  const struct {
    int32_t key;
    bool App::CModifierKeys::*held;
  } cases[] = {
      {Platform::VK::kShift, &App::CModifierKeys::shift},
      {Platform::VK::kControl, &App::CModifierKeys::control},
      {Platform::VK::kMenu, &App::CModifierKeys::alt},
  };
  for (const auto& c : cases) {
    framework.Send(Kind::kKeyDown, c.key);
    EXPECT_TRUE(App::HeldModifierKeys().*c.held) << c.key;
    framework.Send(Kind::kKeyDown, 'A');
    EXPECT_TRUE(App::HeldModifierKeys().*c.held) << "another key changes nothing";
    framework.Send(Kind::kKeyUp, c.key);
    EXPECT_FALSE(App::HeldModifierKeys().*c.held) << c.key;
  }
  framework.Send(Kind::kKeyDown, Platform::VK::kShift);
  App::ForgetModifierKeys();
  EXPECT_FALSE(App::HeldModifierKeys().shift);
}

TEST_F(RoutingTest, TheApplicationHearsOfEveryMessageBeforeAnyControl) {
  LoggingControl* a = Make("a", kWhole);
  App::AssignFocusedControl(a);
  PointAtCentre();
  app->logBeforeRouting = true;
  const Kind kinds[] = {
      Kind::kMouseMove,     Kind::kLeftButtonDown, Kind::kLeftButtonUp, Kind::kRightButtonDown,
      Kind::kRightButtonUp, Kind::kKeyDown,        Kind::kKeyUp,        Kind::kChar};
  for (Kind kind : kinds) {
    log.clear();
    framework.Send(kind, 'A');
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front(), "app.before");
    EXPECT_EQ(log[1].rfind("a.", 0), 0u) << log[1];
  }
}

// The message carries 1000 / 1024 = 0.98 and 760 / 768 = 0.99, inside the corner control. Only the
// application hears it, at the stored centre, so the coordinates of a button message are ignored.
TEST_F(RoutingTest, ButtonsUseThePositionOfTheLastMouseMove) {
  Make("a", kCorner);
  PointAtCentre();
  Platform::WindowMessage down;
  down.kind = Kind::kLeftButtonDown;
  down.x = 1000;  // over the control, but the stored position is not
  down.y = 760;
  framework.Send(down);
  EXPECT_THAT(log, ElementsAre("app.ldown" + centre));
}

// The edges 0.25 and 0.75 are exact in binary, so the comparison turns on a single pixel: 767 /
// 1024 is below 0.75 and 768 / 1024 equals it. Each refused row breaks one edge only, so a failure
// names the wrong comparison.
TEST_F(RoutingTest, RectanglesIncludeLeftAndTopButNotRightAndBottom) {
  struct Case {
    int16_t x, y;
    bool taken;
  };
  // kMiddle spans pixels [256, 768) x [192, 576).
  const Case cases[] = {{256, 192, true}, {767, 575, true}, {768, 384, false},
                        {512, 576, false}, {255, 384, false}, {512, 191, false}};
  LoggingControl* control = Make("a", kMiddle);
  for (const Case& c : cases) {
    framework.SendMouseMove(c.x, c.y);
    EXPECT_EQ(App::TakesPointer(*control, app->GetMouseX(), app->GetMouseY()), c.taken)
        << c.x << "," << c.y;
  }
}

// The captured control is the newer one and would end up focused if capture counted as being under
// the pointer.
TEST_F(RoutingTest, ACapturedControlOutsideThePointerReceivesButTakesNoFocus) {
  LoggingControl* plain = Make("plain", kMiddle);
  LoggingControl* captured = Make("captured", kCorner);
  captured->captured = true;
  PointAtCentre();
  framework.Send(Kind::kLeftButtonDown);
  EXPECT_THAT(log, ElementsAre("plain.ldown" + centre, "captured.ldown" + centre,
                               "app.ldown" + centre));
  EXPECT_EQ(App::GetFocusedControl(), plain);
}

// One hidden control covers the pointer and the other has the capture, so being hidden must
// outrank both ways of receiving an event.
TEST_F(RoutingTest, HiddenControlsTakeNoPointerEvent) {
  LoggingControl* hidden = Make("hidden", kWhole);
  LoggingControl* hiddenCaptured = Make("hiddenCaptured", kCorner);
  hiddenCaptured->captured = true;
  hidden->visible = false;
  hiddenCaptured->visible = false;
  framework.SendMouseMove(512, 384);
  for (Kind kind : {Kind::kLeftButtonDown, Kind::kLeftButtonUp, Kind::kRightButtonDown,
                    Kind::kRightButtonUp}) {
    framework.Send(kind);
  }
  EXPECT_THAT(log, ElementsAre("app.move" + centre, "app.ldown" + centre, "app.lup" + centre,
                               "app.rdown" + centre, "app.rup" + centre));
  EXPECT_EQ(App::GetFocusedControl(), nullptr);
}

// The second control is newer and also covers the pointer, yet it hears no key: only the focus
// decides.
TEST_F(RoutingTest, KeysGoToTheFocusedControlThenTheApplication) {
  LoggingControl* focused = Make("focused", kWhole);
  Make("other", kWhole);
  App::AssignFocusedControl(focused);
  framework.Send(Kind::kKeyDown, 65);
  framework.Send(Kind::kKeyUp, 65);
  EXPECT_THAT(log, ElementsAre("focused.keydown 65", "app.keydown 65", "focused.keyup 65",
                               "app.keyup 65"));
}

// Without a focused control there is no fallback to the one under the pointer, and the application
// must not be told a second time.
TEST_F(RoutingTest, WithoutFocusKeysReachOnlyTheApplicationOnce) {
  Make("a", kWhole);
  framework.Send(Kind::kKeyDown, 46);
  framework.Send(Kind::kKeyUp, 46);
  EXPECT_THAT(log, ElementsAre("app.keydown 46", "app.keyup 46"));
}

// Unlike keys, characters are not passed on to the application, so without a focus they are
// dropped. 120 is the code of 'x'.
TEST_F(RoutingTest, CharactersGoToTheFocusedControlOnly) {
  LoggingControl* focused = Make("focused", kWhole);
  framework.Send(Kind::kChar, 'x');
  EXPECT_TRUE(log.empty());
  App::AssignFocusedControl(focused);
  framework.Send(Kind::kChar, 'x');
  EXPECT_THAT(log, ElementsAre("focused.char 120"));
}

// The walk must not call into the released control, yet has to go on to the one after it, which
// then takes the focus as the newest.
TEST_F(RoutingTest, AControlReleasedDuringAWalkIsNotNotifiedAfterwards) {
  LoggingControl* first = Make("first", kWhole);
  LoggingControl* second = Make("second", kWhole);
  LoggingControl* third = Make("third", kWhole);
  PointAtCentre();
  first->onEvent = [&] { second->Release(); };
  framework.Send(Kind::kLeftButtonDown);
  EXPECT_THAT(log, ElementsAre("first.ldown" + centre, "third.ldown" + centre,
                               "app.ldown" + centre));
  EXPECT_THAT(App::GetControlList().Items(), ElementsAre(first, third));
  EXPECT_EQ(App::GetFocusedControl(), third);
}

// The focus has to be cleared with the release, or it would point to a destroyed control. It does
// not fall back to the first control, although that one was under the pointer too.
TEST_F(RoutingTest, AControlReleasingItselfLeavesNoFocusBehind) {
  LoggingControl* first = Make("first", kWhole);
  LoggingControl* closer = Make("closer", kWhole);
  PointAtCentre();
  closer->onEvent = [&] { closer->Release(); };
  framework.Send(Kind::kLeftButtonDown);
  EXPECT_THAT(log, ElementsAre("first.ldown" + centre, "closer.ldown" + centre,
                               "app.ldown" + centre));
  // closer was focused when it released itself.
  EXPECT_EQ(App::GetFocusedControl(), nullptr);
  EXPECT_THAT(App::GetControlList().Items(), ElementsAre(first));
}

// Releasing the panel releases its child with it, so two later entries vanish during one walk, and
// neither may be called.
TEST_F(RoutingTest, ReleasingAParentDuringAWalkSkipsItsChildren) {
  LoggingControl* trigger = Make("trigger", kWhole);
  LoggingControl* panel = Make("panel", kWhole);
  LoggingControl* child = Make("child", kWhole);
  panel->AddChild(child);
  PointAtCentre();
  trigger->onEvent = [&] { panel->Release(); };
  framework.Send(Kind::kRightButtonDown);
  EXPECT_THAT(log, ElementsAre("trigger.rdown" + centre, "app.rdown" + centre));
  EXPECT_THAT(App::GetControlList().Items(), ElementsAre(trigger));
}

// The new control covers the pointer and is the newest, but it takes neither the event nor the
// focus of the walk in which it was made.
TEST_F(RoutingTest, AControlCreatedDuringAWalkIsReachedFromTheNextEvent) {
  LoggingControl* maker = Make("maker", kWhole);
  PointAtCentre();
  maker->onEvent = [&] { Make("made", kWhole); };
  framework.Send(Kind::kLeftButtonDown);
  EXPECT_THAT(log, ElementsAre("maker.ldown" + centre, "app.ldown" + centre));
  EXPECT_EQ(App::GetFocusedControl(), maker);
  log.clear();
  framework.Send(Kind::kLeftButtonUp);
  EXPECT_THAT(log, ElementsAre("maker.lup" + centre, "made.lup" + centre, "app.lup" + centre));
}

// Release clears the focus by itself, without a walk to tidy up after it. The key that follows
// must reach the application alone.
TEST_F(RoutingTest, AFocusedControlReleasedOutsideAWalkClearsTheFocus) {
  LoggingControl* focused = Make("focused", kWhole);
  App::AssignFocusedControl(focused);
  focused->Release();
  EXPECT_EQ(App::GetFocusedControl(), nullptr);
  framework.Send(Kind::kKeyDown, 13);
  EXPECT_THAT(log, ElementsAre("app.keydown 13"));
}

// The focus rule of SetFocus.
class SetFocusTest : public RoutingTest {
 protected:
  // The base set-up has to come first, as it starts the application and empties the log. Neither
  // control has the focus until a test assigns it.
  void SetUp() override {
    RoutingTest::SetUp();
    a = Make("a", kWhole);
    b = Make("b", kWhole);
  }
  LoggingControl* a = nullptr;
  LoggingControl* b = nullptr;
};

// AssignFocusedControl notifies nobody, so it can prepare a holder without leaving an entry; only
// SetFocus tells the controls.
TEST_F(SetFocusTest, ClearingTellsOnlyTheHolder) {
  App::AssignFocusedControl(a);
  app->SetFocus(nullptr);
  EXPECT_THAT(log, ElementsAre("a.focuslost"));
  EXPECT_EQ(App::GetFocusedControl(), nullptr);
}

TEST_F(SetFocusTest, MovingTellsTheHolderThenTheNewControl) {
  App::AssignFocusedControl(a);
  app->SetFocus(b);
  EXPECT_THAT(log, ElementsAre("a.focuslost", "b.focusgained"));
  EXPECT_EQ(App::GetFocusedControl(), b);
}

// Without this case a repeated call would send the holder a loss and a gain for a focus that never
// moved.
TEST_F(SetFocusTest, FocusingTheHolderAgainTellsNobody) {
  App::AssignFocusedControl(a);
  app->SetFocus(a);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(App::GetFocusedControl(), a);
}

TEST_F(SetFocusTest, WithoutAHolderTheNewControlIsToldItGainedTheFocus) {
  app->SetFocus(a);
  EXPECT_THAT(log, ElementsAre("a.focusgained"));
  EXPECT_EQ(App::GetFocusedControl(), a);
  log.clear();
  // Dropping the holder silently leaves nobody to notify, so clearing the focus again must log
  // nothing.
  App::AssignFocusedControl(nullptr);
  app->SetFocus(nullptr);
  EXPECT_TRUE(log.empty());
}

// The action runs inside the holder's loss notification, before the new control is told anything.
// SetFocus must therefore check again that its target still exists, and it leaves the focus empty
// when it does not.
TEST_F(SetFocusTest, AControlReleasedByTheHoldersFocusLossIsNotFocused) {
  App::AssignFocusedControl(a);
  a->onEvent = [&] { b->Release(); };
  app->SetFocus(b);
  EXPECT_THAT(log, ElementsAre("a.focuslost"));
  EXPECT_EQ(App::GetFocusedControl(), nullptr);
}

}  // namespace
}  // namespace Orka::Testing
