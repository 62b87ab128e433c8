// An effect's box on the timeline: drawing, dragging, hovering, the
// parameters and the Delete key.
#include "editor/effect_control.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "app/input_routing.h"
#include "controls/control_drawing.h"
#include "demo/effect.h"
#include "demo/group.h"
#include "editor/group_editor_host.h"
#include "editor/group_editor_panel.h"
#include "platform/services.h"
#include "platform/window_message.h"

namespace Mosa {

using Orka::Zef::CRect;

namespace {

// What precedes the short class name in an effect's registered class name.
constexpr std::string_view kEffectClassPrefix = "Mosa::CEffect";

// Effects the user took out of a group. They stay alive (and registered,
// so references to them keep resolving) until the process ends.
std::vector<EffectPtr>& RemovedEffects() {
  static auto* removed = new std::vector<EffectPtr>;
  return *removed;
}

}  // namespace

std::string EffectTimeText(double seconds) {
  std::ostringstream text;
  text << seconds;
  return text.str();
}

std::string CEffectControl::CaptionOf(const IEffect& effect) {
  std::string className = effect.GetClassName();
  if (std::string_view(className).starts_with(kEffectClassPrefix))
    className.erase(0, kEffectClassPrefix.size());
  return className + " " + effect.name;
}

CEffectControl::CEffectControl(const CRect& rect) : CControl(rect) {}

void CEffectControl::Draw() {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  if (panel) engine->SetClipRect(CRect{panel->left, panel->right, panel->top, panel->bottom});
  engine->SetTexture(nullptr);
  const CRect box{left, right, top, bottom};
  const bool picked = effect && panel && panel->host && panel->host->GetCurrentEffect() == effect;
  engine->DrawScreenRect(box, picked ? kPickedFrameColor : kFrameColor);
  engine->DrawScreenRect(Orka::App::Inset(box, kFaceInsetX, kFaceInsetY),
                         picked ? kPickedFaceColor : kFaceColor);
  engine->DrawText(box, caption, Orka::App::kTextColor);
  engine->SetClipRect(Orka::App::kWholePicture);
}

void CEffectControl::OnLeftButtonDown(float x, float y) {
  // The press itself says what the drag does: no hover needs to come first.
  ChooseDragMode(x, y);
  if (panel && panel->group) {
    // Its own edges are no places to snap to.
    snap_.Collect(*panel->group, effect, panel->musicStrip.Beats(*panel->group));
  }
  IGroupEditorHost* host = panel ? panel->host : nullptr;
  if (host) {
    host->SetCurrentEffect(effect);
    if (effect) host->ShowEffectTimes(effect->start, effect->end);
  }
  grabLeft = left - x;
  grabRight = right - x;
  grabTop = top - y;
  grabBottom = bottom - y;
  dragging = true;
  captured = true;
}

void CEffectControl::OnLeftButtonUp(float, float) {
  dragging = false;
  captured = false;
}

void CEffectControl::OnMouseMove(float x, float y) {
  if (dragging) {
    Drag(x, y);
  } else {
    Hover(x, y);
  }
}

void CEffectControl::Drag(float x, float y) {
  switch (dragMode) {
    case kDragLeft:
      if (x < right - kNarrowestBox) left = x;
      break;
    case kDragRight:
      if (x > left + kNarrowestBox) right = x;
      break;
    case kDragBox:
      left = x + grabLeft;
      right = x + grabRight;
      top = y + grabTop;
      bottom = y + grabBottom;
      break;
    default:
      return;
  }
  if (!effect || !panel) return;
  double start = panel->XToTime(left), end = panel->XToTime(right);
  SnapTimes(&start, &end);
  // A dragged edge stays inside the group.
  const double length = panel->GetGroup()->length;
  if (dragMode == kDragLeft) start = std::clamp(start, 0.0, std::max(0.0, end));
  if (dragMode == kDragRight) end = std::clamp(end, std::min(start, length), length);
  effect->start = start;
  effect->end = end;
  // The box snaps to the row its top edge is in.
  if (dragMode == kDragBox) effect->layer = panel->LayerAt(top);
  {
    // Lanes follow the new times; a move puts the box onto its row.
    Orka::App::CControlWatch self(this);
    panel->Relayout();
    if (self.Released()) return;
  }
  if (panel->host) panel->host->ShowEffectTimes(effect->start, effect->end);
}

void CEffectControl::SnapTimes(double* start, double* end) const {
  if (!Orka::App::HeldModifierKeys().shift || !panel) return;
  const float x = panel->left;
  const double tolerance = panel->XToTime(x + CTimelineSnap::kCatchDistance) - panel->XToTime(x);
  const double narrowest = panel->XToTime(x + kNarrowestBox) - panel->XToTime(x);
  if (dragMode == kDragLeft) {
    const double snapped = snap_.Snap(*start, tolerance);
    if (snapped <= *end - narrowest) *start = snapped;
  } else if (dragMode == kDragRight) {
    const double snapped = snap_.Snap(*end, tolerance);
    if (snapped >= *start + narrowest) *end = snapped;
  } else if (dragMode == kDragBox) {
    const double shift = snap_.SnapShift(*start, *end, tolerance);
    *start += shift;
    *end += shift;
  }
}

bool CEffectControl::ChooseDragMode(float x, float y) {
  using Orka::Platform::CursorShape;
  CursorShape shape;
  // A narrow box keeps its middle half for moving it.
  const float grab = std::min(kEdgeGrab, 0.25f * (right - left));
  if (left <= x && x <= left + grab) {
    dragMode = kDragLeft;
    shape = CursorShape::kSizeWE;
  } else if (right - grab <= x && x <= right) {
    dragMode = kDragRight;
    shape = CursorShape::kSizeWE;
  } else if (Contains(x, y)) {
    dragMode = kDragBox;
    shape = CursorShape::kSizeAll;
  } else {
    dragMode = kDragNone;
    return false;
  }
  Orka::Platform::GetCursors().Set(shape);
  if (panel) panel->boxCursorShown = true;
  return true;
}

void CEffectControl::Hover(float x, float y) { ChooseDragMode(x, y); }

void CEffectControl::OnRightButtonDown(float, float) {
  IGroupEditorHost* host = panel ? panel->host : nullptr;
  if (!host) return;
  // The effect whose parameters are listed is the picked one too, as after
  // a left click: its box is highlighted and the start and end boxes show
  // its times.
  if (effect) {
    host->SetCurrentEffect(effect);
    host->ShowEffectTimes(effect->start, effect->end);
  }
  host->EditParameters(effect);
}

void CEffectControl::OnKeyDown(int key) {
  if (key != Orka::Platform::VK::kDelete) return;
  Orka::App::MoveFocus(nullptr);
  RemoveEffectFromGroup();
  Orka::App::MoveFocus(nullptr);
}

void CEffectControl::RemoveEffectFromGroup() {
  if (!panel) return;
  CGroupEditorPanel* holder = panel;
  CGroup* shown = holder->group;
  if (shown && effect) {
    auto& effects = shown->effects;
    const auto it = std::find_if(effects.begin(), effects.end(),
                                 [this](const EffectPtr& held) { return held.get() == effect; });
    if (it != effects.end()) {
      RemovedEffects().push_back(std::move(*it));
      effects.erase(it);
    }
  }
  // The click that focused this box picked its effect; the start and end
  // boxes must not go on editing an effect that left the timeline.
  if (holder->host) holder->host->SetCurrentEffect(nullptr);
  // Rebuilds every box from the group; this box is released with them.
  holder->group = nullptr;
  holder->ShowGroup(shown);
}

}  // namespace Mosa
