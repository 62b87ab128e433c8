// The save, discard or cancel question: each answer reaches the caller once
// the box has hidden; Escape is "Cancel".
#include "editor/unsaved_prompt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "controls/button.h"
#include "platform/window_message.h"
#include "tests/editor/widget_test_support.h"

namespace Mosa::Testing {
namespace {

using Answer = CUnsavedPrompt::Answer;

class UnsavedPromptTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    prompt = new CUnsavedPrompt();
  }
  // Asks, recording the answer and whether the box still showed then.
  void Ask(const std::string& action) {
    prompt->Ask(action, [this](Answer a) {
      answers.push_back(a);
      showingWhenAnswered = prompt->IsAsking();
    });
  }
  void ClickOn(const Orka::App::CControl* control) {
    ClickAt((control->left + control->right) * 0.5f, (control->top + control->bottom) * 0.5f);
  }

  CUnsavedPrompt* prompt = nullptr;
  std::vector<Answer> answers;
  bool showingWhenAnswered = true;
};

TEST_F(UnsavedPromptTest, EachButtonGivesItsAnswerOnceAndHidesTheBox) {
  EXPECT_FALSE(prompt->IsAsking());
  struct Case {
    Orka::App::Controls::CButton* CUnsavedPrompt::*button;
    const char* caption;
    Answer answer;
  };
  const Case cases[] = {{&CUnsavedPrompt::saveButton, "Save", Answer::kSave},
                        {&CUnsavedPrompt::discardButton, "Discard", Answer::kDiscard},
                        {&CUnsavedPrompt::cancelButton, "Cancel", Answer::kCancel}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    answers.clear();
    Ask("Exit");
    EXPECT_TRUE(prompt->IsAsking());
    EXPECT_EQ(prompt->Action(), "Exit");
    EXPECT_EQ((prompt->*c.button)->text, c.caption);
    ClickOn(prompt->*c.button);
    EXPECT_THAT(answers, ::testing::ElementsAre(c.answer));
    EXPECT_FALSE(showingWhenAnswered);
    EXPECT_FALSE(prompt->IsAsking());
    EXPECT_NE(Orka::App::GetFocusedControl(), prompt);
    ClickOn(prompt->*c.button);  // hidden: no second answer
    EXPECT_EQ(answers.size(), 1u);
  }
}

TEST_F(UnsavedPromptTest, EscapeCancelsAndASecondQuestionCancelsTheFirst) {
  Ask("Load Demo");
  EXPECT_EQ(Orka::App::GetFocusedControl(), prompt);
  PressKey(Orka::Platform::VK::kEscape);
  EXPECT_THAT(answers, ::testing::ElementsAre(Answer::kCancel));
  EXPECT_FALSE(prompt->IsAsking());

  answers.clear();
  Ask("New Demo");
  Ask("Exit");
  EXPECT_THAT(answers, ::testing::ElementsAre(Answer::kCancel));
  EXPECT_EQ(prompt->Action(), "Exit");
  EXPECT_TRUE(prompt->IsAsking());
}

TEST_F(UnsavedPromptTest, DrawsTheActionTheQuestionAndTheThreeButtonsOnlyWhileAsking) {
  Draw({prompt});
  EXPECT_TRUE(Device().Texts().empty());
  Ask("Exit");
  Draw({prompt});
  std::vector<std::string> texts;
  for (const auto& call : Device().Texts()) texts.push_back(call.text);
  EXPECT_THAT(texts, ::testing::ElementsAre(
                         "Exit", "The demo has changes that are not saved.\nSave them first?",
                         "Save", "Discard", "Cancel"));
}

}  // namespace
}  // namespace Mosa::Testing
