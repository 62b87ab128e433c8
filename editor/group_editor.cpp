// The timeline frame: its children, the ruler click and the preview.
#include "editor/group_editor.h"

#include <algorithm>

#include "controls/button.h"
#include "controls/h_scroll_bar.h"
#include "editor/cost_strip.h"
#include "demo/effect.h"
#include "demo/group.h"
#include "editor/group_editor_host.h"
#include "editor/group_editor_panel.h"
#include "platform/services.h"

namespace Mosa {

using Orka::App::Controls::CButton;
using Orka::App::Controls::CHScrollBar;
using Orka::Zef::CRect;

CGroupEditor::CGroupEditor(const CRect& rect, IGroupEditorHost* host)
    : CControl(rect), host_(host) {
  const float l = rect.left, r = rect.right, t = rect.top, b = rect.bottom;

  panel = new CGroupEditorPanel(CRect{l + 0.015f, r - 0.015f, t + kRulerHeight, b - 0.07f}, host);
  AddChild(panel);

  // The scroll bar's range is in thousandths of the group; the strip
  // listens to it and to the zoom buttons.
  scrollBar = new CHScrollBar(CRect{l, r - 0.1f, b - 0.05f, b}, 0.0, 1000.0, 1.0);
  scrollBar->AddHandler(panel, CGroupEditorPanel::kScrollBarId);
  AddChild(scrollBar);
  panel->scrollBar = scrollBar;

  zoomInButton = new CButton(CRect{r - 0.1f, r - 0.05f, b - 0.05f, b}, "+");
  zoomInButton->AddHandler(panel, CGroupEditorPanel::kZoomInId);
  AddChild(zoomInButton);

  zoomOutButton = new CButton(CRect{r - 0.05f, r, b - 0.05f, b}, "-");
  zoomOutButton->AddHandler(panel, CGroupEditorPanel::kZoomOutId);
  AddChild(zoomOutButton);
}

void CGroupEditor::OnLeftButtonDown(float x, float y) {
  if (y - top >= kRulerHeight) return;
  // The ruler reaches past the strip's left end, where times would be
  // negative: a click there seeks to the start.
  SeekPreview(std::max(0.0, panel->XToTime(x)));
}

void CGroupEditor::OnMouseMove(float x, float y) {
  CControl::OnMouseMove(x, y);
  if (!panel->boxCursorShown || panel->Dragging() || panel->ChildAt(x, y)) return;
  Orka::Platform::GetCursors().Set(Orka::Platform::CursorShape::kArrow);
  panel->boxCursorShown = false;
}

void CGroupEditor::Draw() {
  CControl::Draw();
  if (costs) costs->Draw(*panel);
}

void CGroupEditor::SeekPreview(double t) {
  if (host_) host_->SeekPreview(t, panel->group);
  preview.Seek(t);
  panel->cursorTime = preview.PreviewTime();
}

void CGroupEditor::OnMouseWheel(float x, float y, int notches) {
  if (!panel->Contains(x, y)) panel->OnMouseWheel(x, y, notches);
}

CGroupEditor::PreviewEnd CGroupEditor::HoldAtEnd(bool loop) {
  const CGroup* shown = panel->group;
  if (!shown || !preview.IsPlaying() || !(shown->length < preview.PreviewTime()))
    return PreviewEnd::kNone;
  if (loop) {
    SeekPreview(0.0);
    return PreviewEnd::kLooped;
  }
  preview.Pause();
  SeekPreview(shown->length);
  return PreviewEnd::kStopped;
}

bool CGroupEditor::OnShortcut(int key) {
  if (key != 'C' && key != 'V' && key != 'D') return false;
  CGroup* shown = panel->group;
  if (!visible || !host_ || !shown) return true;
  IEffect* picked = host_->GetCurrentEffect();
  // The picked effect only while the shown group holds it.
  const bool pickedShown =
      picked && std::any_of(shown->effects.begin(), shown->effects.end(),
                            [&](const EffectPtr& effect) { return effect.get() == picked; });
  IEffect* made = nullptr;
  if (key == 'C') {
    if (pickedShown) clipboard.Copy(*picked);
  } else if (key == 'V') {
    made = clipboard.Paste(*host_, *shown, panel->cursorTime);
  } else if (pickedShown) {
    made = CEffectClipboard::Duplicate(*host_, *shown, *picked);
  }
  if (made) panel->ShowNewEffect(made);
  return true;
}

double CGroupEditor::AdvancePreview() {
  panel->cursorTime = preview.Advance();
  return panel->cursorTime;
}

}  // namespace Mosa
