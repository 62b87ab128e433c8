// The text box: focus on a click, typing, backspace, the text reports and
// the drawing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/text_box.h"
#include "tests/controls/toolkit_fixture.h"

namespace Orka::Testing {
namespace {

using App::Controls::CTextBox;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// On the 1024 x 768 picture this is 256 to 512 across and 384 to 407 down (0.53 * 768 = 407.04),
// the pixels the drawing test expects.
constexpr Zef::CRect kBoxRect{0.25f, 0.5f, 0.5f, 0.53f};

// The box is released by the base TearDown while handler and log still exist. Id 5 is the number
// after "h.text" in the expected entries.
class TextBoxTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    box = new CTextBox(kBoxRect);
    box->AddHandler(&handler, 5);
  }
  CTextBox* box = nullptr;
  LoggingHandler handler{"h", &log};
};

TEST_F(TextBoxTest, StartsWithThePlaceholderText) { EXPECT_EQ(box->text, "NULL TEXT"); }

TEST_F(TextBoxTest, TwoCharactersAndThreeBackspacesReportFiveTexts) {
  box->SetText("");
  // SetText reports too, so its entry is dropped before typing starts.
  log.clear();
  // 8 is backspace. The third one finds the text already empty and still reports, which gives the
  // second '' entry.
  for (int ch : {int('a'), int('b'), 8, 8, 8}) box->OnChar(ch);
  EXPECT_THAT(log, ElementsAre("h.text 5 'a'", "h.text 5 'ab'", "h.text 5 'a'", "h.text 5 ''",
                               "h.text 5 ''"));
  EXPECT_EQ(box->text, "");
}

// Return in a file-name box must not leave "cube.ksc\r" behind.
TEST_F(TextBoxTest, ControlCharactersNeverEnterTheText) {
  box->SetText("x");
  log.clear();
  for (int ch : {int('\r'), int('\n'), int('\t'), 27, 0, 0x7F, 0x85, 0x9F}) box->OnChar(ch);
  EXPECT_EQ(box->text, "x");
  EXPECT_THAT(log, ElementsAre());  // nothing typed, nothing told
  for (int ch : {int(' '), 0xA0, int('~')}) box->OnChar(ch);
  EXPECT_EQ(box->text, "x \u00A0~");
}

TEST_F(TextBoxTest, CharactersBeyondAsciiAreTypedAndErasedWhole) {
  box->SetText("");
  // The first three take two, three and four bytes in UTF-8. A surrogate, a value above 0x10FFFF
  // and a negative one have no encoding and add nothing.
  for (int ch : {0xE9, 0x20AC, 0x1F600, 0xD800, 0x110000, -1}) box->OnChar(ch);
  EXPECT_EQ(box->text, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // One backspace removes the four bytes of the last character together; cutting a single byte
  // would leave broken UTF-8.
  box->OnChar(8);
  EXPECT_EQ(box->text, "\xC3\xA9\xE2\x82\xAC");
  box->OnChar(8);
  box->OnChar(8);
  EXPECT_EQ(box->text, "");
  // The low byte of 0x108 is 8, so a check on a value narrowed to a char would erase here instead
  // of typing.
  box->OnChar(0x108);  // not a backspace
  EXPECT_EQ(box->text, "\xC4\x88");
}

TEST_F(TextBoxTest, SetTextTellsEveryHandlerThenTheHook) {
  struct HookedBox : CTextBox {
    using CTextBox::CTextBox;
    void OnTextSet(const std::string& text) override { log->push_back("hook '" + text + "'"); }
    EventLog* log;
  };
  auto* hooked = new HookedBox(kBoxRect);
  // The hook writes through this pointer, which has no initial value, so it must be set before the
  // first SetText.
  hooked->log = &log;
  LoggingHandler other{"other", &log};
  hooked->AddHandler(&handler, 1);
  hooked->AddHandler(&other, 2);
  hooked->SetText("abc");
  EXPECT_THAT(log, ElementsAre("h.text 1 'abc'", "other.text 2 'abc'", "hook 'abc'"));
}

TEST_F(TextBoxTest, AHandlerMayReleaseTheBoxWhileItIsTold) {
  // The release happens inside the report, after the entry is logged. Once its handler returns,
  // OnChar must not touch the box any more.
  handler.onEvent = [&] { box->Release(); };
  box->OnChar('q');
  EXPECT_THAT(log, ElementsAre("h.text 5 'NULL TEXTq'"));
  EXPECT_EQ(App::GetControlList().Count(), 0u);
}

TEST_F(TextBoxTest, AClickFocusesTheBoxAndTypingGoesThere) {
  struct FocusBox : CTextBox {
    using CTextBox::CTextBox;
    void OnFocusLost() override { log->push_back(name + ".lost"); }
    void OnFocusGained() override { log->push_back(name + ".gained"); }
    EventLog* log;
  };
  auto* a = new FocusBox({0.0f, 0.2f, 0.0f, 0.1f});
  auto* b = new FocusBox({0.0f, 0.2f, 0.2f, 0.3f});
  a->name = "a";
  b->name = "b";
  a->log = b->log = &log;
  a->AddHandler(&handler, 1);
  b->AddHandler(&handler, 2);
  // These two calls make the '' entries at the head of the expected list.
  a->SetText("");
  b->SetText("");

  ClickAt(0.1f, 0.05f);
  Type('x');
  // A focus the routing moved by itself: the click tells the box nothing.
  ClickAt(0.1f, 0.25f);
  Type('y');
  EXPECT_THAT(Matching("text"),
              ElementsAre("h.text 1 ''", "h.text 2 ''", "h.text 1 'x'", "h.text 2 'y'"));
  EXPECT_THAT(Matching("ldown"), IsEmpty());
  EXPECT_EQ(App::GetFocusedControl(), b);

  // Without the routing, a click moves the focus by the focus rule.
  log.clear();
  // Called directly, the box moves the focus itself: the old holder hears of its loss before the
  // new one hears of its gain.
  a->OnLeftButtonDown(0.1f, 0.05f);
  EXPECT_THAT(log, ElementsAre("b.lost", "a.gained"));
  EXPECT_EQ(App::GetFocusedControl(), a);
}

// A new name without a row of backspaces: Delete on the focused box
// clears it, reported as any change; other keys leave it.
TEST_F(TextBoxTest, DeleteClearsTheFocusedBox) {
  box->SetText("image.jpg");
  ClickAt(0.3f, 0.51f);
  ASSERT_EQ(App::GetFocusedControl(), box);
  log.clear();
  framework.Send(Platform::WindowMessage::Kind::kKeyDown, 'A');
  EXPECT_EQ(box->text, "image.jpg");
  framework.Send(Platform::WindowMessage::Kind::kKeyDown, Platform::VK::kDelete);
  EXPECT_EQ(box->text, "");
  EXPECT_THAT(Matching("text"), ElementsAre("h.text 5 ''"));
  Type('a');
  EXPECT_EQ(box->text, "a");
}

TEST_F(TextBoxTest, AReleasedFocusedBoxTakesNoMoreCharacters) {
  ClickAt(0.3f, 0.51f);
  ASSERT_EQ(App::GetFocusedControl(), box);
  // box must not be used after this; the release also has to clear the focus, or the character
  // below would go to a control that is gone.
  box->Release();
  log.clear();
  Type('z');  // must reach nobody
  EXPECT_EQ(App::GetFocusedControl(), nullptr);
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(TextBoxTest, DrawsTheBaseThenItsTextInBlackOverTheWholeBox) {
  box->SetText("hello");
  const std::vector<DrawnRect> drawn = DrawTree({box});
  // The base draws two rectangles; the text is recorded separately and does not count here.
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].color, 0x00FFFFFFu);
  const std::vector<Platform::RecordedCall> texts = Device().Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "hello");
  EXPECT_EQ(texts[0].color, 0xFF000000u);
  EXPECT_EQ(texts[0].rect, (Platform::PixelRect{256, 384, 512, 407}));
}

}  // namespace
}  // namespace Orka::Testing
