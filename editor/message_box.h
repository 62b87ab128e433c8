// The editor's message boxes. A system dialog would block the frame loop
// until someone answers it, and where no window manager gives it the focus
// nobody can; so while the editor runs, messages queue up in a
// CMessageBoxQueue (the process-wide message-box service) and a CMessageBox
// control shows the first of them in the editor's own window: a modal box
// with the caption, the text and an OK button. OK or Enter dismisses it and
// the next message, if any, takes its place; Escape dismisses it too, and
// does not close the program while the box shows.
#pragma once

#include <deque>
#include <string>

#include "controls/panel.h"
#include "platform/services.h"

namespace Orka::App::Controls {
class CButton;
}

namespace Mosa {

// What the editor's boxes (this one, the unsaved-edits question) share:
// the size of their caption bar and buttons, and their frame.
namespace BoxLook {
inline constexpr float kCaptionHeight = 0.03f;
inline constexpr float kButtonHeight = 0.035f;
inline constexpr float kButtonWidth = 0.08f;
inline constexpr float kButtonMargin = 0.015f;
// Draws the box's frame, its light body and the caption bar with caption;
// returns the body below the bar.
Orka::Zef::CRect DrawFrame(const Orka::Zef::CRect& whole, const std::string& caption);
}  // namespace BoxLook

struct CQueuedMessage {
  std::string text, caption;
  bool operator==(const CQueuedMessage&) const = default;
};

class CMessageBoxQueue : public Orka::Platform::MessageBoxes {
 public:
  // Queues the message and returns at once.
  void Show(const std::string& text, const std::string& caption) override;
  bool Empty() const { return pending_.empty(); }
  // The message shown now; only when not Empty().
  const CQueuedMessage& Front() const { return pending_.front(); }
  // Drops the message shown now (nothing when none is).
  void Dismiss();
  const std::deque<CQueuedMessage>& Pending() const { return pending_; }
  void Clear() { pending_.clear(); }

 private:
  std::deque<CQueuedMessage> pending_;
};

class CMessageBox : public Orka::App::Controls::CPanel {
 public:
  // The box placed in the middle of the picture.
  static constexpr Orka::Zef::CRect kRect{0.3f, 0.7f, 0.38f, 0.58f};
  static constexpr int kOkId = 0;

  // Shows the messages of queue (not owned), which must outlive the box.
  CMessageBox(const Orka::Zef::CRect& rect, CMessageBoxQueue* queue);

  // Visible exactly while the queue holds a message; true when it is.
  bool Update();
  // A caption bar, the text (lines break at "\n"), "1 of N" while N
  // messages wait, and the OK button.
  void Draw() override;
  // Enter (a carriage return) dismisses the message, and so does Escape.
  void OnChar(int ch) override;
  void OnKeyDown(int key) override;
  // The OK button.
  void OnControlLeftDown(int id, float x, float y) override;
  // Drops the message shown; the box hides when none is left, and gives the
  // focus up if it or its button held it.
  void Dismiss();

  Orka::App::Controls::CButton* okButton = nullptr;  // owned as a child

 protected:
  ~CMessageBox() override = default;

 private:
  CMessageBoxQueue* queue_;
};

// Puts queue in place of the message-box service for its lifetime, then
// gives back the service that was in use (unless another replaced it
// meanwhile).
class CScopedMessageBoxes {
 public:
  explicit CScopedMessageBoxes(CMessageBoxQueue& queue)
      : queue_(queue), previous_(&Orka::Platform::GetMessageBoxes()) {
    Orka::Platform::SetMessageBoxes(&queue_);
  }
  ~CScopedMessageBoxes() {
    if (&Orka::Platform::GetMessageBoxes() == &queue_) Orka::Platform::SetMessageBoxes(previous_);
  }
  CScopedMessageBoxes(const CScopedMessageBoxes&) = delete;
  CScopedMessageBoxes& operator=(const CScopedMessageBoxes&) = delete;

 private:
  CMessageBoxQueue& queue_;
  Orka::Platform::MessageBoxes* previous_;
};

}  // namespace Mosa
