// The control base: registration in the control list, ownership of
// children, the base event behaviour and the focused control.
#include "controls/control.h"

#include <algorithm>

#include "controls/control_drawing.h"
#include "engine/texture.h"

namespace Orka::App {

namespace {
CControl* g_focused = nullptr;
}  // namespace

Zef::TZefLiveList<CControl>& GetControlList() {
  // Never destroyed, so controls that outlive static destruction can still
  // leave it.
  static auto* list = new Zef::TZefLiveList<CControl>;
  return *list;
}

CControl* GetFocusedControl() { return g_focused; }

void AssignFocusedControl(CControl* control) { g_focused = control; }

void MoveFocus(CControl* control) {
  CControlWatch target(control);
  CControl* holder = g_focused;
  if (holder != control) {
    if (holder) holder->OnFocusLost();
    if (target.Get()) target.Get()->OnFocusGained();
  }
  // A control released by the focus callbacks must not stay focused.
  g_focused = target.Get();
}

void ForgetHandler(CHandler* handler) {
  GetControlList().ForEach([&](CControl* control) {
    std::erase_if(control->handlers,
                  [&](const CControl::CHandlerEntry& entry) { return entry.handler == handler; });
  });
}

void ReleaseAllControls() {
  for (;;) {
    const std::vector<CControl*> live = GetControlList().Items();
    if (live.empty()) break;
    CControl* root = live.front();
    while (root->parent) root = root->parent;
    root->Release();
  }
  g_focused = nullptr;
}

// --- CControlWatch ----------------------------------------------------------

CControlWatch::CControlWatch(CControl* control) : control_(control) {
  if (control_) control_->watches_.push_back(this);
}

CControlWatch::~CControlWatch() {
  if (control_) std::erase(control_->watches_, this);
}

// --- CControl ---------------------------------------------------------------

CControl::CControl(const Zef::CRect& rect)
    : left(rect.left), right(rect.right), top(rect.top), bottom(rect.bottom) {
  GetControlList().Add(this);
}

CControl::~CControl() {
  for (CControlWatch* watch : watches_) watch->control_ = nullptr;
  watches_.clear();

  std::vector<CControl*> owned;
  owned.swap(children);
  for (CControl* child : owned) {
    child->parent = nullptr;
    child->Release();
  }
  if (parent) std::erase(parent->children, this);
  parent = nullptr;
  if (g_focused == this) g_focused = nullptr;
  GetControlList().Remove(this);
  handlers.clear();
}

void CControl::Release() {
  // A control that is also a handler stops being told anything by the
  // controls it listens to.
  if (auto* handler = dynamic_cast<CHandler*>(this)) ForgetHandler(handler);
  delete this;
}

void CControl::Draw() {
  if (Zef::CZef* engine = Zef::GetEngine()) {
    engine->SetTexture(nullptr);
    engine->DrawScreenRect(FrameRect(*this),
                           GetFocusedControl() == this ? kFocusFrameColor : kFrameColor);
    engine->SetTexture(texture);
    engine->DrawScreenRect(InnerRect(*this), kInnerColor);
  }
  DrawChildren();
}

void CControl::DrawChildren() {
  // A child hidden on its own is not drawn: what cannot be clicked should
  // not show.
  ForEachChild([](CControl& child) {
    if (child.visible) child.Draw();
  });
}

void CControl::OnLeftButtonDown(float x, float y) {
  NotifyHandlers([&](CHandler& handler, int id) { handler.OnControlLeftDown(id, x, y); });
}

void CControl::OnLeftButtonUp(float x, float y) {
  NotifyHandlers([&](CHandler& handler, int id) { handler.OnControlLeftUp(id, x, y); });
}

void CControl::OnRightButtonDown(float x, float y) {
  NotifyHandlers([&](CHandler& handler, int id) { handler.OnControlRightDown(id, x, y); });
}

void CControl::OnMouseMove(float x, float y) {
  NotifyHandlers([&](CHandler& handler, int id) { handler.OnControlMouseMove(id, x, y); });
}

void CControl::NotifyValue(void* value) {
  NotifyHandlers([&](CHandler& handler, int id) { handler.OnControlValue(id, value); });
}

void CControl::Select(int index) {
  CControlWatch self(this);
  NotifyHandlers([&](CHandler& handler, int id) { handler.OnControlSelect(id, index); });
  if (!self.Released()) selectedIndex = index;
}

void CControl::OnLostDevice() {
  if (texture) texture->OnLostDevice();
  ForEachChild([](CControl& child) { child.OnLostDevice(); });
}

void CControl::OnResetDevice() {
  if (texture) texture->OnResetDevice();
  ForEachChild([](CControl& child) { child.OnResetDevice(); });
}

void CControl::AddHandler(CHandler* handler, int id) {
  if (handler) handlers.push_back(CHandlerEntry{handler, id});
}

void CControl::AddChild(CControl* child) {
  // A control cannot hold itself or one of its ancestors.
  for (const CControl* holder = this; holder; holder = holder->parent)
    if (holder == child) return;
  if (!child) return;
  // A control has one owner: moving it here takes it from its old parent.
  if (child->parent) std::erase(child->parent->children, child);
  child->parent = this;
  child->SetVisible(visible);
  children.push_back(child);
}

void CControl::SetVisible(bool flag) {
  visible = flag;
  for (CControl* child : children) child->SetVisible(flag);
}

CControl* CControl::ChildAt(float x, float y) const {
  for (CControl* child : children) {
    if (child->Contains(x, y)) return child;
    if (CControl* inner = child->ChildAt(x, y)) return inner;
  }
  return nullptr;
}

}  // namespace Orka::App
