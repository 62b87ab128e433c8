// CParameterDrag: arming on a press, the steps of a sideways drag, the
// component under the pointer and the cursor.
#include "editor/parameter_drag.h"

#include <cmath>

#include "controls/list.h"
#include "patterns/variable_description.h"
#include "patterns/vector3.h"
#include "platform/services.h"

namespace Mosa {

namespace {

using Orka::Math::TVector3;
using Orka::Patterns::CVariableDescription;
using Orka::Patterns::IVariableDescription;

template <class T>
CVariableDescription<T>* As(const IVariableDescription* variable) {
  return dynamic_cast<CVariableDescription<T>*>(const_cast<IVariableDescription*>(variable));
}

template <class T>
bool IsPlain(const CVariableDescription<T>* variable) {
  return variable && !variable->IsReference() && !variable->GetSource();
}

}  // namespace

bool CParameterDrag::IsDraggable(const IVariableDescription* variable) {
  return IsPlain(As<float>(variable)) || IsPlain(As<int>(variable)) ||
         IsPlain(As<TVector3<float>>(variable));
}

double CParameterDrag::StepPerPixel(const IVariableDescription* variable, bool fine, bool coarse) {
  if (!IsDraggable(variable)) return 0.0;
  const double step = As<int>(variable) ? kIntStep : kFloatStep;
  // Both keys held: Ctrl's coarse steps, the keys' effects do not cancel out.
  if (coarse) return step * kCoarseFactor;
  if (fine) return step * kFineFactor;
  return step;
}

int CParameterDrag::ComponentAt(const std::string& rowText, const Orka::Zef::CRect& row, float x) {
  const Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  const size_t open = rowText.rfind('[');
  if (!engine || open == std::string::npos) return kAllComponents;
  const float textLeft = (row.left + row.right) * 0.5f - engine->MeasureText(rowText) * 0.5f;
  const auto edge = [&](size_t end) {
    return textLeft + engine->MeasureText(rowText.substr(0, end));
  };
  if (x < edge(open + 1)) return kAllComponents;
  size_t from = open + 1;
  for (int component = 0; component < 3; ++component) {
    const size_t separator = rowText.find(component < 2 ? ',' : ']', from);
    if (separator == std::string::npos) return kAllComponents;
    if (x < edge(separator + 1)) return component;
    from = separator + 1;
  }
  return kAllComponents;
}

IVariableDescription* CParameterDrag::DraggableAt(Orka::App::Controls::CList& list, float x,
                                                  float y) {
  if (!list.visible || !list.Contains(x, y) || list.ChildAt(x, y)) return nullptr;
  const int row = list.RowAt(y);
  if (row < 0) return nullptr;
  auto* variable = static_cast<IVariableDescription*>(list.items[static_cast<size_t>(row)].data);
  return IsDraggable(variable) ? variable : nullptr;
}

bool CParameterDrag::Press(Orka::App::Controls::CList& list, float x, float y) {
  Cancel();
  IVariableDescription* variable = DraggableAt(list, x, y);
  if (!variable) return false;
  variable_ = variable;
  component_ = kAllComponents;
  if (As<TVector3<float>>(variable)) {
    const int row = list.RowAt(y);
    component_ = ComponentAt(list.items[static_cast<size_t>(row)].text, list.RowRect(row), x);
  }
  Stored(values_);
  pressX_ = lastX_ = x;
  Stored(pressed_);
  ShowCursor(true);
  return true;
}

bool CParameterDrag::Move(Orka::App::Controls::CList* list, float x, float y, bool fine,
                          bool coarse) {
  if (!variable_) {
    ShowCursor(list && DraggableAt(*list, x, y));
    return false;
  }
  if (!dragging_) {
    if (std::fabs(x - pressX_) < kThreshold) return false;
    dragging_ = true;
  }
  // Whole sixty-fourths of a pixel: the rounding of the picture positions
  // does not creep into the value (there and back again is no change).
  const double pixels = std::round(static_cast<double>(x - lastX_) * kPixelsPerUnit * 64.0) / 64.0;
  const double delta = pixels * StepPerPixel(variable_, fine, coarse);
  lastX_ = x;
  if (delta == 0.0) return false;
  bool changed = false;
  if (auto* vector = As<TVector3<float>>(variable_)) {
    for (int i = 0; i < 3; ++i) {
      if (component_ == kAllComponents || component_ == i) values_[i] += delta;
    }
    const TVector3<float> before = vector->GetStoredValue();
    const TVector3<float> after{static_cast<float>(values_[0]), static_cast<float>(values_[1]),
                                static_cast<float>(values_[2])};
    changed = before.x != after.x || before.y != after.y || before.z != after.z;
    vector->SetStoredValue(after);
  } else if (auto* number = As<float>(variable_)) {
    values_[0] += delta;
    const float after = static_cast<float>(values_[0]);
    changed = number->GetStoredValue() != after;
    number->SetStoredValue(after);
  } else if (auto* count = As<int>(variable_)) {
    values_[0] += delta;
    const double clamped = std::fmax(-2147483648.0, std::fmin(2147483647.0, values_[0]));
    const int after = static_cast<int>(std::lround(clamped));
    changed = count->GetStoredValue() != after;
    count->SetStoredValue(after);
  }
  return changed;
}

bool CParameterDrag::Release() {
  double now[3] = {0.0, 0.0, 0.0};
  Stored(now);
  const bool changed = variable_ && dragging_ &&
                       (now[0] != pressed_[0] || now[1] != pressed_[1] || now[2] != pressed_[2]);
  Cancel();
  return changed;
}

void CParameterDrag::Cancel() {
  variable_ = nullptr;
  dragging_ = false;
}

void CParameterDrag::Stored(double* values) const {
  values[0] = values[1] = values[2] = 0.0;
  if (auto* vector = As<TVector3<float>>(variable_)) {
    const TVector3<float>& v = vector->GetStoredValue();
    values[0] = v.x;
    values[1] = v.y;
    values[2] = v.z;
  } else if (auto* number = As<float>(variable_)) {
    values[0] = number->GetStoredValue();
  } else if (auto* count = As<int>(variable_)) {
    values[0] = count->GetStoredValue();
  }
}

void CParameterDrag::ShowCursor(bool sideways) {
  if (sideways == sidewaysCursor_) return;
  sidewaysCursor_ = sideways;
  Orka::Platform::GetCursors().Set(sideways ? Orka::Platform::CursorShape::kSizeWE
                                            : Orka::Platform::CursorShape::kArrow);
}

}  // namespace Mosa
