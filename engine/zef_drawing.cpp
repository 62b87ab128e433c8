// The engine's drawing state and operations: current texture, transforms
// and shader effect, the effect parameters bound before drawing, 2D
// rectangles, lines and text in picture-normalised coordinates, the clip
// rectangle, and the engine font's life across device resets.
//
// [SECTION] Font: creation at reset, release at loss
// [SECTION] State: texture, effect, transforms
// [SECTION] Effect: BeginEffect and the passes
// [SECTION] 2D: screen placement, rectangles, lines, text, clipping
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/matrix.h"
#include "engine/texture.h"
#include "engine/zef.h"
#include "platform/services.h"

namespace Orka::Zef {
namespace {

using Platform::Color;
using Platform::Matrix;
using Platform::ScreenVertex;
using Platform::Vector4;

// Truncation toward zero that stays defined for values no int holds.
int32_t TruncToInt(float v) {
  // NaN and both infinities give 0, since casting them to an int is undefined behaviour.
  if (!std::isfinite(v)) return 0;
  // Floats near 2^31 lie 128 apart, so int's own maximum, 2147483647, would round up to 2^31 as a
  // float and let an unrepresentable value through to the cast.
  constexpr float kMax = 2147483520.0f;  // largest float below 2^31
  if (v >= kMax) return std::numeric_limits<int32_t>::max();
  if (v <= -kMax) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// base + trunc(v), held within the int range.
int32_t OffsetBy(uint32_t base, float v) {
  // The sum is made in 64 bits because base alone can exceed the int range. For example, base 100
  // and v -30.7 give 70, as the fraction is dropped before adding.
  const int64_t sum = static_cast<int64_t>(base) + TruncToInt(v);
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

// Pixel corners of the rect (l, r, t, b) placed in the viewport rectangle vp
// (in pixels).
struct PixelCorners {
  float x1, x2, y1, y2;
};

PixelCorners Place(const CRect& rect, const CRect& vp) {
  // Coordinates are fractions of vp and are not clamped. In a viewport from 100 to 900, a left of
  // 0.25 lands on 100 + 800 * 0.25 = 300, and values outside 0 to 1 land outside the viewport.
  const float w = vp.right - vp.left, h = vp.bottom - vp.top;
  return {vp.left + w * rect.left, vp.left + w * rect.right, vp.top + h * rect.top,
          vp.top + h * rect.bottom};
}

// Screen vertices sit half a pixel up and left, so that texel centres meet
// pixel centres.
ScreenVertex ScreenPoint(float x, float y, Color color, float u, float v) {
  return ScreenVertex{x - 0.5f, y - 0.5f, 0.5f, 1.0f, color, u, v};
}

constexpr uint32_t kScreenStride = sizeof(ScreenVertex);

// The effect parameters the engine binds, made once: most are too long
// for a string kept in place, and every mesh draw names them.
struct EffectNames {
  const std::string texture{"txScene"};
  const std::string worldViewProj{"matWorldViewProj"};
  const std::string world{"matWorld"};
  const std::string invTransposeWorld{"matInvTransposeWorld"};
  const std::string lightDir{"vecLightDir"};
  const std::string eye{"vecEye"};
  const std::string diffuseColor{"vecDiffuseColor"};
  const std::string specularColor{"vecSpecularColor"};
};

const EffectNames& Names() {
  static const EffectNames* names = new EffectNames;
  return *names;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Font: creation at reset, release at loss
//-----------------------------------------------------------------------------

int32_t CZef::ComputeFontHeight(int32_t dpiY, uint32_t pictureWidth) {
  // -1/9216 in single precision: 96 dpi at 1024 pixels gives -10.
  const float height =
      static_cast<float>(dpiY) * static_cast<float>(pictureWidth) * -0.000108506945f;
  // The product is truncated, not rounded: 96 * 1024 / 9216 is 10.67, hence -10. A very narrow
  // picture can reach 0, as 64 pixels at 96 dpi do (0.67).
  return TruncToInt(height);
}

// The old font goes before the device check, so without a device font_ ends up null rather than
// stale. The new height comes from pictureViewport_, which must therefore already hold the new
// picture size.
void CZef::ResetDrawing() {
  font_.reset();
  Platform::Device* device = GetDevice();
  if (!device) return;
  Platform::FontDesc desc;
  desc.face = "Arial";
  desc.height = ComputeFontHeight(Platform::GetScreenInfo().DpiY(), pictureViewport_.width);
  desc.width = 0;
  desc.weight = 400;
  desc.mipLevels = 1;
  desc.italic = false;
  // Null when no font could be made; text then draws nothing.
  font_ = device->CreateFont(desc);
}

// From here until ResetDrawing makes a new font, DrawText returns at once.
void CZef::LoseDrawing() { font_.reset(); }

//-----------------------------------------------------------------------------
// [SECTION] State: texture, effect, transforms
//-----------------------------------------------------------------------------

void CZef::SetTexture(CTexture* texture) {
  currentTexture_ = texture ? texture : &placeholder_;
  currentTexture_->OnBind();
  Platform::Texture* deviceTexture = currentTexture_->GetDeviceTexture();
  if (currentEffect_) {
    currentEffect_->SetTexture(Names().texture, deviceTexture);
  } else if (Platform::Device* device = GetDevice()) {
    device->SetTexture(0, deviceTexture);
  }
}

// Null selects the fixed pipeline in BeginEffect. Clearing effectBegun_ keeps passes off the new
// effect until its own BeginEffect succeeds. End acts on the current effect, so a running one has
// to be ended before switching.
void CZef::SetCurrentEffect(Platform::Effect* effect, const std::string& technique) {
  currentEffect_ = effect;
  technique_ = technique;
  effectBegun_ = false;
}

// The view, like the projection and world, is only stored here. It reaches the device or the
// effect at the next BeginEffect or ApplyFixedTransforms, so a change made between BeginEffect and
// End does not alter what was already bound.
void CZef::SetView(const Matrix& view, const Math::TVector3<float>& eye,
                   const Math::TVector3<float>& direction) {
  view_ = view;
  eye_ = Vector4{eye.x, eye.y, eye.z, 0.0f};
  direction_ = Vector4{direction.x, direction.y, direction.z, 0.0f};
}

void CZef::SetProjection(const Matrix& projection) { projection_ = projection; }

void CZef::SetWorld(const Matrix& world) { world_ = world; }

// Replaces the whole world matrix; an earlier rotation or scale is not kept.
void CZef::SetWorldTranslation(float x, float y, float z) {
  world_ = Math::MatrixTranslation(x, y, z);
}

void CZef::ApplyFixedTransforms() {
  Platform::Device* device = GetDevice();
  if (!device) return;
  device->SetTransform(Platform::TransformKind::kWorld, world_);
  device->SetTransform(Platform::TransformKind::kView, view_);
  device->SetTransform(Platform::TransformKind::kProjection, projection_);
}

//-----------------------------------------------------------------------------
// [SECTION] Effect: BeginEffect and the passes
//-----------------------------------------------------------------------------

uint32_t CZef::BeginEffect() {
  if (!currentEffect_) {
    if (Platform::Device* device = GetDevice())
      device->SetRenderState(Platform::RenderState::kLighting, 0);
    ApplyFixedTransforms();
    return 1;
  }
  Platform::Effect& effect = *currentEffect_;
  effect.SetTechnique(technique_);

  const Matrix worldViewProj =
      Math::MatrixMultiply(Math::MatrixMultiply(world_, view_), projection_);
  // A world that flattens space has no inverse; its normals then keep the
  // identity rather than garbage.
  Matrix inverseWorld = Matrix::Identity();
  Math::MatrixInverse(world_, &inverseWorld);

  const EffectNames& names = Names();
  effect.SetMatrix(names.worldViewProj, worldViewProj);
  effect.SetMatrix(names.world, world_);
  effect.SetMatrix(names.invTransposeWorld, Math::MatrixTranspose(inverseWorld));
  // The light shines along the viewing direction.
  effect.SetVector(names.lightDir,
                   Vector4{-direction_.x, -direction_.y, -direction_.z, -direction_.w});
  effect.SetVector(names.eye, eye_);
  effect.SetVector(names.diffuseColor, Vector4{1.0f, 0.0f, 0.0f, 1.0f});
  effect.SetVector(names.specularColor, Vector4{1.0f, 1.0f, 1.0f, 1.0f});

  uint32_t passes = 0;
  effectBegun_ = Platform::Succeeded(effect.Begin(&passes));
  return effectBegun_ ? passes : 0;
}

void CZef::BeginPass(uint32_t pass) {
  if (currentEffect_ && effectBegun_) currentEffect_->BeginPass(pass);
}

void CZef::EndPass() {
  if (currentEffect_ && effectBegun_) currentEffect_->EndPass();
}

void CZef::End() {
  if (currentEffect_ && effectBegun_) currentEffect_->End();
  // Clearing the flag makes a second End without a new BeginEffect do nothing.
  effectBegun_ = false;
}

//-----------------------------------------------------------------------------
// [SECTION] 2D: screen placement, rectangles, lines, text, clipping
//-----------------------------------------------------------------------------

CRect CZef::GetViewportRect() const {
  Platform::Device* device = GetDevice();
  if (!device) return CRect{};
  const Platform::Viewport vp = device->GetViewport();
  // CRect takes left, right, top, bottom, so x 100 with width 800 gives 100 and 900 as the first
  // two values.
  return CRect{static_cast<float>(vp.x), static_cast<float>(vp.x + vp.width),
               static_cast<float>(vp.y), static_cast<float>(vp.y + vp.height)};
}

void CZef::DrawScreenRect(const CRect& rect, Color color) {
  Platform::Device* device = GetDevice();
  if (!device) return;
  // Placement follows the viewport set on the device at this moment, whereas SetClipRect measures
  // from pictureViewport_.
  const PixelCorners p = Place(rect, GetViewportRect());
  const CTexture& frame = FrameTexture();
  // The texture's used part starts at u 0 but at its own v origin, so v1 is origin plus extent,
  // not the extent alone.
  const float u = frame.GetUExtent(), v0 = frame.GetVOrigin(),
              v1 = frame.GetVOrigin() + frame.GetVExtent();
  // The corners run round the rectangle from the top left. The fan needs that order: its triangles
  // are corners 0, 1, 2 and 0, 2, 3.
  const ScreenVertex quad[4] = {
      ScreenPoint(p.x1, p.y1, color, 0.0f, v0),
      ScreenPoint(p.x2, p.y1, color, u, v0),
      ScreenPoint(p.x2, p.y2, color, u, v1),
      ScreenPoint(p.x1, p.y2, color, 0.0f, v1),
  };
  device->SetFvf(Platform::kFvfScreenVertex);
  device->DrawPrimitiveUP(Platform::PrimitiveType::kTriangleFan, 2, quad, kScreenStride);
}

void CZef::DrawLine(const CRect& rect, Color color) {
  Platform::Device* device = GetDevice();
  if (!device) return;
  // The rect serves as two end points, from left, top to right, bottom; equal top and bottom give
  // a horizontal line.
  const PixelCorners p = Place(rect, GetViewportRect());
  const CTexture& frame = FrameTexture();
  const ScreenVertex line[2] = {
      ScreenPoint(p.x1, p.y1, color, 0.0f, frame.GetVOrigin()),
      ScreenPoint(p.x2, p.y2, color, frame.GetUExtent(), frame.GetVOrigin()),
  };
  device->SetFvf(Platform::kFvfScreenVertex);
  device->DrawPrimitiveUP(Platform::PrimitiveType::kLineList, 1, line, kScreenStride);
}

void CZef::DrawLines(std::span<const CRect> lines, Color color) {
  Platform::Device* device = GetDevice();
  if (!device || lines.empty()) return;
  // Read once, so the whole batch is placed in the same viewport.
  const CRect vp = GetViewportRect();
  const CTexture& frame = FrameTexture();
  std::vector<ScreenVertex> vertices;
  // Two vertices per line: three lines make six vertices but a primitive count of three.
  vertices.reserve(lines.size() * 2);
  for (const CRect& line : lines) {
    const PixelCorners p = Place(line, vp);
    vertices.push_back(ScreenPoint(p.x1, p.y1, color, 0.0f, frame.GetVOrigin()));
    vertices.push_back(ScreenPoint(p.x2, p.y2, color, frame.GetUExtent(), frame.GetVOrigin()));
  }
  device->SetFvf(Platform::kFvfScreenVertex);
  device->DrawPrimitiveUP(Platform::PrimitiveType::kLineList, static_cast<uint32_t>(lines.size()),
                          vertices.data(), kScreenStride);
}

void CZef::DrawScreenRects(std::span<const CRect> rects, std::span<const Color> colors) {
  Platform::Device* device = GetDevice();
  const size_t count = std::min(rects.size(), colors.size());
  if (!device || count == 0) return;
  const CRect vp = GetViewportRect();
  const CTexture& frame = FrameTexture();
  const float u = frame.GetUExtent(), v0 = frame.GetVOrigin(),
              v1 = frame.GetVOrigin() + frame.GetVExtent();
  // Two triangles a rectangle, (x1 y1, x2 y1, x2 y2) and (x1 y1, x2 y2, x1 y2),
  // the halves of DrawScreenRect's fan.
  std::vector<ScreenVertex>& vertices = rectVertices_;
  vertices.clear();
  vertices.reserve(count * 6);
  for (size_t k = 0; k < count; ++k) {
    const PixelCorners p = Place(rects[k], vp);
    const Color color = colors[k];
    const ScreenVertex a = ScreenPoint(p.x1, p.y1, color, 0.0f, v0);
    const ScreenVertex c = ScreenPoint(p.x2, p.y2, color, u, v1);
    vertices.push_back(a);
    vertices.push_back(ScreenPoint(p.x2, p.y1, color, u, v0));
    vertices.push_back(c);
    vertices.push_back(a);
    vertices.push_back(c);
    vertices.push_back(ScreenPoint(p.x1, p.y2, color, 0.0f, v1));
  }
  device->SetFvf(Platform::kFvfScreenVertex);
  device->DrawPrimitiveUP(Platform::PrimitiveType::kTriangleList,
                          static_cast<uint32_t>(count * 2), vertices.data(), kScreenStride);
}

bool CZef::LeavesNoColumnBetween(const CRect& vp, float right, float nextLeft) {
  const float w = vp.right - vp.left;
  // On screen (the device undoes the half pixel ScreenPoint takes off) a
  // rectangle from x1 to x2 fills the columns whose centres k + 0.5 lie in
  // [x1, x2). The first centre at or after the gap's start decides. The
  // device rounds edges to a fraction of a pixel on its own, so a gap that
  // comes within that of a centre counts as showing it.
  constexpr float kEdgeSlack = 1.0f / 32.0f;
  const float from = vp.left + w * right - kEdgeSlack, to = vp.left + w * nextLeft + kEdgeSlack;
  return std::ceil(from - 0.5f) + 0.5f >= to;
}

void CZef::DrawText(const CRect& rect, const std::string& text, Color color) {
  if (!font_) return;
  const PixelCorners p = Place(rect, GetViewportRect());
  const Platform::PixelRect pixels{TruncToInt(p.x1), TruncToInt(p.y1), TruncToInt(p.x2),
                                   TruncToInt(p.y2)};
  // Text is centred both ways and, being unclipped, spills over the rectangle when too long.
  font_->DrawText(text, pixels,
                  Platform::kTextCenter | Platform::kTextVCenter | Platform::kTextNoClip, color);
}

float CZef::MeasureText(const std::string& text) const {
  if (!font_ || text.empty()) return 0.0f;
  const CRect vp = GetViewportRect();
  const float width = vp.right - vp.left;
  if (width <= 0.0f) return 0.0f;
  return static_cast<float>(font_->MeasureText(text)) / width;
}

void CZef::SetClipRect(const CRect& rect) {
  Platform::Device* device = GetDevice();
  if (!device) return;
  const Platform::Viewport& vp = pictureViewport_;
  const float w = static_cast<float>(vp.width), h = static_cast<float>(vp.height);
  Platform::PixelRect scissor{OffsetBy(vp.x, w * rect.left), OffsetBy(vp.y, h * rect.top),
                              OffsetBy(vp.x, w * rect.right), OffsetBy(vp.y, h * rect.bottom)};
  // A rectangle turned inside out (a control narrower or shorter than its
  // margins) holds no pixel: it clips everything away. The device refuses an
  // inverted scissor rectangle, which would leave the previous clip in force.
  scissor.right = std::max(scissor.right, scissor.left);
  scissor.bottom = std::max(scissor.bottom, scissor.top);
  device->SetScissorRect(scissor);
  device->SetRenderState(Platform::RenderState::kScissorTestEnable, 1);
}

}  // namespace Orka::Zef
