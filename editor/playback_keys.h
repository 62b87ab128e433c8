// Mosa::CPlaybackKeys: the keys that drive playback, in the player and in the
// editor's preview alike. Space pauses and resumes, Left and Right step one
// second back and on (ten with Shift held), Home goes to the start and F1
// shows or hides the playback overlay. Escape is no playback key: the
// framework closes the program on it.
//
// The key messages carry no modifier state, so Shift is followed from its
// own presses and releases. A held key repeats its press: the arrows seek
// on while held, Space and F1 toggle once per press.
#pragma once

namespace Mosa {

struct CPlaybackAction {
  enum class Kind { kNone, kTogglePause, kSeek, kToggleOverlay };
  Kind kind = Kind::kNone;
  // kSeek: by seconds from the current time, or to seconds when absolute.
  double seconds = 0.0;
  bool absolute = false;

  // Where a seek from time lands: never before 0 nor after end (no upper
  // bound when end is not a finite positive number).
  double SeekTarget(double time, double end) const;
};

class CPlaybackKeys {
 public:
  static constexpr double kStep = 1.0;       // seconds per arrow press
  static constexpr double kShiftStep = 10.0;  // with Shift held

  // The action of a key press (kNone for any other key).
  CPlaybackAction OnKeyDown(int key);
  void OnKeyUp(int key);
  bool ShiftDown() const { return shiftDown_; }

 private:
  bool shiftDown_ = false;
  // Space and F1 pressed and not yet let go.
  bool spaceDown_ = false;
  bool f1Down_ = false;
};

}  // namespace Mosa
