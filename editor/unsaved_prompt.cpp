// The editor's save, discard or cancel question.
#include "editor/unsaved_prompt.h"

#include <utility>

#include "controls/button.h"
#include "controls/control_drawing.h"
#include "editor/message_box.h"
#include "engine/zef.h"
#include "platform/window_message.h"

namespace Mosa {

namespace {

using Orka::App::Inset;
using Orka::Zef::CRect;

using BoxLook::kButtonHeight;
using BoxLook::kButtonMargin;
using BoxLook::kButtonWidth;
constexpr float kButtonGap = 0.02f;

}  // namespace

CUnsavedPrompt::CUnsavedPrompt(const CRect& rect) : CPanel(rect) {
  const float middle = (rect.left + rect.right) * 0.5f;
  const float top = rect.bottom - kButtonMargin - kButtonHeight, bottom = rect.bottom - kButtonMargin;
  const auto at = [&](int column) {
    const float left = middle - kButtonWidth * 1.5f - kButtonGap + column * (kButtonWidth + kButtonGap);
    return CRect{left, left + kButtonWidth, top, bottom};
  };
  saveButton = new Orka::App::Controls::CButton(at(0), "Save");
  discardButton = new Orka::App::Controls::CButton(at(1), "Discard");
  cancelButton = new Orka::App::Controls::CButton(at(2), "Cancel");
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
  const CRect body = BoxLook::DrawFrame(CRect{left, right, top, bottom}, action_);
  const CRect text{body.left + 0.01f, body.right - 0.01f, body.top,
                   saveButton->top - kButtonMargin * 0.5f};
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
