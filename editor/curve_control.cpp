// The curve's key area: keys and their joins, the value path, hover
// picking, appending and dragging keys.
#include "editor/curve_control.h"

#include <algorithm>
#include <cmath>

#include "controls/control_drawing.h"
#include "demo/curve.h"

namespace Mosa {

using Orka::Zef::CRect;

namespace {

constexpr Orka::Platform::Color kKeyColor = 0x000064FF;
constexpr Orka::Platform::Color kJoinColor = 0x64646464;
constexpr Orka::Platform::Color kPickedKeyColor = 0x00FF0000;
// The path of the curve's x and y values over its span.
constexpr Orka::Platform::Color kValueXColor = 0xFF00A000;
constexpr Orka::Platform::Color kValueYColor = 0xFFC000C0;
constexpr float kLegendSize = 0.02f;
constexpr float kLegendMargin = 0.01f;

}  // namespace

CCurveControl::CCurveControl(const CRect& rect) : CControl(rect) {}

CRect CCurveControl::KeyBox(float u, float v) const {
  const float kx = left + (right - left) * u;
  const float ky = top + (bottom - top) * v;
  return CRect{kx - kKeyHalfWidth, kx + kKeyHalfWidth, ky - kKeyHalfHeight, ky + kKeyHalfHeight};
}

bool CCurveControl::HasPickedKey() const {
  return curve && pickedKey >= 0 && pickedKey < static_cast<int>(curve->keys.size());
}

void CCurveControl::SetCurve(CCurve* shown) {
  curve = shown;
  pickedKey = -1;
  dragging = false;
  captured = false;
}

void CCurveControl::Draw() {
  CControl::Draw();
  if (!curve) return;
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;

  engine->SetTexture(nullptr);
  DrawValuePath();

  float previousX = 0.0f, previousY = 0.0f;
  for (size_t k = 0; k < curve->keys.size(); ++k) {
    const Vector3& key = curve->keys[k];
    const float kx = left + (right - left) * key.x;
    const float ky = top + (bottom - top) * key.y;
    engine->DrawScreenRect(KeyBox(key.x, key.y), kKeyColor);
    if (k > 0) engine->DrawLine(CRect{previousX, kx, previousY, ky}, kJoinColor);
    previousX = kx;
    previousY = ky;
  }
  if (HasPickedKey()) {
    const Vector3& key = curve->keys[static_cast<size_t>(pickedKey)];
    engine->DrawScreenRect(KeyBox(key.x, key.y), kPickedKeyColor);
  }
}

void CCurveControl::DrawValuePath() {
  // Time runs from the curve's start at the left edge to its end at the
  // right; a value of +scale is at the top, -scale at the bottom, so the y
  // path passes through the keys' heights.
  if (curve->keys.empty()) return;
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  const float scale = curve->scale;
  const auto heightOf = [&](float value) {
    const float level = (std::isfinite(scale) && scale != 0.0f) ? value / scale : 0.0f;
    return top + (bottom - top) * (0.5f - 0.5f * level);
  };
  engine->SetClipRect(Orka::App::Bounds(*this));
  float lastX = 0.0f, lastValueX = 0.0f, lastValueY = 0.0f;
  for (int i = 0; i < kValueSamples; ++i) {
    const double along = static_cast<double>(i) / (kValueSamples - 1);
    const Vector3 value = curve->Evaluate(curve->start + (curve->end - curve->start) * along);
    const float x = left + (right - left) * static_cast<float>(along);
    const float valueX = heightOf(value.x), valueY = heightOf(value.y);
    if (i > 0) {
      engine->DrawLine(CRect{lastX, x, lastValueX, valueX}, kValueXColor);
      engine->DrawLine(CRect{lastX, x, lastValueY, valueY}, kValueYColor);
    }
    lastX = x;
    lastValueX = valueX;
    lastValueY = valueY;
  }
  // Which path is which, in the top right corner.
  const float legendTop = top + kLegendMargin, legendBottom = legendTop + kLegendSize;
  engine->DrawText(CRect{right - 2 * kLegendSize - kLegendMargin, right - kLegendSize - kLegendMargin,
                         legendTop, legendBottom},
                   "x", kValueXColor);
  engine->DrawText(CRect{right - kLegendSize - kLegendMargin, right - kLegendMargin, legendTop,
                         legendBottom},
                   "y", kValueYColor);
  engine->SetClipRect(Orka::App::kWholePicture);
}

void CCurveControl::OnLeftButtonDown(float x, float y) {
  if (!curve) return;
  if (HasPickedKey()) {
    dragging = true;
    // Held until the release, wherever the pointer goes.
    captured = true;
    return;
  }
  pickedKey = -1;
  const float u = (x - left) / (right - left), v = (y - top) / (bottom - top);
  curve->keys.push_back(Vector3{u, v, 0.0f});
}

void CCurveControl::OnLeftButtonUp(float, float) {
  dragging = false;
  captured = false;
}

void CCurveControl::OnMouseMove(float x, float y) {
  if (!curve) return;
  if (dragging) {
    if (!HasPickedKey()) return;
    // A key is kept inside the control: one dragged out of it could never
    // be picked again.
    const float u = std::clamp((x - left) / (right - left), 0.0f, 1.0f);
    const float v = std::clamp((y - top) / (bottom - top), 0.0f, 1.0f);
    curve->keys[static_cast<size_t>(pickedKey)] = Vector3{u, v, 0.0f};
    return;
  }
  pickedKey = -1;
  for (size_t k = 0; k < curve->keys.size(); ++k) {
    const Vector3& key = curve->keys[k];
    const float kx = left + (right - left) * key.x;
    const float ky = top + (bottom - top) * key.y;
    if (kx - kPickDistanceX < x && x < kx + kPickDistanceX && ky - kPickDistanceY < y &&
        y < ky + kPickDistanceY) {
      pickedKey = static_cast<int>(k);
      return;
    }
  }
}

}  // namespace Mosa
