// Who hears routed input: an application whose controls take no input (the
// player) keeps every message from its controls, and a modal control (the
// editor's message box) keeps it from everything outside itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/input_routing.h"
#include "tests/app/app_test_support.h"

namespace Orka::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = Platform::WindowMessage::Kind;

// The order is left, right, top, bottom, in fractions of the picture. The centre (0.5, 0.5) lies
// inside both rectangles.
constexpr Zef::CRect kWhole{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Zef::CRect kMiddle{0.25f, 0.75f, 0.25f, 0.75f};

// Turns the two questions the routing asks of the application into plain fields, so that a test
// can change the answers between messages.
class GatedApplication : public LoggingApplication {
 public:
  using LoggingApplication::LoggingApplication;
  bool ControlsTakeInput() const override { return controls; }
  App::CControl* GetModalControl() override { return modal; }

  bool controls = true;
  App::CControl* modal = nullptr;
};

class InputAudienceTest : public AppFixture {
 protected:
  // Start would build a plain LoggingApplication, so its steps are repeated here with the gated
  // type. The raw pointer is taken before the move and stays valid until TearDown resets app.
  void SetUp() override {
    framework.windowedOverride = true;
    auto made = std::make_unique<GatedApplication>(&log);
    gated = made.get();
    app = std::move(made);
    app->Run(true);
    log.clear();
  }
  // A control enters the control list on construction, so callers may ignore the result. TearDown
  // releases whatever is left.
  LoggingControl* Make(const std::string& name, const Zef::CRect& rect) {
    return new LoggingControl(name, &log, rect);
  }
  // Every kind of message, the pointer at the centre.
  void SendEverything() {
    // The move comes first because button messages use the position it stores: 512 / 1024 and 384
    // / 768 are both 0.5.
    framework.SendMouseMove(512, 384);
    for (Kind kind : {Kind::kLeftButtonDown, Kind::kLeftButtonUp, Kind::kRightButtonDown,
                      Kind::kRightButtonUp})
      framework.Send(kind);
    framework.Send(Kind::kKeyDown, 46);
    framework.Send(Kind::kKeyUp, 46);
    framework.Send(Kind::kChar, 'x');
  }

  GatedApplication* gated = nullptr;
  const std::string centre = Point(0.5f, 0.5f);
};

// One control has the focus and the other has the capture, so each would hear something if the
// gate leaked. The character leaves no entry at all, as the application is not told of characters.
TEST_F(InputAudienceTest, WithoutControlInputOnlyTheApplicationHearsAnything) {
  LoggingControl* focused = Make("focused", kWhole);
  LoggingControl* captured = Make("captured", kWhole);
  captured->captured = true;
  App::AssignFocusedControl(focused);
  gated->controls = false;

  SendEverything();
  EXPECT_THAT(log, ElementsAre("app.move" + centre, "app.ldown" + centre, "app.lup" + centre,
                               "app.rdown" + centre, "app.rup" + centre, "app.keydown 46",
                               "app.keyup 46"));
  // The click moved no focus, and the pointer position is still kept.
  EXPECT_EQ(App::GetFocusedControl(), focused);
  EXPECT_FLOAT_EQ(app->GetMouseX(), 0.5f);
  // The framework's own keys still follow: nothing is claimed.
  EXPECT_FALSE(framework.Send(Kind::kKeyDown, Platform::VK::kEscape));
}

// Full-size controls are created both before and after the box, so neither older nor newer ones
// get past it. The application hears nothing either.
TEST_F(InputAudienceTest, AModalControlAndItsChildrenAloneHearThePointer) {
  Make("under", kWhole);
  LoggingControl* box = Make("box", kWhole);
  LoggingControl* button = Make("button", kMiddle);
  box->AddChild(button);
  Make("over", kWhole);
  gated->modal = box;

  framework.SendMouseMove(512, 384);
  framework.Send(Kind::kLeftButtonDown);
  framework.Send(Kind::kRightButtonUp);
  EXPECT_THAT(log, ElementsAre("box.move" + centre, "button.move" + centre,
                               "box.ldown" + centre, "button.ldown" + centre,
                               "box.rup" + centre, "button.rup" + centre));
  // The focus rule still works inside the modal control: the newest one under the pointer, here
  // the child, takes it.
  EXPECT_EQ(App::GetFocusedControl(), button);
}

// Three cases are walked through: focus outside the box, on its child, and nowhere. Only the child
// keeps its keys; otherwise the box gets them, and the application never does.
TEST_F(InputAudienceTest, KeysGoToTheModalControlUnlessTheFocusIsInsideIt) {
  LoggingControl* outside = Make("outside", kWhole);
  LoggingControl* box = Make("box", kWhole);
  LoggingControl* button = Make("button", kMiddle);
  box->AddChild(button);
  gated->modal = box;

  App::AssignFocusedControl(outside);
  framework.Send(Kind::kKeyDown, 13);
  framework.Send(Kind::kChar, 13);
  framework.Send(Kind::kKeyUp, 13);
  App::AssignFocusedControl(button);
  framework.Send(Kind::kChar, 13);
  App::AssignFocusedControl(nullptr);
  framework.Send(Kind::kChar, 'a');
  EXPECT_THAT(log, ElementsAre("box.keydown 13", "box.char 13", "box.keyup 13",
                               "button.char 13", "box.char 97"));
}

// Escape in a box is the box's answer: the framework must not also close
// the program on it. Pointer messages stay unclaimed.
TEST_F(InputAudienceTest, KeysAModalControlHearsAreClaimedFromTheFramework) {
  LoggingControl* box = Make("box", kWhole);
  EXPECT_FALSE(framework.Send(Kind::kKeyDown, Platform::VK::kEscape));
  gated->modal = box;
  EXPECT_TRUE(framework.Send(Kind::kKeyDown, Platform::VK::kEscape));
  EXPECT_TRUE(framework.Send(Kind::kKeyUp, Platform::VK::kEscape));
  EXPECT_TRUE(framework.Send(Kind::kChar, 'a'));
  EXPECT_FALSE(framework.Send(Kind::kLeftButtonDown));
}

// Pixel (10, 10) is outside the box, so the move reaches nobody. The click afterwards still
// reports that position, which shows it was stored although no one was told.
TEST_F(InputAudienceTest, OnceTheModalControlIsGoneEveryoneHearsAgain) {
  LoggingControl* box = Make("box", kMiddle);
  gated->modal = box;
  framework.SendMouseMove(10, 10);
  EXPECT_THAT(log, IsEmpty());
  gated->modal = nullptr;
  framework.Send(Kind::kLeftButtonDown);
  EXPECT_THAT(log, ElementsAre("app.ldown" + Point(10.0f / 1024, 10.0f / 768)));
}

// A modifier let go while a modal control takes the keys is let go for
// everyone afterwards: the editor's Ctrl+Z after a message box is a Z.
TEST_F(InputAudienceTest, AModifierReleasedWhileAModalControlTakesTheKeysCountsAsReleased) {
  App::ForgetModifierKeys();
  framework.Send(Kind::kKeyDown, Platform::VK::kControl);
  ASSERT_TRUE(App::HeldModifierKeys().control);
  LoggingControl* box = Make("box", kMiddle);
  gated->modal = box;
  framework.Send(Kind::kKeyUp, Platform::VK::kControl);
  gated->modal = nullptr;
  EXPECT_FALSE(App::HeldModifierKeys().control);
}

}  // namespace
}  // namespace Orka::Testing
