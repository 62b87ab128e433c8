// What the effects share when they draw through the engine: the engine's
// device, a texture object bound by name, and screen rectangles drawn over
// the picture with depth testing off.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/zef.h"
#include "platform/device.h"

namespace Mosa {

// The engine's device; null without an engine or before its first reset.
Orka::Platform::Device* EngineDevice();

// Finds the texture object named name (the default texture object when
// there is none), evaluates it and makes the result the engine's current
// texture (null binds the engine's placeholder). Nothing happens without
// an engine.
void BindTexture(const std::string& name);

// Vertex colour of overlay rectangles: white, so the texture shows as it is.
constexpr Orka::Platform::Color kOverlayColor = 0x00FFFFFF;

// Turns depth testing and depth writes off, draws each rectangle (left,
// right, top, bottom as fractions of the viewport) in kOverlayColor with
// the current texture and blending, and turns depth testing and writes on
// again for what is drawn next. Nothing happens without an engine device.
void DrawOverlay(std::initializer_list<Orka::Zef::CRect> rects);

}  // namespace Mosa
