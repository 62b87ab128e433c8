// The curve's key area: keys and their joins, the point at the demo time,
// hover picking, appending, dragging and removing keys.
#include "editor/curve_control.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/demo_player.h"
#include "controls/control_drawing.h"
#include "demo/curve.h"
#include "platform/window_message.h"

namespace Mosa {

using Orka::Zef::CRect;

namespace {

constexpr Orka::Platform::Color kKeyColor = 0x000064FF;
constexpr Orka::Platform::Color kJoinColor = 0x64646464;
constexpr Orka::Platform::Color kPickedKeyColor = 0x00FF0000;
// The curve's point at the demo time, and the status line.
constexpr Orka::Platform::Color kNowColor = 0xFFFF8000;
constexpr Orka::Platform::Color kStatusColor = 0xFF404040;
constexpr float kStatusHeight = 0.025f;
constexpr float kStatusMargin = 0.005f;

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
  const double now = GetDemoTime();
  engine->SetClipRect(Orka::App::Bounds(*this));
  engine->DrawText(CRect{left + kStatusMargin, right - kStatusMargin, top + kStatusMargin,
                         top + kStatusMargin + kStatusHeight},
                   StatusText(now), kStatusColor);
  engine->SetClipRect(Orka::App::kWholePicture);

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
  DrawNowMark(now);
  if (HasPickedKey()) {
    const Vector3& key = curve->keys[static_cast<size_t>(pickedKey)];
    engine->DrawScreenRect(KeyBox(key.x, key.y), kPickedKeyColor);
  }
}

void CCurveControl::DrawNowMark(double time) {
  // A hollow square around the point of the path the curve is at, so the
  // key under it stays visible.
  if (curve->keys.empty()) return;
  const Vector3 at = curve->PathPoint(time);
  const float x = left + (right - left) * at.x, y = top + (bottom - top) * at.y;
  const float l = x - kNowHalfWidth, r = x + kNowHalfWidth;
  const float t = y - kNowHalfHeight, b = y + kNowHalfHeight;
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  for (const CRect& side : {CRect{l, r, t, t}, CRect{r, r, t, b}, CRect{r, l, b, b}, CRect{l, l, b, t}})
    engine->DrawLine(side, kNowColor);
}

std::string CCurveControl::StatusText(double time) const {
  if (!curve) return {};
  char text[160];
  if (curve->keys.empty()) {
    std::snprintf(text, sizeof text, "scale %g, %g s to %g s: click to place keys",
                  static_cast<double>(curve->scale), curve->start, curve->end);
  } else {
    const Vector3 value = curve->Evaluate(time);
    std::snprintf(text, sizeof text, "scale %g, %g s to %g s; at %.2f s: x %.3f, y %.3f",
                  static_cast<double>(curve->scale), curve->start, curve->end, time,
                  static_cast<double>(value.x), static_cast<double>(value.y));
  }
  return text;
}

int CCurveControl::KeyAt(float x, float y) const {
  for (size_t k = 0; k < curve->keys.size(); ++k) {
    const Vector3& key = curve->keys[k];
    const float kx = left + (right - left) * key.x;
    const float ky = top + (bottom - top) * key.y;
    if (kx - kPickDistanceX < x && x < kx + kPickDistanceX && ky - kPickDistanceY < y &&
        y < ky + kPickDistanceY)
      return static_cast<int>(k);
  }
  return -1;
}

void CCurveControl::RemovePickedKey() {
  if (!HasPickedKey() || dragging) return;
  curve->keys.erase(curve->keys.begin() + pickedKey);
  pickedKey = -1;
}

void CCurveControl::OnRightButtonDown(float x, float y) {
  if (!curve || dragging) return;
  pickedKey = KeyAt(x, y);
  RemovePickedKey();
}

void CCurveControl::OnKeyDown(int key) {
  if (curve && key == Orka::Platform::VK::kDelete) RemovePickedKey();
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
  pickedKey = KeyAt(x, y);
}

}  // namespace Mosa
