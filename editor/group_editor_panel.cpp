// The timeline strip: the time axis, showing a group as effect boxes,
// creating effects by a click, zooming and scrolling, and its drawing.
//
// Sections:
//   [AXIS]    time and layer positions
//   [GROUP]   showing a group, boxes, layout
//   [INPUT]   the creation click, zoom buttons, scroll bar, wheel
//   [DRAW]    background, second marks and labels, layer lines, cursor,
//             the boxes
#include "editor/group_editor_panel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "controls/control_drawing.h"
#include "controls/h_scroll_bar.h"
#include "controls/list.h"
#include "controls/text_box.h"
#include "demo/demo.h"
#include "demo/effect.h"
#include "demo/group.h"
#include "editor/effect_control.h"
#include "app/input_routing.h"
#include "demo/sync.h"
#include "editor/beat_grid.h"
#include "editor/group_editor_host.h"
#include "editor/timeline_layout.h"
#include "platform/services.h"

namespace Mosa {

using Orka::Zef::CRect;

namespace {

constexpr Orka::Platform::Color kBackgroundColor = 0x016464FF;
constexpr Orka::Platform::Color kSecondMarkColor = 0xFF969696;
constexpr Orka::Platform::Color kLabelColor = 0xFFFF0000;
constexpr Orka::Platform::Color kLabelMarkColor = 0xFF000000;
constexpr Orka::Platform::Color kLayerLineColor = 0xFF969696;
constexpr Orka::Platform::Color kCursorColor = 0xFFFF0000;
// The sync beat grid: beats dark blue, rows between them fainter.
constexpr Orka::Platform::Color kBeatColor = 0xFF1E3C78;
constexpr Orka::Platform::Color kRowColor = 0xFF50648C;
// Grid lines of one kind in the window: beyond this they would stand
// closer than about eight pixels apart on a timeline 700 pixels wide.
constexpr double kMostGridLines = 90.0;

// Labels stand this far above the strip, on the ruler.
constexpr float kLabelRise = 0.02f;
// More whole seconds than this in the window would draw the strip solid
// (and take long): then only the labels are drawn.
constexpr double kMostSecondMarks = 2000.0;
// More labels than this are not drawn either.
constexpr double kMostLabels = 2000.0;
// Name of a new effect: this prefix and the first free number.
constexpr const char* kEffectNamePrefix = "IEffect";

// A wheel notch scrolls by this share of the window, or zooms by this factor.
constexpr double kWheelScroll = 0.1;
constexpr double kWheelZoomIn = 0.8;

// The engine font is 10 pixels high at 1024 pixels across (it scales with
// the picture). A caption is drawn when its box is about that high (7
// pixels) and as wide as the caption's characters at a Liberation Sans
// average of 4.5 pixels each, plus 2 pixels a side.
constexpr float kCaptionLeastHeight = 7.0f / 768.0f;
constexpr float kCaptionCharWidth = 4.5f / 1024.0f;
constexpr float kCaptionMargin = 4.0f / 1024.0f;

// The boxes of a panel in view: lane by lane (a lane: one top and bottom),
// each lane left to right; the picked one on its own; and those whose
// caption fits.
struct BoxesInView {
  struct Lane {
    float top, bottom;
    std::vector<const CEffectControl*> boxes;
  };
  std::vector<Lane> lanes;
  const CEffectControl* picked = nullptr;
  std::vector<const CEffectControl*> captioned;
};

BoxesInView CollectBoxes(const std::vector<Orka::App::CControl*>& children, float left, float right,
                         const IEffect* picked) {
  BoxesInView view;
  for (const Orka::App::CControl* child : children) {
    const auto* box = dynamic_cast<const CEffectControl*>(child);
    if (!box || !box->visible || box->right < left || box->left > right) continue;
    const float captionWidth =
        static_cast<float>(box->caption.size()) * kCaptionCharWidth + kCaptionMargin;
    if (box->bottom - box->top >= kCaptionLeastHeight && box->right - box->left >= captionWidth)
      view.captioned.push_back(box);
    if (picked && box->effect == picked) {
      view.picked = box;
      continue;
    }
    auto lane = std::find_if(view.lanes.rbegin(), view.lanes.rend(), [&](const auto& l) {
      return l.top == box->top && l.bottom == box->bottom;
    });
    if (lane == view.lanes.rend()) {
      view.lanes.push_back(BoxesInView::Lane{box->top, box->bottom, {}});
      view.lanes.back().boxes.push_back(box);
    } else {
      lane->boxes.push_back(box);
    }
  }
  const auto byLeft = [](const CEffectControl* a, const CEffectControl* b) {
    return a->left < b->left;
  };
  for (BoxesInView::Lane& lane : view.lanes)
    if (!std::is_sorted(lane.boxes.begin(), lane.boxes.end(), byLeft))
      std::stable_sort(lane.boxes.begin(), lane.boxes.end(), byLeft);
  return view;
}

// The rectangles of the boxes' frames and faces, in drawing order.
struct BoxBatch {
  // viewport: the engine's, in pixels. A box narrower than a pixel still
  // shows as one.
  explicit BoxBatch(const CRect& viewport)
      : viewport(viewport),
        pixel(viewport.right - viewport.left >= 1.0f ? 1.0f / (viewport.right - viewport.left)
                                                     : 0.0f) {}

  CRect FrameOf(const CEffectControl& box) const {
    return CRect{box.left, std::max(box.right, box.left + pixel), box.top, box.bottom};
  }
  // A frame of a lane, joined to the lane's last one (from first on) when
  // the two leave no pixel column between them.
  void AddLaneFrame(const CEffectControl& box, size_t first) {
    const CRect frame = FrameOf(box);
    if (rects.size() > first &&
        Orka::Zef::CZef::LeavesNoColumnBetween(viewport, rects.back().right, frame.left)) {
      rects.back().right = std::max(rects.back().right, frame.right);
      return;
    }
    Add(frame, CEffectControl::kFrameColor);
  }
  void AddFace(const CEffectControl& box, Orka::Platform::Color color) {
    // A box in a lane keeps a face under a thinner frame, so stacked boxes
    // still show as boxes.
    const float height = box.bottom - box.top;
    const float insetY = box.lane.lanes > 1 ? std::min(CEffectControl::kFaceInsetY, 0.2f * height)
                                            : CEffectControl::kFaceInsetY;
    const CRect face = Orka::App::Inset(FrameOf(box), CEffectControl::kFaceInsetX, insetY);
    if (face.left < face.right && face.top < face.bottom) Add(face, color);
  }
  void Add(const CRect& rect, Orka::Platform::Color color) {
    rects.push_back(rect);
    colors.push_back(color);
  }

  CRect viewport;
  float pixel;
  std::vector<CRect> rects;
  std::vector<Orka::Platform::Color> colors;
};

// The group a panel without one reports.
CGroup& PlaceholderGroup() {
  static CGroup* placeholder = new CGroup;  // "Unknown", 60 s, no effects
  return *placeholder;
}

// "m:ss" for a whole number of seconds: 65 gives "1:05".
std::string LabelOf(long long second) {
  const long long minutes = second / 60, rest = second % 60;
  return std::to_string(minutes) + (rest > 9 ? ":" : ":0") + std::to_string(rest);
}

}  // namespace

CGroupEditorPanel::CGroupEditorPanel(const CRect& rect, IGroupEditorHost* editorHost)
    : CPanel(rect), host(editorHost) {}

// [AXIS] ---------------------------------------------------------------------

double CGroupEditorPanel::Length() const { return group ? group->length : PlaceholderGroup().length; }

float CGroupEditorPanel::TimeToX(double t) const {
  const double length = Length();
  const double span = (static_cast<double>(viewEnd) - viewStart) * length;
  if (!(span != 0.0)) return left;
  return static_cast<float>(left + (t - viewStart * length) / span * (right - left));
}

double CGroupEditorPanel::XToTime(float x) const {
  const double length = Length();
  if (right == left) return viewStart * length;
  return (viewStart + (static_cast<double>(x) - left) / (right - left) * (viewEnd - viewStart)) *
         length;
}

int CGroupEditorPanel::LayerAt(float y) const {
  if (bottom == top) return 0;
  const float row = (y - top) / (bottom - top) * CGroup::kLayerCount;
  // A box dragged above or below the strip stays on the nearest row rather
  // than on a layer that never runs and cannot be seen.
  if (!(row >= 0.0f)) return 0;
  return std::min(static_cast<int>(row), CGroup::kLayerCount - 1);
}

CRect CGroupEditorPanel::EffectBox(const IEffect& effect) const {
  const float rowHeight = (bottom - top) / CGroup::kLayerCount;
  return CRect{TimeToX(effect.start), TimeToX(effect.end), top + effect.layer * rowHeight,
               top + (effect.layer + 1) * rowHeight};
}

// [GROUP] --------------------------------------------------------------------

void CGroupEditorPanel::ShowGroup(CGroup* shown) {
  if (shown == group) return;
  std::vector<CControl*> boxes;
  boxes.swap(children);
  for (CControl* box : boxes) {
    box->parent = nullptr;
    box->Release();
  }
  group = shown;
  if (!group) return;
  for (const EffectPtr& effect : group->effects) AddEffectControl(effect.get());
  Relayout();
}

CGroup* CGroupEditorPanel::GetGroup() {
  if (group) return group;
  Orka::Platform::DiagnosticString("returning empty group\n");
  return &PlaceholderGroup();
}

CEffectControl* CGroupEditorPanel::AddEffectControl(IEffect* effect) {
  if (!effect) return nullptr;
  auto* box = new CEffectControl(EffectBox(*effect));
  box->panel = this;
  box->caption = CEffectControl::CaptionOf(*effect);
  box->effect = effect;
  AddChild(box);
  return box;
}

CEffectControl* CGroupEditorPanel::ShowNewEffect(IEffect* effect) {
  CEffectControl* box = AddEffectControl(effect);
  if (!box) return nullptr;
  Relayout();
  if (host) {
    host->SetCurrentEffect(effect);
    host->ShowEffectTimes(effect->start, effect->end);
    host->EditParameters(effect);
  }
  return box;
}

void CGroupEditorPanel::Relayout() {
  std::vector<CEffectControl*> boxes;
  std::vector<TimelineSpan> spans;
  boxes.reserve(children.size());
  spans.reserve(children.size());
  for (CControl* child : children) {
    auto* box = dynamic_cast<CEffectControl*>(child);
    if (!box) continue;
    if (!box->effect) {
      Orka::Platform::DiagnosticString("Error, null pointer at effectcontrol\n");
      continue;
    }
    boxes.push_back(box);
    spans.push_back(TimelineSpan{box->effect->start, box->effect->end, box->effect->layer});
  }
  const std::vector<TimelineLane> lanes = LayOutLanes(spans);
  for (size_t k = 0; k < boxes.size(); ++k) {
    CEffectControl& box = *boxes[k];
    const CRect row = EffectBox(*box.effect);
    const float laneHeight = (row.bottom - row.top) / static_cast<float>(lanes[k].lanes);
    box.left = row.left;
    box.right = row.right;
    box.top = row.top + laneHeight * static_cast<float>(lanes[k].lane);
    box.bottom = lanes[k].lane + 1 == lanes[k].lanes ? row.bottom : box.top + laneHeight;
    box.lane = lanes[k];
  }
}

bool CGroupEditorPanel::Dragging() const {
  return std::any_of(children.begin(), children.end(), [](const CControl* child) {
    const auto* box = dynamic_cast<const CEffectControl*>(child);
    return box && box->dragging;
  });
}

// [INPUT] --------------------------------------------------------------------

void CGroupEditorPanel::OnLeftButtonDown(float x, float y) {
  // A click on a box is the box's own.
  if (ChildAt(x, y)) return;
  Orka::App::Controls::CList* classes = host ? host->GetEffectClassList() : nullptr;
  if (!classes || classes->selectedIndex < 0 || classes->selectedIndex >= classes->GetItemCount())
    return;
  const std::string className = classes->GetSelected().text;

  // The names of a loaded document's effects are taken as well as those
  // the editor handed out.
  std::string name = FirstFreeNumberedName(kEffectNamePrefix, 0);
  // The name box shows the name and is where it is read back from.
  if (Orka::App::Controls::CTextBox* nameBox = host->GetEffectNameBox()) {
    nameBox->SetText(name);
    name = nameBox->text;
  }

  const double start = XToTime(x);
  const double end = XToTime(x + 0.1f);
  const int layer = LayerAt(y);
  CGroup* shown = GetGroup();
  IEffect* effect = host->AddEffect(className, name, shown->name, start, end, layer);
  if (!effect) return;
  ShowNewEffect(effect);
}

void CGroupEditorPanel::OnControlLeftDown(int id, float, float) {
  if (id == kZoomInId) {
    const float d = (viewEnd - viewStart) * 0.1f;
    viewStart += d;
    viewEnd -= d;
    if (viewStart > 1.0f) viewStart = 1.0f;
    if (viewEnd < 0.0f) viewEnd = 0.0f;
    if (viewEnd - viewStart < kNarrowestWindow) {
      const float w = viewEnd - viewStart;
      viewEnd = viewStart + w + kNarrowestWindow * 0.5f;
      viewStart = viewStart - w - kNarrowestWindow * 0.5f;
    }
  } else if (id == kZoomOutId) {
    const float d = (viewEnd - viewStart) * 0.11f;
    viewStart -= d;
    viewEnd += d;
    if (viewStart < 0.0f) viewStart = 0.0f;
    if (viewEnd > 1.0f) viewEnd = 1.0f;
  } else {
    return;
  }
  Relayout();
  PlaceScrollThumb();
}

void CGroupEditorPanel::PlaceScrollThumb() {
  if (!scrollBar) return;
  // The inverse of the scroll rule below, so that the next drag of the
  // thumb continues from the window shown instead of jumping. For the
  // centred windows the zoom makes from the whole group this is the
  // window's centre.
  const double w = static_cast<double>(viewEnd) - viewStart;
  const double fraction = w < 1.0 ? viewStart / (1.0 - w) : 0.5;
  scrollBar->value = scrollBar->min + fraction * (scrollBar->max - scrollBar->min);
}

void CGroupEditorPanel::OnControlValue(int id, void* value) {
  if (id != kScrollBarId || !value) return;
  const double f = *static_cast<const double*>(value);
  const float w = viewEnd - viewStart;
  viewStart = static_cast<float>((1.0 - w) * f);
  viewEnd = viewStart + w;
  Relayout();
}

void CGroupEditorPanel::OnMouseWheel(float x, float, int notches) {
  if (!group || notches == 0) return;
  if (Orka::App::HeldModifierKeys().control) {
    ZoomAbout(x, std::pow(kWheelZoomIn, notches));
  } else {
    ScrollBy(-notches * kWheelScroll * (static_cast<double>(viewEnd) - viewStart));
  }
}

void CGroupEditorPanel::ScrollBy(double fraction) {
  const double w = static_cast<double>(viewEnd) - viewStart;
  const double start = std::clamp(viewStart + fraction, 0.0, std::max(0.0, 1.0 - w));
  viewStart = static_cast<float>(start);
  viewEnd = static_cast<float>(start + w);
  Relayout();
  PlaceScrollThumb();
}

void CGroupEditorPanel::ZoomAbout(float x, double factor) {
  if (!(factor > 0.0) || right == left) return;
  const double w = static_cast<double>(viewEnd) - viewStart;
  const double wider = std::clamp(w * factor, static_cast<double>(kNarrowestWindow), 1.0);
  const double at = std::clamp((static_cast<double>(x) - left) / (right - left), 0.0, 1.0);
  const double pointed = viewStart + at * w;  // the fraction of the group under x
  const double start = std::clamp(pointed - at * wider, 0.0, 1.0 - wider);
  viewStart = static_cast<float>(start);
  viewEnd = static_cast<float>(start + wider);
  Relayout();
  PlaceScrollThumb();
}

// [DRAW] ---------------------------------------------------------------------

void CGroupEditorPanel::Draw() {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  engine->SetTexture(nullptr);
  engine->DrawScreenRect(CRect{left, right, top, bottom}, kBackgroundColor);
  if (!group) return;

  // Up to the ruler, so that the labels above the strip stay visible.
  engine->SetClipRect(CRect{left, right, 0.0f, bottom});
  musicStrip.Draw(*this);
  DrawSecondMarks(group->length);
  DrawBeatGrid(group->length);

  CRect layerLines[CGroup::kLayerCount + 1];
  for (int k = 0; k <= CGroup::kLayerCount; ++k) {
    const float y = top + k * (bottom - top) * 0.125f;
    layerLines[k] = CRect{left, right, y, y};
  }
  engine->DrawLines(layerLines, kLayerLineColor);

  // At the group's end the cursor stands on the strip's last pixel column,
  // inside the clip.
  const CRect viewport = engine->GetViewportRect();
  const float width = viewport.right - viewport.left;
  const float pixel = width > 0.0f ? 1.0f / width : 0.0f;
  cursorX = TimeToX(cursorTime);
  if (cursorX >= right && cursorX <= right + pixel) cursorX = right - pixel;
  engine->DrawLine(CRect{cursorX, cursorX, top, bottom}, kCursorColor);

  DrawBoxes();
  engine->SetClipRect(Orka::App::kWholePicture);
}

void CGroupEditorPanel::DrawBoxes() {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  const BoxesInView view =
      CollectBoxes(children, left, right, host ? host->GetCurrentEffect() : nullptr);

  // The frames first, then the faces, then the picked box: boxes of one
  // lane do not overlap and lanes do not share rows, so the order changes
  // no pixel. A lane's frames that leave no pixel column between them draw
  // as one rectangle: zoomed out, thousands of boxes draw as a few runs a
  // lane.
  BoxBatch batch(engine->GetViewportRect());
  for (const BoxesInView::Lane& lane : view.lanes) {
    const size_t first = batch.rects.size();
    for (const CEffectControl* box : lane.boxes) batch.AddLaneFrame(*box, first);
  }
  for (const BoxesInView::Lane& lane : view.lanes)
    for (const CEffectControl* box : lane.boxes) batch.AddFace(*box, CEffectControl::kFaceColor);
  if (view.picked) {
    batch.Add(batch.FrameOf(*view.picked), CEffectControl::kPickedFrameColor);
    batch.AddFace(*view.picked, CEffectControl::kPickedFaceColor);
  }

  // The boxes stay inside the strip (the labels above reach the ruler).
  engine->SetClipRect(CRect{left, right, top, bottom});
  engine->SetTexture(nullptr);
  engine->DrawScreenRects(batch.rects, batch.colors);
  // Each caption stays inside its own box, within the panel.
  for (const CEffectControl* box : view.captioned) {
    engine->SetClipRect(CRect{std::max(box->left, left), std::min(box->right, right),
                              std::max(box->top, top), std::min(box->bottom, bottom)});
    engine->DrawText(CRect{box->left, box->right, box->top, box->bottom}, box->caption,
                     Orka::App::kTextColor);
  }
}

void CGroupEditorPanel::DrawBeatGrid(double length) {
  // Only a demo with sync tracks has rows to show.
  const CSync& sync = GetSync();
  if (sync.TrackCount() == 0) return;
  const CBeatGridLines lines =
      BeatGridLines(length * viewStart, length * viewEnd, sync.GetRate(), kMostGridLines);
  std::vector<CRect> beats, rows;
  for (const double t : lines.beats) beats.push_back(CRect{TimeToX(t), TimeToX(t), top, bottom});
  for (const double t : lines.rows) rows.push_back(CRect{TimeToX(t), TimeToX(t), top, bottom});
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!rows.empty()) engine->DrawLines(rows, kRowColor);
  if (!beats.empty()) engine->DrawLines(beats, kBeatColor);
}

void CGroupEditorPanel::DrawSecondMarks(double length) {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  const double first = std::max(0.0, std::trunc(length * viewStart));
  const double last = std::trunc(length * viewEnd);
  // Seconds are counted in whole numbers, exactly only below 2^53.
  if (!std::isfinite(first) || !std::isfinite(last) || last < first || last > 9.0e15) return;
  const double count = last - first + 1.0;
  const bool thinMarks = count <= kMostSecondMarks;
  if (!thinMarks && count / 5.0 > kMostLabels) return;

  // The marks of each kind in one draw.
  std::vector<CRect> marks, labelMarks;
  const float labelY = top - kLabelRise;
  for (long long i = static_cast<long long>(first); i <= static_cast<long long>(last); ++i) {
    const float x = TimeToX(static_cast<double>(i));
    if (i % 5 != 0) {
      if (thinMarks) marks.push_back(CRect{x, x, top, bottom});
      continue;
    }
    engine->DrawText(CRect{x - 0.02f, x + 0.02f, labelY - 0.01f, labelY + 0.01f}, LabelOf(i),
                     kLabelColor);
    labelMarks.push_back(CRect{x, x, labelY, bottom});
  }
  engine->DrawLines(marks, kSecondMarkColor);
  engine->DrawLines(labelMarks, kLabelMarkColor);
}

}  // namespace Mosa
