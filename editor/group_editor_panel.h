// Mosa::CGroupEditorPanel: the timeline strip. It shows one group as eight
// layer rows along a time axis, from viewStart to viewEnd of the group's
// length, with one effect box (CEffectControl) per effect of the group. A
// click on an empty place creates an effect of the class picked in the
// Effects panel; the zoom buttons and the scroll bar of the group editor
// report to it and move the visible window, and so does the mouse wheel
// over it (turned: scrolls; with Ctrl held: zooms about the pointer). It
// draws the second marks, the minute:second labels on the ruler above it,
// the sync beat grid (when the demo has sync tracks),
// the layer lines and the cursor, over the music of the group
// (CMusicStrip), and then the boxes.
//
// Effects of one layer that overlap in time share their row in lanes
// (editor/timeline_layout.h), so each has a box of its own to see and to
// click; the picked effect's box is highlighted. The boxes in the visible
// window are drawn by the panel in one batch, and a caption only where it
// fits its box: the cost of a frame follows what is visible, not the
// group's size.
#pragma once

#include "controls/panel.h"
#include "editor/music_strip.h"
#include "engine/zef.h"

namespace Orka::App::Controls {
class CHScrollBar;
}

namespace Mosa {

class CEffectControl;
class CGroup;
class IEffect;
class IGroupEditorHost;

class CGroupEditorPanel : public Orka::App::Controls::CPanel {
 public:
  // Ids of the group editor's controls that report to the panel.
  static constexpr int kZoomInId = 1;
  static constexpr int kZoomOutId = 2;
  static constexpr int kScrollBarId = 3;
  // A window is never narrower than this fraction of the group.
  static constexpr float kNarrowestWindow = 0.001f;

  CGroupEditorPanel(const Orka::Zef::CRect& rect, IGroupEditorHost* host);

  // Background; then, with a group shown, its music, the second marks and
  // labels, the layer lines, the cursor and the effect boxes, clipped to
  // the panel and the ruler above it.
  void Draw() override;
  // On an empty place, with an effect class picked: creates an effect named
  // "IEffect" + n (the first n whose name is not taken, see
  // EffectNameTaken in demo/demo.h) from the time at x to the time at
  // x + 0.1 on the layer under y, and a box for it.
  void OnLeftButtonDown(float x, float y) override;
  // The zoom buttons: "+" narrows the window by a tenth at each end, "-"
  // widens it by 0.11 of its width, within the group.
  void OnControlLeftDown(int id, float x, float y) override;
  // The scroll bar: value points to the fraction f; the window keeps its
  // width and starts at (1 - width) * f.
  void OnControlValue(int id, void* value) override;
  // Turned away from the user: earlier by a tenth of the window a notch
  // (towards: later); with Ctrl held: zooms in (out) by a fifth a notch
  // about the time under the pointer.
  void OnMouseWheel(float x, float y, int notches) override;

  // The window keeps its width and moves by fraction of the group,
  // held inside the group.
  void ScrollBy(double fraction);
  // The window becomes factor times as wide (at least kNarrowestWindow, at
  // most the group), the time under x staying under x as far as the group
  // allows.
  void ZoomAbout(float x, double factor);

  // Shows another group (null: none): releases every box and makes one per
  // effect of the group, in the group's order. Nothing if it is shown
  // already.
  void ShowGroup(CGroup* shown);
  // The group shown; without one, a shared placeholder group ("Unknown",
  // 60 s, no effects), with the debug line "returning empty group".
  CGroup* GetGroup();
  // Adds a box for effect, placed by its times and layer (the whole row;
  // Relayout puts it in its lane).
  CEffectControl* AddEffectControl(IEffect* effect);
  // A box for an effect just made (by a click, "Create", a paste), laid
  // out with the others; the effect becomes the picked one, its times show
  // in the start and end boxes and its parameters in the list.
  CEffectControl* ShowNewEffect(IEffect* effect);
  // Places every box again from its effect's times and layer, effects that
  // overlap on a layer in lanes of its row.
  void Relayout();
  // Whether one of the boxes is being dragged.
  bool Dragging() const;

  // The time axis of the shown group (the placeholder's when none).
  float TimeToX(double t) const;
  double XToTime(float x) const;
  // The layer row under y, held to 0..7.
  int LayerAt(float y) const;
  // The box of an effect: its window along the time axis, its layer's row.
  Orka::Zef::CRect EffectBox(const IEffect& effect) const;

  CGroup* group = nullptr;   // not owned
  float cursorX = 0.0f;      // x of the last drawn cursor line
  float viewStart = 0.0f;    // visible window, as fractions of the length
  float viewEnd = 1.0f;
  double cursorTime = 0.0;   // seconds; where the cursor line is drawn
  Orka::App::Controls::CHScrollBar* scrollBar = nullptr;  // the group editor's; not owned
  IGroupEditorHost* host;    // not owned
  // A box gave the pointer a sizing shape that has not been undone yet.
  bool boxCursorShown = false;
  // The waveform and beat of the group's music, behind the rows.
  CMusicStrip musicStrip;

 protected:
  ~CGroupEditorPanel() override = default;

 private:
  // The shown group's length, the placeholder's when none (no debug line).
  double Length() const;
  // Puts the scroll bar's thumb where a drag would give the current window.
  void PlaceScrollThumb();
  void DrawSecondMarks(double length);
  // The sync rows as a beat grid, when the demo has sync tracks.
  void DrawBeatGrid(double length);
  // The boxes inside the window in one draw, the picked one highlighted,
  // then the captions that fit their boxes.
  void DrawBoxes();
};

}  // namespace Mosa
