// The editor's message queue and the modal box that shows it.
#include "editor/message_box.h"

#include "controls/button.h"
#include "controls/control_drawing.h"
#include "engine/zef.h"
#include "platform/window_message.h"

namespace Mosa {

namespace {

using Orka::App::Inset;
using Orka::Zef::CRect;

using BoxLook::kButtonHeight;
using BoxLook::kButtonMargin;
using BoxLook::kButtonWidth;

constexpr Orka::Platform::Color kBodyColor = 0x00E6E6E6;
constexpr Orka::Platform::Color kCaptionBarColor = 0x00284C84;
constexpr Orka::Platform::Color kCaptionColor = 0xFFFFFFFF;

}  // namespace

CRect BoxLook::DrawFrame(const CRect& whole, const std::string& caption) {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  const CRect body = Inset(whole, 0.002f, 0.002666667f);
  const CRect bar{body.left, body.right, body.top, body.top + kCaptionHeight};
  engine->SetTexture(nullptr);
  engine->DrawScreenRect(whole, Orka::App::kButtonFrameColor);
  engine->DrawScreenRect(body, kBodyColor);
  engine->DrawScreenRect(bar, kCaptionBarColor);
  engine->DrawText(bar, caption, kCaptionColor);
  return CRect{body.left, body.right, bar.bottom, body.bottom};
}

// --- CMessageBoxQueue ---------------------------------------------------------

void CMessageBoxQueue::Show(const std::string& text, const std::string& caption) {
  pending_.push_back({text, caption});
}

void CMessageBoxQueue::Dismiss() {
  // The check is needed because pop_front on an empty deque is undefined.
  if (!pending_.empty()) pending_.pop_front();
}

// --- CMessageBox ----------------------------------------------------------------

CMessageBox::CMessageBox(const CRect& rect, CMessageBoxQueue* queue)
    : CPanel(rect), queue_(queue) {
  const float middle = (rect.left + rect.right) * 0.5f;
  okButton = new Orka::App::Controls::CButton(
      CRect{middle - kButtonWidth * 0.5f, middle + kButtonWidth * 0.5f,
            rect.bottom - kButtonMargin - kButtonHeight, rect.bottom - kButtonMargin},
      "OK");
  okButton->AddHandler(this, kOkId);
  AddChild(okButton);
  Update();
}

bool CMessageBox::Update() {
  const bool showing = queue_ && !queue_->Empty();
  // SetVisible is called only on a change, so calling Update every frame costs nothing more than
  // the comparison.
  if (visible != showing) SetVisible(showing);
  return showing;
}

void CMessageBox::Draw() {
  if (!Update()) return;
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  const CQueuedMessage& message = queue_->Front();
  const CRect body = BoxLook::DrawFrame(CRect{left, right, top, bottom}, message.caption);
  const CRect text{body.left + 0.01f, body.right - 0.01f, body.top,
                   okButton->top - kButtonMargin * 0.5f};
  engine->DrawText(text, message.text, Orka::App::kTextColor);
  // More messages wait behind this one: say how many.
  if (queue_->Pending().size() > 1) {
    const CRect count{okButton->right + 0.01f, body.right - 0.01f, okButton->top,
                      okButton->bottom};
    engine->DrawText(count, "1 of " + std::to_string(queue_->Pending().size()),
                     Orka::App::kTextColor);
  }
  okButton->Draw();
}

void CMessageBox::OnChar(int ch) {
  // Only the low byte is compared, so higher bits in ch do not matter.
  if ((ch & 0xFF) == Orka::Platform::VK::kReturn) Dismiss();
}

void CMessageBox::OnKeyDown(int key) {
  if (key == Orka::Platform::VK::kEscape) Dismiss();
}

void CMessageBox::OnControlLeftDown(int id, float /*x*/, float /*y*/) {
  if (id == kOkId) Dismiss();
}

void CMessageBox::Dismiss() {
  // The queue drops its message before Update looks at it. Only when no further message took its
  // place is the focus given up; otherwise the box stays up and keeps it, so Enter can dismiss the
  // next one too.
  if (queue_) queue_->Dismiss();
  if (!Update()) {
    Orka::App::CControl* focused = Orka::App::GetFocusedControl();
    if (focused == this || focused == okButton) Orka::App::MoveFocus(nullptr);
  }
}

}  // namespace Mosa
