// CList: a list of text rows with a vertical scroll bar at its right edge.
// Rows are 0.016 high below a top margin of 0.016; a click on a row selects
// it (Select tells the handlers); the selected row is drawn highlighted; the
// scroll bar sets the first row shown, and its buttons scroll by one row.
// Rows that do not fit are clipped.
#pragma once

#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/handler.h"
#include "controls/v_scroll_bar.h"

namespace Orka::App::Controls {

// One row: its text and a pointer the list keeps for its owner but never
// uses.
struct CListItem {
  std::string text;
  void* data = nullptr;
};

class CList : public CControl, public CHandler {
 public:
  static constexpr int kScrollBarId = 0;
  static constexpr float kRowHeight = 0.016f;
  static constexpr float kMargin = 0.016f;
  static constexpr float kScrollBarWidth = 0.03f;

  explicit CList(const Zef::CRect& rect);

  // The base drawing (frame, inner area, scroll bar), then the rows shown,
  // clipped to the list.
  void Draw() override;
  // A click on a row (not on the scroll bar) selects it.
  void OnLeftButtonDown(float x, float y) override;
  // Removes every item and the selection; the first row shown and the
  // scroll bar stay.
  void Clear() override;
  // A hook for lists that show text; nothing here.
  virtual void OnTextSet(const std::string& text);

  // The scroll bar moved: its position becomes the first row shown.
  void OnControlValue(int id, void* value) override;

  // Appends an item, makes the scroll bar's range (0, item count) and
  // returns the item count.
  int AddItem(std::string text, void* data);
  // The item at index, which becomes the selection (no one is told); an
  // empty item (empty text, null data) when there is none, and the
  // selection stays.
  CListItem GetItem(int index);
  // The selected item, or an empty item when none is selected.
  CListItem GetSelected() const;
  int GetItemCount() const { return static_cast<int>(items.size()); }
  // The item row a click at height y picks (the top margin counts as the
  // first row shown); -1 when there is none.
  int RowAt(float y) const;
  // The rectangle row index is drawn in (its text is centred in it).
  Zef::CRect RowRect(int index) const;

  int topIndex = 0;  // the first row shown
  std::vector<CListItem> items;
  CVScrollBar* scrollBar;  // owned as a child

 protected:
  ~CList() override = default;

 private:
  // The scroll bar while it lives.
  CVScrollBar* LiveScrollBar() const;

  CControlWatch scrollBarWatch_;
};

}  // namespace Orka::App::Controls
