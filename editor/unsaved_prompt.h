// Mosa::CUnsavedPrompt: the question the editor asks before an action would
// throw away edits that no save has seen (Exit, Escape or the window's
// close button, "Load Demo", "New Demo"): a modal box in the editor's own
// window with "Save", "Discard" and "Cancel". Escape in the box means
// "Cancel"; only "Discard" throws the edits away. The box only asks: what
// each answer does is the caller's, told through the answer callback once
// the box has hidden.
#pragma once

#include <functional>
#include <string>

#include "controls/panel.h"

namespace Orka::App::Controls {
class CButton;
}

namespace Mosa {

class CUnsavedPrompt : public Orka::App::Controls::CPanel {
 public:
  enum class Answer { kSave, kDiscard, kCancel };
  static constexpr Orka::Zef::CRect kRect{0.3f, 0.7f, 0.38f, 0.58f};
  static constexpr int kSaveId = 0;
  static constexpr int kDiscardId = 1;
  static constexpr int kCancelId = 2;

  explicit CUnsavedPrompt(const Orka::Zef::CRect& rect = kRect);

  // Shows the box for action (its caption: "Exit", "Load Demo", ...); a
  // question already showing is answered "Cancel" first.
  void Ask(const std::string& action, std::function<void(Answer)> answered);
  bool IsAsking() const { return visible; }
  const std::string& Action() const { return action_; }

  // Hides the box, gives the focus up if it held it, and tells the caller.
  void Reply(Answer answer);

  void Draw() override;
  void OnControlLeftDown(int id, float x, float y) override;
  void OnKeyDown(int key) override;

  Orka::App::Controls::CButton* saveButton = nullptr;     // owned as a child
  Orka::App::Controls::CButton* discardButton = nullptr;  // owned as a child
  Orka::App::Controls::CButton* cancelButton = nullptr;   // owned as a child

 protected:
  ~CUnsavedPrompt() override = default;

 private:
  std::string action_;
  std::function<void(Answer)> answered_;
};

}  // namespace Mosa
