// The rules every device follows for the calls it takes.
//
// A call the rules refuse fails and changes nothing: the state from before
// it stays. GLDevice and RecordingDevice check their calls here, so code
// tested on the recording device is held to exactly what the GL device
// takes, and any further device follows the same rules by asking the same
// questions. Nothing here knows a graphics library.
#pragma once

#include <cstdint>

#include "platform/device.h"

namespace Orka::Platform {

// The render states of a device, with the defaults every new device has
// (Direct3D's): depth test and depth writes on, blending off with factors
// ONE and ZERO, counter-clockwise culling, lighting on, no scissor test, a
// white blend-factor colour.
struct RenderStates {
  uint32_t zEnable = 1;
  uint32_t zWriteEnable = 1;
  uint32_t srcBlend = kBlendOne;
  uint32_t destBlend = kBlendZero;
  uint32_t cullMode = kCullCCW;
  uint32_t alphaBlendEnable = 0;
  uint32_t lighting = 1;
  uint32_t scissorTestEnable = 0;
  Color blendFactor = 0xFFFFFFFF;
  bool operator==(const RenderStates&) const = default;

  // The field of a state; null for a state that is not one of the above.
  uint32_t* Field(RenderState state) { return FieldOf(*this, state); }
  const uint32_t* Field(RenderState state) const { return FieldOf(*this, state); }
  uint32_t Get(RenderState state) const {
    const uint32_t* field = Field(state);
    return field ? *field : 0;
  }

 private:
  template <typename Self>
  static auto FieldOf(Self& self, RenderState state) -> decltype(&self.zEnable) {
    switch (state) {
      case RenderState::kZEnable: return &self.zEnable;
      case RenderState::kZWriteEnable: return &self.zWriteEnable;
      case RenderState::kSrcBlend: return &self.srcBlend;
      case RenderState::kDestBlend: return &self.destBlend;
      case RenderState::kCullMode: return &self.cullMode;
      case RenderState::kAlphaBlendEnable: return &self.alphaBlendEnable;
      case RenderState::kLighting: return &self.lighting;
      case RenderState::kScissorTestEnable: return &self.scissorTestEnable;
      case RenderState::kBlendFactor: return &self.blendFactor;
    }
    return nullptr;
  }
};

class DeviceRules {
 public:
  // Texture stages (SetTexture, SetSamplerState) and vertex streams
  // (SetStreamSource) a device has.
  static constexpr uint32_t kStages = 8;
  static constexpr uint32_t kStreams = 1;
  // Most vertex data one buffer or one draw from memory may hold, and the
  // most primitives one draw may ask for (more would wrap the vertex count).
  static constexpr uint32_t kMaxVertexBytes = 1u << 30;
  static constexpr uint32_t kMaxPrimitives = 1u << 30;

  // Frame
  // Scenes do not nest: BeginScene inside a scene fails, and so does
  // EndScene outside one. Each flips *inScene when it succeeds.
  static Result BeginScene(bool* inScene);
  static Result EndScene(bool* inScene);
  // A viewport lies inside the back buffer of width x height.
  static bool AcceptsViewport(const Viewport& viewport, uint32_t width, uint32_t height);
  // What a clear covers: the viewport inside the back buffer and, while the
  // scissor test is on, only the scissor rectangle of it. May be empty.
  static PixelRect ClearArea(const Viewport& viewport, uint32_t width, uint32_t height,
                             const RenderStates& states, const PixelRect& scissorRect);

  // States and transforms
  // A known render state with a value it takes: the blend values kBlendZero
  // to kBlendInvBlendFactor as factors, kCullNone to kCullCCW as the cull
  // mode, 0 or 1 for the switches, any colour as the blend factor.
  static bool AcceptsRenderState(RenderState state, uint32_t value);
  // A scissor rectangle may be empty (it then clips everything away), not
  // inverted.
  static bool AcceptsScissorRect(const PixelRect& rect);
  // A stage the device has, and a value the state takes (SamplerStates).
  static bool AcceptsSamplerState(uint32_t stage, SamplerState state, uint32_t value);
  static bool AcceptsTransform(TransformKind kind);

  // Resources
  // 32-bit textures with sides of 1 to maxSize texels (the device's limit).
  static bool AcceptsTexture(uint32_t width, uint32_t height, Format format, uint32_t maxSize);
  // The levels a texture gets: a full mip chain when 0 or more than that
  // are asked for.
  static uint32_t TextureLevels(uint32_t width, uint32_t height, uint32_t levels);
  static bool AcceptsVertexBuffer(uint32_t bytes);

  // Drawing
  static bool AcceptsStage(uint32_t stage) { return stage < kStages; }
  static bool AcceptsStream(uint32_t stream) { return stream < kStreams; }
  // Bytes of one vertex of a format; 0 for a format no device draws.
  static uint32_t VertexSize(uint32_t fvf);
  // The stride of a stream's draws: as set, or the vertex size when 0.
  static uint32_t StreamStride(uint32_t stride, uint32_t fvf);
  // The bytes a draw reads from its first vertex on: each vertex a stride
  // after the one before it, the last one only its own size (an array need
  // not hold the padding behind it). False for a draw the rules refuse: an
  // unknown primitive type or vertex format, a stride shorter than the
  // vertex, more than kMaxPrimitives primitives.
  static bool DrawBytes(PrimitiveType type, uint32_t primitiveCount, uint32_t fvf,
                        uint32_t stride, uint64_t* bytes);
  // A draw from a vertex buffer of bufferBytes, with the stream's offset
  // and stride: DrawBytes, and every vertex inside the buffer. *begin
  // receives the byte of the first vertex.
  static bool AcceptsBufferDraw(PrimitiveType type, uint32_t startVertex,
                                uint32_t primitiveCount, uint32_t fvf, uint32_t offset,
                                uint32_t stride, uint64_t bufferBytes, uint64_t* begin,
                                uint64_t* bytes);
  // A draw from memory: vertices given, DrawBytes, at most kMaxVertexBytes.
  static bool AcceptsMemoryDraw(PrimitiveType type, uint32_t primitiveCount,
                                const void* vertices, uint32_t fvf, uint32_t stride,
                                uint64_t* bytes);

  // Effects
  // Begin starts the current technique, again when it is begun already.
  // BeginPass takes one of the begun technique's passes, also while
  // another pass is active (that pass then ends); EndPass ends the active
  // pass of the effect, End a begun technique.
  static bool AcceptsBeginPass(bool begun, uint32_t pass, uint32_t passes) {
    return begun && pass < passes;
  }
  static bool AcceptsEndPass(bool passActive) { return passActive; }
  static bool AcceptsEnd(bool begun) { return begun; }

  // Lines
  // Widths above 0 (not a number is none). Begin and End bracket draws but
  // need not pair: a second Begin starts again, an End without Begin draws
  // nothing.
  static bool AcceptsLineWidth(float width) { return width > 0.0f; }
  // A line draw names its points unless it has none.
  static bool AcceptsLinePoints(const LinePoint* points, uint32_t count) {
    return points || count == 0;
  }
};

}  // namespace Orka::Platform
