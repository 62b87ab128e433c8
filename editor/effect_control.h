// Mosa::CEffectControl: one effect's box on the timeline strip. Where the
// pointer is on the box chooses what a drag does (the left or right edge
// resizes the effect, the inside moves it, also to another layer), and
// hovering shows the matching pointer; a left-button-down picks the effect
// and starts the drag from where it was pressed, which follows the pointer
// anywhere until the button is released. A dragged edge stays inside the
// group (a moved box may leave it). With Shift held, the dragged edge or
// the moved box's nearer edge snaps to the edges of the group's other
// effects and to the beats of its music (editor/timeline_snap.h). A
// right-button-down shows the effect's parameters; Delete (with the box
// focused) takes the effect out of the group.
#pragma once

#include <string>

#include "controls/control.h"
#include "editor/timeline_layout.h"
#include "editor/timeline_snap.h"

namespace Mosa {

class CGroupEditorPanel;
class IEffect;

// The text form of an effect time in the start and end boxes: a double as a
// stream writes it by default (six significant digits: 12.3456789 gives
// "12.3457", 60.0 gives "60").
std::string EffectTimeText(double seconds);

class CEffectControl : public Orka::App::CControl {
 public:
  enum DragMode { kDragLeft = 0, kDragRight = 1, kDragBox = 2, kDragNone = 3 };
  // An edge is grabbed within this distance inside the box (within a
  // quarter of a box narrower than four times this).
  static constexpr float kEdgeGrab = 0.005f;
  // Resizing stops this short of the other edge.
  static constexpr float kNarrowestBox = 0.01f;
  // A box: its frame, and its face inset within it; the picked effect's
  // box in a red frame with a yellow face.
  static constexpr Orka::Platform::Color kFrameColor = 0x00000000;
  static constexpr Orka::Platform::Color kFaceColor = 0x00FFFFFF;
  static constexpr Orka::Platform::Color kPickedFrameColor = 0x00FF2020;
  static constexpr Orka::Platform::Color kPickedFaceColor = 0x00FFE890;
  static constexpr float kFaceInsetX = 0.0025f;
  static constexpr float kFaceInsetY = 0.0033333f;

  explicit CEffectControl(const Orka::Zef::CRect& rect);

  // The box clipped to the panel: black frame, white face, caption (the
  // picked effect's box: red frame, yellow face). The panel draws its
  // boxes itself, in one batch.
  void Draw() override;
  // Picks the effect, shows its times and starts dragging what is under
  // the pointer (the box captures the mouse). The handlers are not told.
  void OnLeftButtonDown(float x, float y) override;
  void OnLeftButtonUp(float x, float y) override;
  // Dragging: moves the edge or box and sets the effect's times (and, when
  // moving, its layer). Hovering: chooses the drag mode and the pointer.
  void OnMouseMove(float x, float y) override;
  // Shows the effect's parameters.
  void OnRightButtonDown(float x, float y) override;
  // Delete: takes the effect out of the shown group (it stays alive and
  // registered), leaves no effect picked and rebuilds every box, this one
  // included.
  void OnKeyDown(int key) override;

  // The registered class name without "Mosa::CEffect", a blank and the
  // instance name: "Camera IEffect0".
  static std::string CaptionOf(const IEffect& effect);

  IEffect* effect = nullptr;  // not owned
  std::string caption = "no type";
  int dragMode = kDragNone;
  bool dragging = false;
  // The box's edges relative to the pointer when the drag began.
  float grabLeft = 0.0f, grabRight = 0.0f, grabTop = 0.0f, grabBottom = 0.0f;
  CGroupEditorPanel* panel = nullptr;  // the panel holding the box
  TimelineLane lane;                   // its place in its row, as laid out

 protected:
  ~CEffectControl() override = default;

 private:
  void Drag(float x, float y);
  void Hover(float x, float y);
  // The drag mode for the point (kDragNone off the box) and its pointer shape.
  bool ChooseDragMode(float x, float y);
  // While Shift is held: start and end (times of a drag in mode) snapped.
  void SnapTimes(double* start, double* end) const;

  CTimelineSnap snap_;  // the places to snap to, collected when the drag began
  void RemoveEffectFromGroup();
};

}  // namespace Mosa
