// The editor application on a hand-driven framework with a recording device
// of 1024 x 768 (the picture is the whole back buffer), every real builder
// registered, recording services, and a fresh empty work folder. Input goes
// through the window-message routing as a user's would: clicks at the
// centre of a control or at a picture point, typed characters, keys.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/builder_set.h"
#include "controls/button.h"
#include "controls/control.h"
#include "controls/list.h"
#include "controls/text_box.h"
#include "demo/demo_document.h"
#include "editor/mosa.h"
#include "editor/unsaved_prompt.h"
#include "platform/window/virtual_keys.h"
#include "tests/support/child_process.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/manual_framework.h"

namespace Mosa {
// Readable messages in test failures.
inline void PrintTo(const CQueuedMessage& message, std::ostream* out) {
  *out << "{\"" << message.text << "\", \"" << message.caption << "\"}";
}
}  // namespace Mosa

namespace Mosa::Testing {

// Makes a fresh folder the working folder for a scope.
class ScopedWorkFolder {
 public:
  ScopedWorkFolder() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.Path());
  }
  ~ScopedWorkFolder() { std::filesystem::current_path(previous_); }
  ScopedWorkFolder(const ScopedWorkFolder&) = delete;
  ScopedWorkFolder& operator=(const ScopedWorkFolder&) = delete;
  const std::string& Path() const { return folder_.Path(); }

 private:
  TempFolder folder_;
  std::filesystem::path previous_;
};

class EditorShellFixture : public ::testing::Test {
 protected:
  explicit EditorShellFixture(bool editing = true) {
    ResetDemoModel();
    ResetDocumentObjects();
    framework.windowedOverride = true;
    framework.backBufferWidth = 1024;
    framework.backBufferHeight = 768;
    app = std::make_unique<CMosa>(editing);
    app->Run(true);
  }
  ~EditorShellFixture() override {
    app.reset();
    Orka::App::ReleaseAllControls();
    ResetDemoModel();
    ResetDocumentObjects();
  }

  Orka::Platform::RecordingDevice& Device() { return *framework.Recording(); }

  // --- Input, as the framework delivers a user's --------------------------
  void MoveTo(float x, float y) {
    framework.SendMouseMove(static_cast<int16_t>(x * 1024.0f), static_cast<int16_t>(y * 768.0f));
  }
  void ClickAt(float x, float y) {
    MoveTo(x, y);
    framework.Send(Orka::Platform::WindowMessage::Kind::kLeftButtonDown);
    framework.Send(Orka::Platform::WindowMessage::Kind::kLeftButtonUp);
  }
  void Click(const Orka::App::CControl* control) {
    ClickAt((control->left + control->right) * 0.5f, (control->top + control->bottom) * 0.5f);
  }
  // A click on the row of a list (rows are 0.016 high below a 0.016 margin).
  void ClickRow(const Orka::App::Controls::CList* list, int row) {
    ClickAt(list->left + 0.05f, list->top + 0.016f + (row - list->topIndex + 0.5f) * 0.016f);
  }
  void Type(const std::string& text) {
    for (char ch : text)
      framework.Send(Orka::Platform::WindowMessage::Kind::kChar,
                     static_cast<unsigned char>(ch));
  }
  void Key(int32_t key) {
    framework.Send(Orka::Platform::WindowMessage::Kind::kKeyDown, key);
    framework.Send(Orka::Platform::WindowMessage::Kind::kKeyUp, key);
  }
  // key pressed with Ctrl held (and Shift, when shift).
  void Chord(int32_t key, bool shift = false) {
    using Kind = Orka::Platform::WindowMessage::Kind;
    framework.Send(Kind::kKeyDown, Orka::Platform::VK::kControl);
    if (shift) framework.Send(Kind::kKeyDown, Orka::Platform::VK::kShift);
    Key(key);
    if (shift) framework.Send(Kind::kKeyUp, Orka::Platform::VK::kShift);
    framework.Send(Kind::kKeyUp, Orka::Platform::VK::kControl);
  }
  // Ctrl+Z and Ctrl+Y.
  void Undo() { Chord('Z'); }
  void Redo() { Chord('Y'); }
  // Clicks a text box, removes its text with backspaces and types text.
  void Retype(Orka::App::Controls::CTextBox* box, const std::string& text) {
    Click(box);
    const size_t length = box->text.size();
    for (size_t i = 0; i < length; ++i) Type("\b");
    Type(text);
  }
  // Clicks the list row whose text is text; false when there is none.
  bool Pick(Orka::App::Controls::CList* list, const std::string& text) {
    for (int row = 0; row < list->GetItemCount(); ++row) {
      if (list->items[row].text == text) {
        ClickRow(list, row);
        return true;
      }
    }
    return false;
  }

  // Answers the unsaved-edits question with "Discard"; false when the
  // editor did not ask.
  bool DiscardUnsaved() {
    if (!app->unsavedPrompt || !app->unsavedPrompt->IsAsking()) return false;
    Click(app->unsavedPrompt->discardButton);
    return true;
  }

  std::vector<std::string> Rows(const Orka::App::Controls::CList* list) const {
    std::vector<std::string> rows;
    for (const auto& item : list->items) rows.push_back(item.text);
    return rows;
  }
  std::vector<CQueuedMessage> Messages() const {
    return {app->messageBoxes.Pending().begin(), app->messageBoxes.Pending().end()};
  }

  ScopedWorkFolder folder;
  Orka::Platform::ScopedRecordingServices services;
  Orka::App::CBuilderSet builders;
  Orka::Testing::ManualFramework framework;
  Orka::Testing::ScopedFramework scoped{&framework};
  std::unique_ptr<CMosa> app;
};

}  // namespace Mosa::Testing
