// Mosa::CGroupEditor: the editor's timeline frame. It holds the strip of
// effect boxes (CGroupEditorPanel), a horizontal scroll bar and the zoom
// buttons "+" and "-" below it, and the ruler band above the strip, where a
// click seeks the preview. It also keeps the preview clock that the "Play"
// button starts and stops; the application advances it once a frame. The
// preview plays the shown group up to its end and holds there (paused at
// time = length), or starts it again when looping.
#pragma once

#include "controls/control.h"
#include "editor/effect_clipboard.h"
#include "editor/preview_clock.h"

namespace Orka::App::Controls {
class CButton;
class CHScrollBar;
}  // namespace Orka::App::Controls

namespace Mosa {

class CCostStrip;
class CGroupEditorPanel;
class IGroupEditorHost;

class CGroupEditor : public Orka::App::CControl {
 public:
  // Height of the ruler band between the frame's top edge and the strip.
  static constexpr float kRulerHeight = 0.04f;

  // Builds the strip, the scroll bar and the zoom buttons inside rect. host
  // (not owned) is what the strip and its boxes call back.
  CGroupEditor(const Orka::Zef::CRect& rect, IGroupEditorHost* host);

  // A click in the ruler seeks the preview to the time under the pointer
  // (the start, left of the strip); clicks elsewhere do nothing here.
  void OnLeftButtonDown(float x, float y) override;
  // Off the effect boxes, the pointer that hovering a box gave a sizing
  // shape gets the arrow back (a box hears no move once the pointer has
  // left it).
  void OnMouseMove(float x, float y) override;
  // The frame and its children, then the cost strip (cost_strip.h) along
  // the ruler's top edge.
  void Draw() override;
  // Over the ruler, the scroll bar and the zoom buttons the wheel does what
  // it does over the strip (which hears it there itself).
  void OnMouseWheel(float x, float y, int notches) override;

  // The "Play" / "Pause" button.
  void Play() { preview.Play(); }
  void Pause() { preview.Pause(); }
  bool IsPlaying() const { return preview.IsPlaying(); }
  // Seeks the demo (through the host) and the preview to t seconds of the
  // shown group.
  void SeekPreview(double t);
  // Once a frame: advances the preview clock by the wall clock and puts the
  // strip's cursor at the preview time, which it returns.
  double AdvancePreview();
  double PreviewTime() const { return preview.PreviewTime(); }
  // After AdvancePreview: a playing preview past the end of the shown
  // group is paused at its length (kStopped), or, with loop, seeks to its
  // start (kLooped); otherwise nothing (kNone).
  enum class PreviewEnd { kNone, kStopped, kLooped };
  PreviewEnd HoldAtEnd(bool loop);

  // Ctrl held with key: 'C' copies the picked effect to the clipboard, 'V'
  // pastes the clipboard's effect into the shown group at the cursor, 'D'
  // duplicates the picked effect right after it (editor/effect_clipboard.h);
  // a new effect becomes the picked one. Nothing while the timeline is
  // hidden. True when key was one of the three.
  bool OnShortcut(int key);

  CPreviewClock preview;
  CEffectClipboard clipboard;
  CGroupEditorPanel* panel;                      // owned as a child
  Orka::App::Controls::CHScrollBar* scrollBar;   // owned as a child
  Orka::App::Controls::CButton* zoomInButton;    // "+", owned as a child
  Orka::App::Controls::CButton* zoomOutButton;   // "-", owned as a child
  const CCostStrip* costs = nullptr;             // drawn over the ruler; not owned

 protected:
  ~CGroupEditor() override = default;

 private:
  IGroupEditorHost* host_;
};

}  // namespace Mosa
