// Mosa::CSyncPanel: the editor's panel of sync tracks (demo/sync.h). It
// lists every track with its value at the preview time ("cam:x = 0.25"),
// says at which row the preview stands and how a tracker connection
// stands, and keys the picked track without a tracker: "Set Key" puts the
// value typed into its box on the preview's row with the interpolation its
// button shows (a click on it moves on: step, linear, smooth, ramp),
// "Delete Key" takes the key on that row away.
//
// Keys set here are edits of the demo: the editor's undo history keeps the
// keys of the tracks with the document (CSync::KeysState), so Ctrl+Z takes
// a key back.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "controls/handler.h"
#include "demo/sync_track.h"

namespace Orka::App {
class CControl;
namespace Controls {
class CButton;
class CList;
class CTextBox;
}  // namespace Controls
}  // namespace Orka::App

namespace Mosa {

class CSync;

class CSyncPanel final : public Orka::App::CHandler {
 public:
  enum Id : int { kIdTracks = 0, kIdValue, kIdInterpolation, kIdSetKey, kIdDeleteKey };

  explicit CSyncPanel(CSync& sync);
  // Tells the controls it built to forget it; they are the caller's.
  ~CSyncPanel();
  CSyncPanel(const CSyncPanel&) = delete;
  CSyncPanel& operator=(const CSyncPanel&) = delete;

  // Builds the controls of the panel, hidden, with this panel as their
  // handler: the caller adds them to its roots and shows and hides them
  // with its other panels.
  std::vector<Orka::App::CControl*> Build();

  // Once a frame while shown: the rows of the tracks with their values at
  // the demo time t, and the status line (the row, then status).
  void Refresh(double t, const std::string& status);

  // The track the list has picked, or -1.
  int PickedTrack() const { return picked_; }
  // The row of demo time t (the row a key from the panel goes on).
  uint32_t RowAt(double t) const;
  // Keys the picked track on the row of t, or deletes its key there; false
  // (nothing changed) without a picked track, for a value box that holds
  // no number, or a track full of keys.
  bool SetKeyAt(double t);
  bool DeleteKeyAt(double t);

  // The tracks keyed here (or given other keys by an undo) since the last
  // call, by name: the tracks a save of the demo writes to their files.
  std::vector<std::string> TakeKeyedTracks();
  void NoteKeyed(const std::string& name) { keyed_.insert(name); }
  void ForgetKeyed() { keyed_.clear(); }

  // The editor's undo state: the document with the keys of every track
  // after it (CSync::KeysState, at most kMostUndoKeys keys in all), and the
  // two taken apart again (keys empty for a plain document).
  static constexpr size_t kMostUndoKeys = 100000;
  static std::string StateOf(std::string document, const CSync& sync);
  static std::string_view DocumentOf(const std::string& state, std::string_view* keys);

  // --- CHandler ---------------------------------------------------------------
  void OnControlLeftDown(int id, float x, float y) override;
  void OnControlSelect(int id, int index) override;

  Orka::App::Controls::CList* trackList = nullptr;
  Orka::App::Controls::CTextBox* valueBox = nullptr;
  Orka::App::Controls::CButton* interpolationButton = nullptr;
  Orka::App::Controls::CButton* setKeyButton = nullptr;
  Orka::App::Controls::CButton* deleteKeyButton = nullptr;
  Orka::App::Controls::CButton* statusLine = nullptr;  // a caption, no id

  // The time Set Key and Delete Key use, given by the editor before it
  // routes a click (the preview time).
  double cursorTime = 0.0;

 private:
  CSync& sync_;
  int picked_ = -1;
  SyncInterpolation interpolation_ = SyncInterpolation::kStep;
  std::set<std::string> keyed_;
};

}  // namespace Mosa
