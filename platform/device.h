// The graphics device the engine draws with.
//
// The engine, the effects and the controls are written against a
// Direct3D-9-shaped device: immediate render states, fixed-pipeline
// transforms, flexible vertex formats, lockable textures and vertex buffers,
// shader effects with techniques and passes, fonts and lines. This header
// declares that shape once. GLDevice implements it on OpenGL 3.3 core;
// RecordingDevice keeps the same state in memory and records every call for
// tests. Both take and refuse calls by the same rules (device_rules.h).
// Nothing above platform/ knows which one it talks to.
//
// Numbers that leak into the rest of the program (clear flags, blend
// factors, formats, vertex format codes) keep the values the content was
// authored with, so documents and tests can name them directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/regular_file.h"

namespace Orka::Platform {

// A device call's result: 0 is success, anything negative a failure.
using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kFail = -1;
inline bool Succeeded(Result r) { return r >= 0; }

// Colours are 32-bit ARGB words.
using Color = uint32_t;

// 4x4 float matrix, row-major, row vectors (v' = v * M), as the content uses.
struct Matrix {
  float m[4][4];
  static Matrix Identity() {
    return Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  }
  bool operator==(const Matrix&) const = default;
};

struct Vector4 {
  float x, y, z, w;
  bool operator==(const Vector4&) const = default;
};

// Clear flags.
enum ClearFlag : uint32_t {
  kClearTarget = 0x1,
  kClearZBuffer = 0x2,
  kClearStencil = 0x4,
};

struct Viewport {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
  bool operator==(const Viewport&) const = default;
};

// Integer pixel rectangle; right and bottom are exclusive.
struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelRect&) const = default;
};

enum class Format : uint32_t {
  kUnknown = 0,
  kA8R8G8B8 = 21,
  kX8R8G8B8 = 22,
};

struct SurfaceDesc {
  Format format = Format::kUnknown;
  uint32_t width = 0, height = 0;
  bool operator==(const SurfaceDesc&) const = default;
};

// Where a resource lives. Default-pool resources must be released when the
// device is lost; managed ones survive a reset.
enum class Pool : uint32_t { kDefault = 0, kManaged = 1 };

enum class RenderState : uint32_t {
  kZEnable = 7,
  kZWriteEnable = 14,
  kSrcBlend = 19,
  kDestBlend = 20,
  kCullMode = 22,
  kAlphaBlendEnable = 27,
  kLighting = 137,
  kScissorTestEnable = 174,
  kBlendFactor = 193,  // ARGB colour used by the kBlendFactor blend
};

// Values of kSrcBlend and kDestBlend.
enum Blend : uint32_t {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSrcColor = 3,
  kBlendInvSrcColor = 4,
  kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6,
  kBlendDestAlpha = 7,
  kBlendInvDestAlpha = 8,
  kBlendDestColor = 9,
  kBlendInvDestColor = 10,
  kBlendSrcAlphaSat = 11,
  kBlendBothSrcAlpha = 12,  // source SRCALPHA and destination INVSRCALPHA
  kBlendBothInvSrcAlpha = 13,
  kBlendBlendFactor = 14,
  kBlendInvBlendFactor = 15,
};

// Values of kCullMode.
enum Cull : uint32_t { kCullNone = 1, kCullCW = 2, kCullCCW = 3 };

// Sampler states of a texture stage.
enum class SamplerState : uint32_t {
  kAddressU = 1,
  kAddressV = 2,
  kBorderColor = 4,  // ARGB colour around the texture with kAddressBorder
  kMagFilter = 5,
  kMinFilter = 6,
  kMipFilter = 7,
};

// Values of kAddressU and kAddressV.
enum TextureAddress : uint32_t {
  kAddressWrap = 1,
  kAddressMirror = 2,
  kAddressClamp = 3,
  kAddressBorder = 4,
};

// Values of kMagFilter, kMinFilter and kMipFilter; kFilterNone only as a
// mip filter (the top level alone is sampled).
enum TextureFilter : uint32_t { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2 };

// The sampler states of one stage. Every stage of a new device has these
// defaults: point minification and magnification, no mip filter, wrap
// addressing, a transparent black border.
struct SamplerStates {
  uint32_t addressU = kAddressWrap;
  uint32_t addressV = kAddressWrap;
  Color borderColor = 0;
  uint32_t magFilter = kFilterPoint;
  uint32_t minFilter = kFilterPoint;
  uint32_t mipFilter = kFilterNone;
  bool operator==(const SamplerStates&) const = default;

  // The field of a state; null for a state that is not one of the above.
  uint32_t* Field(SamplerState state) { return FieldOf(*this, state); }
  const uint32_t* Field(SamplerState state) const { return FieldOf(*this, state); }
  uint32_t Get(SamplerState state) const {
    const uint32_t* field = Field(state);
    return field ? *field : 0;
  }
  // Whether a state takes the value (any colour is a border colour).
  static bool Accepts(SamplerState state, uint32_t value) {
    switch (state) {
      case SamplerState::kAddressU:
      case SamplerState::kAddressV: return value >= kAddressWrap && value <= kAddressBorder;
      case SamplerState::kBorderColor: return true;
      case SamplerState::kMagFilter:
      case SamplerState::kMinFilter: return value == kFilterPoint || value == kFilterLinear;
      case SamplerState::kMipFilter: return value <= kFilterLinear;
    }
    return false;
  }

 private:
  template <typename Self>
  static auto FieldOf(Self& self, SamplerState state) -> decltype(&self.addressU) {
    switch (state) {
      case SamplerState::kAddressU: return &self.addressU;
      case SamplerState::kAddressV: return &self.addressV;
      case SamplerState::kBorderColor: return &self.borderColor;
      case SamplerState::kMagFilter: return &self.magFilter;
      case SamplerState::kMinFilter: return &self.minFilter;
      case SamplerState::kMipFilter: return &self.mipFilter;
    }
    return nullptr;
  }
};

enum class TransformKind : uint32_t { kView = 2, kProjection = 3, kWorld = 256 };

// Flexible vertex formats in use.
constexpr uint32_t kFvfSceneVertex = 0x112;   // xyz, normal, uv: 32 bytes
constexpr uint32_t kFvfScreenVertex = 0x144;  // xyzrhw, diffuse, uv: 28 bytes

struct SceneVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(SceneVertex) == 32);

struct ScreenVertex {
  float x, y, z, rhw;  // pixels (already shifted by the caller), depth, 1/w
  Color diffuse;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

enum class PrimitiveType : uint32_t {
  kLineList = 2,
  kTriangleList = 4,
  kTriangleFan = 6,
};

// One locked texture level: rows of 32-bit ARGB texels.
struct LockedRect {
  int32_t pitch = 0;  // bytes per row
  void* bits = nullptr;
};

class Texture {
 public:
  virtual ~Texture() = default;
  virtual SurfaceDesc GetLevelDesc(uint32_t level) const = 0;
  virtual uint32_t GetLevelCount() const = 0;
  // Locks a whole level. A read-only lock does not upload anything on unlock.
  virtual Result LockRect(uint32_t level, LockedRect* out, bool readOnly = false) = 0;
  virtual Result UnlockRect(uint32_t level) = 0;
};

class VertexBuffer {
 public:
  virtual ~VertexBuffer() = default;
  virtual uint32_t GetSize() const = 0;  // bytes
  virtual uint32_t GetFvf() const = 0;
  // Locks the whole buffer. A read-only lock does not upload on unlock.
  virtual Result Lock(void** data, bool readOnly = false) = 0;
  virtual Result Unlock() = 0;
};

// A compiled shader effect: named techniques of one or more passes, and
// parameters set by name. Unknown parameter names are ignored, as a shader
// that does not use a parameter simply does not declare it.
class Effect {
 public:
  virtual ~Effect() = default;
  virtual Result SetTechnique(const std::string& name) = 0;
  // Starts the current technique; *passes receives its pass count.
  virtual Result Begin(uint32_t* passes) = 0;
  virtual Result BeginPass(uint32_t pass) = 0;
  virtual Result EndPass() = 0;
  virtual Result End() = 0;
  virtual Result SetMatrix(const std::string& name, const Matrix& value) = 0;
  virtual Result SetVector(const std::string& name, const Vector4& value) = 0;
  virtual Result SetTexture(const std::string& name, Texture* texture) = 0;
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
};

struct FontDesc {
  std::string face = "Arial";
  int32_t height = 0;  // negative: character height in pixels
  uint32_t width = 0;
  uint32_t weight = 400;
  uint32_t mipLevels = 1;
  bool italic = false;
};

// Text format flags.
enum TextFlag : uint32_t {
  kTextCenter = 0x1,   // horizontally centred in the rectangle
  kTextVCenter = 0x4,  // vertically centred
  kTextNoClip = 0x100, // may draw outside the rectangle
};

class Font {
 public:
  virtual ~Font() = default;
  // Draws UTF-8 text in the rectangle. Returns the text height in pixels,
  // 0 when nothing was drawn.
  virtual int32_t DrawText(const std::string& text, const PixelRect& rect,
                           uint32_t flags, Color color) = 0;
  // Width in pixels that DrawText gives the text: its widest line.
  virtual int32_t MeasureText(const std::string& text) = 0;
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
};

struct LinePoint {
  float x, y;  // pixels
};

// Screen-space polylines in pixels.
class Line {
 public:
  virtual ~Line() = default;
  virtual Result SetWidth(float width) = 0;
  virtual Result Begin() = 0;
  virtual Result Draw(const LinePoint* points, uint32_t count, Color color) = 0;
  virtual Result End() = 0;
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
};

// GPU time stamps, for profiling. A stamp goes into the command stream
// and takes the GPU's clock when the GPU has carried out every command
// issued before it; the difference of two stamps is the GPU time of the
// commands between them. Times come back some frames later: Collect never
// waits for the GPU unless asked to, so timing does not stall the pipeline.
struct GpuStamp {
  uint64_t id = 0;           // as Place returned it
  uint64_t nanoseconds = 0;  // on the GPU's clock
};

class GpuTimestamps {
 public:
  virtual ~GpuTimestamps() = default;
  // Places a stamp after the commands issued so far and returns its id:
  // 1, 2, 3, ... in placement order. 0 when no stamp could be placed (too
  // many still waiting for the GPU); that stamp never comes back.
  virtual uint64_t Place() = 0;
  // Appends the stamps whose times have come back to *arrived, oldest
  // first, stopping at the first one still pending: without waitForAll it
  // returns at once, with it only once every placed stamp is back.
  virtual void Collect(std::vector<GpuStamp>* arrived, bool waitForAll) = 0;
};

// Effect files are text: a few hundred techniques fit in well under a
// megabyte, so 16 MiB leaves room for any real one and stops a hostile
// name (a device, a huge file) from filling memory.
inline constexpr FileKind kEffectFile{"effect file", uint64_t{16} << 20};

class Device {
 public:
  virtual ~Device() = default;

  // Frame
  virtual Result Clear(uint32_t flags, Color color, float z, uint32_t stencil) = 0;
  virtual Result BeginScene() = 0;
  virtual Result EndScene() = 0;
  virtual Result SetViewport(const Viewport& viewport) = 0;
  virtual Viewport GetViewport() const = 0;
  virtual SurfaceDesc GetBackBufferDesc() const = 0;
  // Copies the back buffer as ARGB texels, top row first.
  virtual Result ReadBackBuffer(std::vector<uint32_t>* argb) = 0;
  virtual void ShowCursor(bool show) = 0;

  // States and transforms
  virtual Result SetRenderState(RenderState state, uint32_t value) = 0;
  virtual uint32_t GetRenderState(RenderState state) const = 0;
  virtual Result SetScissorRect(const PixelRect& rect) = 0;
  virtual PixelRect GetScissorRect() const = 0;
  // How texture stage `stage` samples (see SamplerStates). Fails for a
  // stage the device lacks or a value the state does not take.
  virtual Result SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) = 0;
  virtual uint32_t GetSamplerState(uint32_t stage, SamplerState state) const = 0;
  virtual Result SetTransform(TransformKind kind, const Matrix& matrix) = 0;
  virtual Matrix GetTransform(TransformKind kind) const = 0;

  // Resources
  // levels 0 means a full mip chain.
  virtual std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height,
                                                 uint32_t levels, Format format,
                                                 Pool pool) = 0;
  // Decodes an image file (JPEG, PNG, BMP, TGA, ...) into a texture with a
  // full mip chain. Null when the file is missing or cannot be decoded.
  virtual std::unique_ptr<Texture> CreateTextureFromFile(const std::string& path,
                                                         Pool pool) = 0;
  virtual std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t bytes, uint32_t fvf,
                                                           Pool pool) = 0;
  // Compiles an effect file (kEffectFile: a regular file of at most 16 MiB).
  // On failure returns null and, when errors is not null, stores the
  // compiler's log there. A device may compile a file once for all the
  // effects made from it; a file whose unchanged text failed before then
  // fails again with an empty log, given the first time.
  virtual std::unique_ptr<Effect> CreateEffectFromFile(const std::string& path,
                                                       std::string* errors) = 0;
  virtual std::unique_ptr<Font> CreateFont(const FontDesc& desc) = 0;
  virtual std::unique_ptr<Line> CreateLine() = 0;

  // Drawing
  virtual Result SetTexture(uint32_t stage, Texture* texture) = 0;
  virtual Result SetFvf(uint32_t fvf) = 0;
  virtual Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                                 uint32_t stride) = 0;
  virtual Result DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                               uint32_t primitiveCount) = 0;
  virtual Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount,
                                 const void* vertices, uint32_t stride) = 0;

  // Profiling
  // The device's GPU time stamps; null when the GPU cannot be timed.
  // Nothing is set up until the first call.
  virtual GpuTimestamps* GetGpuTimestamps() = 0;
};

// Vertices a primitive count covers.
inline uint32_t VertexCount(PrimitiveType type, uint32_t primitives) {
  switch (type) {
    case PrimitiveType::kLineList: return primitives * 2;
    case PrimitiveType::kTriangleList: return primitives * 3;
    case PrimitiveType::kTriangleFan: return primitives ? primitives + 2 : 0;
  }
  return 0;
}

}  // namespace Orka::Platform
