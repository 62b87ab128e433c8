// CList: items, row clicks, the scroll bar and the clipped rows.
#include "controls/list.h"

#include <cmath>

#include "controls/control_drawing.h"

namespace Orka::App::Controls {

namespace {

// Rows run down from the top margin; -1/0.016 in single precision.
constexpr float kRowsPerUnit = -62.499996f;
// The rows end before the scroll bar, with a gap of this width.
constexpr float kRowGap = 0.01f;

}  // namespace

CList::CList(const Zef::CRect& rect)
    : CControl(rect),
      scrollBar(new CVScrollBar(
          Zef::CRect{rect.right - kScrollBarWidth, rect.right, rect.top, rect.bottom})),
      scrollBarWatch_(scrollBar) {
  scrollBar->AddHandler(this, kScrollBarId);
  AddChild(scrollBar);
  scrollBar->SetRange(0, 0);
  // The bar starts where the list does, so that its thumb shows the first
  // row and its buttons step from there.
  scrollBar->position = topIndex;
}

CVScrollBar* CList::LiveScrollBar() const {
  return static_cast<CVScrollBar*>(scrollBarWatch_.Get());
}

void CList::OnControlValue(int id, void* /*value*/) {
  if (id != kScrollBarId) return;
  if (CVScrollBar* bar = LiveScrollBar()) topIndex = bar->position;
}

int CList::AddItem(std::string text, void* data) {
  items.push_back(CListItem{std::move(text), data});
  if (CVScrollBar* bar = LiveScrollBar()) bar->SetRange(0, GetItemCount());
  return GetItemCount();
}

void CList::Clear() {
  items.clear();
  selectedIndex = -1;
}

void CList::OnTextSet(const std::string& /*text*/) {}

CListItem CList::GetItem(int index) {
  if (index < 0 || index >= GetItemCount()) return CListItem{};
  selectedIndex = index;
  return items[static_cast<size_t>(index)];
}

CListItem CList::GetSelected() const {
  if (selectedIndex < 0 || selectedIndex >= GetItemCount()) return CListItem{};
  return items[static_cast<size_t>(selectedIndex)];
}

int CList::RowAt(float y) const {
  // Toward zero: a click in the top margin counts as the first row shown.
  const double rowsDown = std::trunc(static_cast<double>((y - top - kMargin) * kRowsPerUnit));
  const double row = topIndex - rowsDown;
  return row >= 0.0 && row < GetItemCount() ? static_cast<int>(row) : -1;
}

Zef::CRect CList::RowRect(int index) const {
  const float y0 = top + kMargin + static_cast<float>(index - topIndex) * kRowHeight;
  return Zef::CRect{left + kMargin, right - kRowGap - kScrollBarWidth, y0, y0 + kRowHeight};
}

void CList::OnLeftButtonDown(float x, float y) {
  if (ChildAt(x, y)) return;
  const int row = RowAt(y);
  if (row >= 0) Select(row);
}

void CList::Draw() {
  CControlWatch self(this);
  CControl::Draw();
  if (self.Released() || topIndex < 0) return;
  Zef::CZef* engine = Zef::GetEngine();
  if (!engine) return;
  const float rowLeft = left + kMargin;
  const float rowRight = right - kRowGap - kScrollBarWidth;
  // Rows end where the frame begins, so a row cut by the bottom edge never
  // draws over the frame.
  engine->SetClipRect(Zef::CRect{rowLeft, rowRight, top + kMargin, bottom - kInnerInsetY});
  engine->SetTexture(nullptr);
  for (int i = topIndex; i < GetItemCount(); ++i) {
    const Zef::CRect row = RowRect(i);
    // The rest would be clipped away entirely.
    if (row.top >= bottom) break;
    if (i == selectedIndex) engine->DrawScreenRect(row, kSelectedRowColor);
    engine->DrawText(row, items[static_cast<size_t>(i)].text, kTextColor);
  }
  engine->SetClipRect(kWholePicture);
}

}  // namespace Orka::App::Controls
