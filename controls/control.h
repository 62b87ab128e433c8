// CControl: the base of every UI control. A control is a rectangle in
// picture-normalised coordinates (0 to 1 across the picture area) with an
// optional texture, a visible and a captured flag, the handlers it reports
// to and the child controls it owns. Every live control is in the
// process-wide control list, in creation order; input is routed by walking
// that list. One control at a time may hold the focus; keys and characters
// go to it.
//
// Controls are created with new and destroyed only through Release(), which
// also releases the children, unlinks the control from its parent, clears
// the focus if it held it and takes it out of the control list.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "controls/handler.h"
#include "engine/zef.h"
#include "engine/zef_live_list.h"

namespace Orka::Zef {
class CTexture;
}

namespace Orka::App {

class CControlWatch;

class CControl {
 public:
  struct CHandlerEntry {
    CHandler* handler;
    int id;
  };

  explicit CControl(const Zef::CRect& rect);
  CControl(const CControl&) = delete;
  CControl& operator=(const CControl&) = delete;

  // Destroys the control (with its own class's destructor) and frees it. A
  // control that is also a handler is first taken out of every control's
  // handlers. Overrides must end by calling this.
  virtual void Release();
  // Without a texture: a one-pixel frame (yellow while the control holds the
  // focus, else black); with the control's texture: the inner area in white
  // (the texture's own colours); then the visible children in list order.
  virtual void Draw();
  // The pointer and selection events tell every handler, in registration
  // order, under its id.
  virtual void OnLeftButtonDown(float x, float y);
  virtual void OnLeftButtonUp(float x, float y);
  // Removes the control's content.
  virtual void Clear() {}
  virtual void NotifyValue(void* value);
  virtual void OnFocusLost() {}
  virtual void OnFocusGained() {}
  // Tells the handlers, then stores index as selectedIndex (handlers still
  // see the old value).
  virtual void Select(int index);
  virtual void OnMouseMove(float x, float y);
  virtual void OnRightButtonDown(float x, float y);
  virtual void OnRightButtonUp(float /*x*/, float /*y*/) {}
  // The mouse wheel turned by notches (positive away from the user) with
  // the pointer at (x, y).
  virtual void OnMouseWheel(float /*x*/, float /*y*/, int /*notches*/) {}
  virtual void OnKeyDown(int /*key*/) {}
  virtual void OnKeyUp(int /*key*/) {}
  virtual void OnChar(int /*ch*/) {}
  // Passed on to the texture, then to the children.
  virtual void OnLostDevice();
  virtual void OnResetDevice();

  // Appends (handler, id); a handler registered twice is told twice.
  void AddHandler(CHandler* handler, int id);
  // Takes ownership of child: sets its parent, gives it (and its
  // descendants) this control's visible flag and appends it. A child of
  // another control moves here; the control itself or one of its ancestors
  // is refused.
  void AddChild(CControl* child);
  // Sets the visible flag of this control and all its descendants.
  void SetVisible(bool flag);
  // The first child (depth first, in list order) whose rectangle holds the
  // point, whatever its visibility; null when none.
  CControl* ChildAt(float x, float y) const;
  bool Contains(float x, float y) const {
    return left <= x && x < right && top <= y && y < bottom;
  }

  Zef::CTexture* texture = nullptr;  // not owned
  std::string name;
  float left, right, top, bottom;
  int selectedIndex = -1;
  bool visible = true;
  bool captured = false;  // takes every pointer event, wherever the pointer is
  std::vector<CHandlerEntry> handlers;
  std::vector<CControl*> children;  // owned
  CControl* parent = nullptr;

 protected:
  virtual ~CControl();

  // Draws the visible children in list order.
  void DrawChildren();
  // Calls visit(child) for each child in list order; a child that left the
  // children meanwhile is skipped, and the walk ends if this control is
  // released.
  template <class Visit>
  void ForEachChild(Visit&& visit);
  // Calls tell(handler, id) for each registered handler; a handler that was
  // taken out meanwhile is skipped, and the walk ends when a handler
  // releases this control.
  template <class Tell>
  void NotifyHandlers(Tell&& tell);

 private:
  friend class CControlWatch;
  std::vector<CControlWatch*> watches_;
};

// Observes a control: Get() turns null once the control is released, so code
// that calls out while holding a control can tell whether it still exists.
class CControlWatch {
 public:
  explicit CControlWatch(CControl* control);
  ~CControlWatch();
  CControlWatch(const CControlWatch&) = delete;
  CControlWatch& operator=(const CControlWatch&) = delete;

  CControl* Get() const { return control_; }
  bool Released() const { return control_ == nullptr; }

 private:
  friend class CControl;
  CControl* control_;
};

template <class Visit>
void CControl::ForEachChild(Visit&& visit) {
  CControlWatch self(this);
  // A copy: a child's call may change the tree.
  const std::vector<CControl*> visited = children;
  for (CControl* child : visited) {
    if (self.Released()) return;
    if (std::find(children.begin(), children.end(), child) != children.end()) visit(*child);
  }
}

template <class Tell>
void CControl::NotifyHandlers(Tell&& tell) {
  CControlWatch self(this);
  // A copy, so that handlers added meanwhile do not disturb the loop.
  const std::vector<CHandlerEntry> entries = handlers;
  for (const CHandlerEntry& entry : entries) {
    const bool registered =
        std::any_of(handlers.begin(), handlers.end(),
                    [&](const CHandlerEntry& held) { return held.handler == entry.handler; });
    if (registered) tell(*entry.handler, entry.id);
    if (self.Released()) return;
  }
}

// The process-wide list of live controls, in creation order.
Zef::TZefLiveList<CControl>& GetControlList();

// The control holding the focus; null when none does.
CControl* GetFocusedControl();
// Sets the focused control without telling anyone (the input routing does
// this on a left-button-down).
void AssignFocusedControl(CControl* control);
// The focus rule: when a control holds the focus and differs from control,
// the holder hears OnFocusLost(). control hears OnFocusGained() when it is not
// null and differs from the holder, also when no control held the focus.
// Then control holds the focus (none if it was released meanwhile).
void MoveFocus(CControl* control);

// Takes handler out of the handlers of every live control.
void ForgetHandler(CHandler* handler);

// Releases every live control and clears the focus, so that each test
// starts with an empty toolkit.
void ReleaseAllControls();

}  // namespace Orka::App
