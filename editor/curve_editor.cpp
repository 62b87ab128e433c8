// The curve editor: its children, the curve list, creating and deleting
// curves, and picking the curve to edit.
#include "editor/curve_editor.h"

#include <string>

#include "controls/button.h"
#include "controls/list.h"
#include "controls/text_box.h"
#include "demo/curve.h"
#include "editor/curve_control.h"
#include "patterns/object_registry.h"

namespace Mosa {

using Orka::App::Controls::CButton;
using Orka::App::Controls::CList;
using Orka::App::Controls::CTextBox;
using Orka::Zef::CRect;

CCurveEditor::CCurveEditor(const CRect& rect) : CControl(rect) {
  const float l = rect.left + 0.005f, r = rect.right - 0.005f;
  const float t = rect.top + 0.006666667f, b = rect.bottom - 0.006666667f;
  const float w = r - l;

  curveList = new CList(CRect{l, l + 0.2f * w, t, b - 0.05f});
  curveList->AddHandler(this, kCurveListId);

  nameBox = new CTextBox(CRect{l, l + 0.2f * w, b - 0.025f, b});
  nameBox->SetText("MyCurve");

  newCurveButton = new CButton(CRect{l, l + 0.1f * w, b - 0.05f, b - 0.025f}, "New Curve");
  newCurveButton->AddHandler(this, kNewCurveId);

  deleteCurveButton =
      new CButton(CRect{l + 0.1f * w, l + 0.2f * w, b - 0.05f, b - 0.025f}, "Delete Curve");
  deleteCurveButton->AddHandler(this, kDeleteCurveId);

  curveControl = new CCurveControl(CRect{l + 0.2f * w, r, t, b});

  AddChild(curveList);
  AddChild(nameBox);
  AddChild(newCurveButton);
  AddChild(deleteCurveButton);
  AddChild(curveControl);
}

void CCurveEditor::OnControlLeftDown(int id, float, float) {
  if (id == kNewCurveId) {
    NewCurve();
  } else if (id == kDeleteCurveId) {
    DeleteCurve();
  }
}

// CreateCurve gives null when the name is taken; the registry is then left alone, so the earlier
// curve keeps its entry.
void CCurveEditor::NewCurve() {
  const std::string name = nameBox->text;
  if (CCurve* curve = CreateCurve(name)) Orka::Patterns::RegisterObject(name, curve);
  RefreshCurveList();
}

void CCurveEditor::DeleteCurve() {
  CCurve* shown = curveControl->curve;
  if (!shown) return;
  // The curve itself stays alive: parameters that followed it stop finding
  // it, but nothing points at freed memory.
  auto& curves = GetCurveMap();
  for (auto it = curves.begin(); it != curves.end();) {
    if (it->second == shown) {
      Orka::Patterns::UnregisterObject(it->first, shown);
      it = curves.erase(it);
    } else {
      ++it;
    }
  }
  ShowCurve(nullptr);
  RefreshCurveList();
}

void CCurveEditor::OnControlSelect(int id, int index) {
  if (id != kCurveListId) return;
  const std::string name = curveList->GetItem(index).text;
  const auto& curves = GetCurveMap();
  const auto it = curves.find(name);
  ShowCurve(it != curves.end() ? it->second : nullptr);
}

void CCurveEditor::ShowCurve(CCurve* curve) {
  curveControl->SetCurve(curve);
  if (onShownCurveChanged) onShownCurveChanged();
}

void CCurveEditor::RefreshCurveList() {
  curveList->Clear();
  for (const auto& [name, curve] : GetCurveMap()) curveList->AddItem(name, curve);
}

}  // namespace Mosa
