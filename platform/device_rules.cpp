// The rules every device follows for the calls it takes.
#include "platform/device_rules.h"

#include <algorithm>

namespace Orka::Platform {

Result DeviceRules::BeginScene(bool* inScene) {
  if (*inScene) return kFail;
  *inScene = true;
  return kOk;
}

Result DeviceRules::EndScene(bool* inScene) {
  if (!*inScene) return kFail;
  *inScene = false;
  return kOk;
}

bool DeviceRules::AcceptsViewport(const Viewport& viewport, uint32_t width, uint32_t height) {
  return uint64_t{viewport.x} + viewport.width <= width &&
         uint64_t{viewport.y} + viewport.height <= height;
}

PixelRect DeviceRules::ClearArea(const Viewport& viewport, uint32_t width, uint32_t height,
                                 const RenderStates& states, const PixelRect& scissorRect) {
  // In 64 bits: a viewport's right edge may lie past what 32 bits hold.
  int64_t left = viewport.x, top = viewport.y;
  int64_t right = left + viewport.width, bottom = top + viewport.height;
  if (states.scissorTestEnable) {
    left = std::max<int64_t>(left, scissorRect.left);
    top = std::max<int64_t>(top, scissorRect.top);
    right = std::min<int64_t>(right, scissorRect.right);
    bottom = std::min<int64_t>(bottom, scissorRect.bottom);
  }
  left = std::clamp<int64_t>(left, 0, width);
  top = std::clamp<int64_t>(top, 0, height);
  right = std::clamp<int64_t>(right, left, width);
  bottom = std::clamp<int64_t>(bottom, top, height);
  return PixelRect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
}

bool DeviceRules::AcceptsRenderState(RenderState state, uint32_t value) {
  switch (state) {
    case RenderState::kZEnable:
    case RenderState::kZWriteEnable:
    case RenderState::kAlphaBlendEnable:
    case RenderState::kLighting:
    case RenderState::kScissorTestEnable: return value <= 1;
    case RenderState::kSrcBlend:
    case RenderState::kDestBlend: return value >= kBlendZero && value <= kBlendInvBlendFactor;
    case RenderState::kCullMode: return value >= kCullNone && value <= kCullCCW;
    case RenderState::kBlendFactor: return true;
  }
  return false;
}

bool DeviceRules::AcceptsScissorRect(const PixelRect& rect) {
  return rect.right >= rect.left && rect.bottom >= rect.top;
}

bool DeviceRules::AcceptsSamplerState(uint32_t stage, SamplerState state, uint32_t value) {
  return AcceptsStage(stage) && SamplerStates::Accepts(state, value);
}

bool DeviceRules::AcceptsTransform(TransformKind kind) {
  switch (kind) {
    case TransformKind::kWorld:
    case TransformKind::kView:
    case TransformKind::kProjection: return true;
  }
  return false;
}

bool DeviceRules::AcceptsTexture(uint32_t width, uint32_t height, Format format,
                                 uint32_t maxSize) {
  if (format != Format::kA8R8G8B8 && format != Format::kX8R8G8B8) return false;
  return width > 0 && height > 0 && width <= maxSize && height <= maxSize;
}

uint32_t DeviceRules::TextureLevels(uint32_t width, uint32_t height, uint32_t levels) {
  uint32_t full = 1;
  for (uint32_t size = std::max(width, height); size > 1; size >>= 1) ++full;
  return levels == 0 || levels > full ? full : levels;
}

bool DeviceRules::AcceptsVertexBuffer(uint32_t bytes) {
  return bytes > 0 && bytes <= kMaxVertexBytes;
}

uint32_t DeviceRules::VertexSize(uint32_t fvf) {
  switch (fvf) {
    case kFvfSceneVertex: return sizeof(SceneVertex);
    case kFvfScreenVertex: return sizeof(ScreenVertex);
  }
  return 0;
}

uint32_t DeviceRules::StreamStride(uint32_t stride, uint32_t fvf) {
  return stride ? stride : VertexSize(fvf);
}

bool DeviceRules::DrawBytes(PrimitiveType type, uint32_t primitiveCount, uint32_t fvf,
                            uint32_t stride, uint64_t* bytes) {
  switch (type) {
    case PrimitiveType::kLineList:
    case PrimitiveType::kTriangleList:
    case PrimitiveType::kTriangleFan: break;
    default: return false;
  }
  const uint32_t size = VertexSize(fvf);
  if (!size || stride < size || primitiveCount > kMaxPrimitives) return false;
  const uint32_t count = VertexCount(type, primitiveCount);
  *bytes = count ? uint64_t{count - 1} * stride + size : 0;
  return true;
}

bool DeviceRules::AcceptsBufferDraw(PrimitiveType type, uint32_t startVertex,
                                    uint32_t primitiveCount, uint32_t fvf, uint32_t offset,
                                    uint32_t stride, uint64_t bufferBytes, uint64_t* begin,
                                    uint64_t* bytes) {
  if (!DrawBytes(type, primitiveCount, fvf, stride, bytes)) return false;
  *begin = uint64_t{offset} + uint64_t{startVertex} * stride;
  // Never read past the buffer, whatever the counts say.
  return *bytes == 0 || *begin + *bytes <= bufferBytes;
}

bool DeviceRules::AcceptsMemoryDraw(PrimitiveType type, uint32_t primitiveCount,
                                    const void* vertices, uint32_t fvf, uint32_t stride,
                                    uint64_t* bytes) {
  return vertices && DrawBytes(type, primitiveCount, fvf, stride, bytes) &&
         *bytes <= kMaxVertexBytes;
}

}  // namespace Orka::Platform
