// The editor's save, discard or cancel question.
#include "editor/unsaved_prompt.h"

#include <utility>

#include "controls/button.h"
#include "controls/control_drawing.h"
#include "engine/zef.h"
#include "platform/window_message.h"

namespace Mosa {

namespace {

using Orka::App::Inset;
using Orka::Zef::CRect;

constexpr Orka::Platform::Color kBodyColor = 0x00E6E6E6;
constexpr Orka::Platform::Color kCaptionBarColor = 0x00284C84;
constexpr Orka::Platform::Color kCaptionColor = 0xFFFFFFFF;
constexpr float kCaptionHeight = 0.03f;
constexpr float kButtonHeight = 0.035f;
constexpr float kButtonWidth = 0.08f;
constexpr float kButtonGap = 0.02f;
constexpr float kButtonMargin = 0.015f;

Orka::App::Controls::CButton* MakeButton(const CRect& rect, const char* caption) {
  auto* button = new Orka::App::Controls::CButton(rect);
  button->text = caption;
  return button;
}

}  // namespace

CUnsavedPrompt::CUnsavedPrompt(const CRect& rect) : CPanel(rect) {
  const float middle = (rect.left + rect.right) * 0.5f;
  const float top = rect.bottom - kButtonMargin - kButtonHeight, bottom = rect.bottom - kButtonMargin;
  const auto at = [&](int column) {
    const float left = middle - kButtonWidth * 1.5f - kButtonGap + column * (kButtonWidth + kButtonGap);
    return CRect{left, left + kButtonWidth, top, bottom};
  };
  saveButton = MakeButton(at(0), "Save");
  discardButton = MakeButton(at(1), "Discard");
  cancelButton = MakeButton(at(2), "Cancel");
  saveButton->AddHandler(this, kSaveId);
  discardButton->AddHandler(this, kDiscardId);
  cancelButton->AddHandler(this, kCancelId);
  AddChild(saveButton);
  AddChild(discardButton);
  AddChild(cancelButton);
  SetVisible(false);
}

void CUnsavedPrompt::Ask(const std::string& action, std::function<void(Answer)> answered) {
  if (IsAsking()) Reply(Answer::kCancel);
  action_ = action;
  answered_ = std::move(answered);
  SetVisible(true);
  Orka::App::MoveFocus(this);
}

void CUnsavedPrompt::Reply(Answer answer) {
  if (!IsAsking()) return;
  SetVisible(false);
  Orka::App::CControl* focused = Orka::App::GetFocusedControl();
  if (focused == this || (focused && focused->parent == this)) Orka::App::MoveFocus(nullptr);
  // Taken out first: the answer may ask again.
  std::function<void(Answer)> answered = std::move(answered_);
  answered_ = nullptr;
  if (answered) answered(answer);
}

void CUnsavedPrompt::Draw() {
  if (!visible) return;
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  const CRect whole{left, right, top, bottom};
  const CRect body = Inset(whole, 0.002f, 0.002666667f);
  const CRect bar{body.left, body.right, body.top, body.top + kCaptionHeight};
  const CRect text{body.left + 0.01f, body.right - 0.01f, bar.bottom,
                   saveButton->top - kButtonMargin * 0.5f};
  engine->SetTexture(nullptr);
  engine->DrawScreenRect(whole, Orka::App::kButtonFrameColor);
  engine->DrawScreenRect(body, kBodyColor);
  engine->DrawScreenRect(bar, kCaptionBarColor);
  engine->DrawText(bar, action_, kCaptionColor);
  engine->DrawText(text, "The demo has changes that are not saved.\nSave them first?",
                   Orka::App::kTextColor);
  DrawChildren();
}

void CUnsavedPrompt::OnControlLeftDown(int id, float, float) {
  switch (id) {
    case kSaveId: Reply(Answer::kSave); break;
    case kDiscardId: Reply(Answer::kDiscard); break;
    case kCancelId: Reply(Answer::kCancel); break;
    default: break;
  }
}

void CUnsavedPrompt::OnKeyDown(int key) {
  if (key == Orka::Platform::VK::kEscape) Reply(Answer::kCancel);
}

}  // namespace Mosa
