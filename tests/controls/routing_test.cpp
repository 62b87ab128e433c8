// The controls under the real input routing: nested clicks, the focus, and
// controls released by handlers while a message is being routed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/button.h"
#include "controls/panel.h"
#include "controls/text_box.h"
#include "tests/controls/toolkit_fixture.h"

namespace Orka::Testing {
namespace {

using App::CControl;
using App::Controls::CButton;
using App::Controls::CPanel;
using App::Controls::CTextBox;
using Kind = Platform::WindowMessage::Kind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr Zef::CRect kPanelRect{0.0f, 0.5f, 0.0f, 0.5f};
constexpr Zef::CRect kButtonRect{0.1f, 0.2f, 0.1f, 0.2f};
constexpr Zef::CRect kBoxRect{0.1f, 0.4f, 0.3f, 0.35f};

// A panel holding a button and a text box, all told to one handler.
class ToolkitRoutingTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    panel = new CPanel(kPanelRect);
    button = new CButton(kButtonRect);
    box = new CTextBox(kBoxRect);
    panel->AddChild(button);
    panel->AddChild(box);
    panel->AddHandler(&handler, 1);
    button->AddHandler(&handler, 2);
    box->AddHandler(&handler, 3);
  }
  CPanel* panel = nullptr;
  CButton* button = nullptr;
  CTextBox* box = nullptr;
  LoggingHandler handler{"h", &log};
};

TEST_F(ToolkitRoutingTest, AClickOnANestedButtonReachesThePanelThenTheButtonWhichTakesTheFocus) {
  MoveTo(0.15f, 0.15f);
  log.clear();
  Press();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("h.ldown 1", 0), 0u);
  EXPECT_EQ(log[1].rfind("h.ldown 2", 0), 0u);
  EXPECT_EQ(App::GetFocusedControl(), button);
}

TEST_F(ToolkitRoutingTest, HiddenControlsTakeNoClicks) {
  panel->SetVisible(false);
  ClickAt(0.15f, 0.15f);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_EQ(App::GetFocusedControl(), nullptr);
}

TEST_F(ToolkitRoutingTest, APanelReleasedByItsOwnClickTakesItsChildrenOutOfTheWalk) {
  MoveTo(0.15f, 0.15f);
  log.clear();
  handler.onEvent = [&] { panel->Release(); };
  Press();
  Lift();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("h.ldown 1", 0), 0u);
  EXPECT_EQ(App::GetControlList().Count(), 0u);
  EXPECT_EQ(App::GetFocusedControl(), nullptr);
}

TEST_F(ToolkitRoutingTest, AButtonReleasedByItsHandlerLeavesItsParentAndTheFocus) {
  LoggingHandler releaser{"r", &log};
  button->AddHandler(&releaser, 5);
  button->AddHandler(&handler, 4);
  MoveTo(0.15f, 0.15f);
  log.clear();
  releaser.onEvent = [&] { button->Release(); };
  Press();
  // The button's registrations after the releasing one are never told.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].rfind("h.ldown 2", 0), 0u);
  EXPECT_EQ(log[2].rfind("r.ldown 5", 0), 0u);
  EXPECT_THAT(panel->children, ElementsAre(box));
  EXPECT_EQ(App::GetFocusedControl(), nullptr);
  // Nothing is left to route to.
  Lift();
  framework.Send(Kind::kKeyDown, 65);
  Type('a');
  EXPECT_EQ(log.size(), 4u);  // the panel's release
}

TEST_F(ToolkitRoutingTest, TypingAfterAClickOnTheTextBoxEditsIt) {
  box->text.clear();
  ClickAt(0.2f, 0.32f);
  EXPECT_EQ(App::GetFocusedControl(), box);
  for (int ch : {int('h'), int('i'), 8, int('o')}) Type(ch);
  EXPECT_EQ(box->text, "ho");
  // The panel heard the click; the box does not report it.
  EXPECT_EQ(Matching("ldown").size(), 1u);
  EXPECT_EQ(Matching("ldown").front().rfind("h.ldown 1", 0), 0u);
  EXPECT_THAT(Matching("text"),
              ElementsAre("h.text 3 'h'", "h.text 3 'hi'", "h.text 3 'h'", "h.text 3 'ho'"));
}

TEST_F(ToolkitRoutingTest, AControlCreatedDuringAClickIsReachedFromTheNextMessageOn) {
  CButton* created = nullptr;
  LoggingHandler late{"late", &log};
  MoveTo(0.15f, 0.15f);
  log.clear();
  handler.onEvent = [&] {
    created = new CButton(kButtonRect);
    created->AddHandler(&late, 9);
  };
  Press();
  EXPECT_EQ(log.size(), 2u);  // panel and button; not the new one
  Lift();
  EXPECT_EQ(log.back().rfind("late.lup 9", 0), 0u);
}

}  // namespace
}  // namespace Orka::Testing
