// What the controls share when they draw: their colours, the insets of the
// frame and the inner area, and the render state a control tree is drawn
// in.
//
// The colours are ARGB words whose alpha is 0 or 1 for the frames, faces and
// thumbs: they are meant to be seen as their red, green and blue say, so a
// tree is drawn with alpha blending off (DrawControls). Text draws with the
// font's own coverage blending and needs an opaque colour.
#pragma once

#include <iterator>
#include <span>
#include <string>

#include "engine/zef.h"
#include "platform/device.h"

namespace Orka::App {

class CControl;

inline constexpr Platform::Color kFrameColor = 0x01000000;
inline constexpr Platform::Color kFocusFrameColor = 0x01FFFF00;
inline constexpr Platform::Color kInnerColor = 0x00FFFFFF;
inline constexpr Platform::Color kButtonFrameColor = 0x00000000;
inline constexpr Platform::Color kButtonFaceColor = 0x00646464;
inline constexpr Platform::Color kTextColor = 0xFF000000;
inline constexpr Platform::Color kSelectedRowColor = 0xFF6464FF;

// The frame is one pixel wide at 1024 x 768: 0.001 across, 0.001 * 4/3 down.
inline constexpr float kFrameInsetX = 0.001f;
inline constexpr float kFrameInsetY = 0.0013333f;
inline constexpr float kInnerInsetX = 0.005f;
inline constexpr float kInnerInsetY = 0.006666667f;

// The whole picture, to end clipped drawing with.
inline constexpr Zef::CRect kWholePicture{0.0f, 1.0f, 0.0f, 1.0f};

// rect made smaller by dx on the left and right and dy at the top and
// bottom.
inline Zef::CRect Inset(const Zef::CRect& rect, float dx, float dy) {
  return Zef::CRect{rect.left + dx, rect.right - dx, rect.top + dy, rect.bottom - dy};
}

Zef::CRect Bounds(const CControl& control);
inline Zef::CRect FrameRect(const CControl& control) {
  return Inset(Bounds(control), kFrameInsetX, kFrameInsetY);
}
inline Zef::CRect InnerRect(const CControl& control) {
  return Inset(Bounds(control), kInnerInsetX, kInnerInsetY);
}

// Sets, while it lives, the state a control tree draws in, whatever the
// effects left: no shader effect, alpha blending, depth test, depth writes,
// culling and lighting off, the picture area as the viewport and as the
// clip rectangle. At its end the effect, the current texture, the viewport
// and the render states come back as they were (scissor testing too, its
// rectangle left on the whole picture), so the demo's next frame starts as
// it would without the controls.
class CControlDrawingScope {
 public:
  CControlDrawingScope();
  ~CControlDrawingScope();
  CControlDrawingScope(const CControlDrawingScope&) = delete;
  CControlDrawingScope& operator=(const CControlDrawingScope&) = delete;

 private:
  struct SavedState {
    Platform::RenderState state;
    uint32_t value;
  };
  static constexpr Platform::RenderState kStates[] = {
      Platform::RenderState::kAlphaBlendEnable, Platform::RenderState::kSrcBlend,
      Platform::RenderState::kDestBlend,        Platform::RenderState::kZEnable,
      Platform::RenderState::kZWriteEnable,     Platform::RenderState::kCullMode,
      Platform::RenderState::kLighting,         Platform::RenderState::kScissorTestEnable};

  Zef::CZef* engine_;
  Platform::Device* device_ = nullptr;
  Platform::Effect* effect_ = nullptr;
  std::string technique_;
  Zef::CTexture* texture_ = nullptr;
  Platform::Viewport viewport_;
  SavedState saved_[std::size(kStates)];
};

// Draws the visible roots in order, each with its children, in the drawing
// scope. A root released by an earlier root's drawing is skipped.
void DrawControls(std::span<CControl* const> roots);

}  // namespace Orka::App
