// A device without a GPU, for tests.
//
// RecordingDevice keeps every state a real device keeps (render and sampler
// states with their Direct3D defaults, viewport, transforms, textures per stage, vertex
// format, stream source), holds textures and vertex buffers in memory, and
// appends every call made on it or on the resources it created to one log of
// typed records, in call order. Draw records carry a copy of the vertices and
// the states that decide how they would look, so tests assert on what was
// drawn rather than on pixels. Clears fill a colour buffer (within the
// viewport, and the scissor rectangle when enabled) that ReadBackBuffer
// returns; draws are not rasterised.
//
// It takes and refuses calls by the same rules as the GL device
// (device_rules.h): a call refused there fails here too, is recorded with
// its failure and changes nothing. Failures can also be injected per kind
// of call (BeginScene, resource creation, ...) to exercise the callers'
// failure paths.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/device_rules.h"

namespace Orka::Platform {

enum class CallKind {
  // Device
  kClear,
  kBeginScene,
  kEndScene,
  kSetViewport,
  kReadBackBuffer,
  kShowCursor,
  kSetRenderState,
  kSetScissorRect,
  kSetSamplerState,
  kSetTransform,
  kCreateTexture,
  kCreateTextureFromFile,
  kCreateVertexBuffer,
  kCreateEffectFromFile,
  kCreateFont,
  kCreateLine,
  kSetTexture,
  kSetFvf,
  kSetStreamSource,
  kDrawPrimitive,
  kDrawPrimitiveUP,
  // Textures
  kTextureLock,
  kTextureUnlock,
  kReleaseTexture,
  // Vertex buffers
  kVertexBufferLock,
  kVertexBufferUnlock,
  kReleaseVertexBuffer,
  // Effects
  kEffectSetTechnique,
  kEffectBegin,
  kEffectBeginPass,
  kEffectEndPass,
  kEffectEnd,
  kEffectSetMatrix,
  kEffectSetVector,
  kEffectSetTexture,
  kEffectLost,
  kEffectReset,
  kReleaseEffect,
  // Fonts
  kFontDrawText,
  kFontLost,
  kFontReset,
  kReleaseFont,
  // Lines
  kLineSetWidth,
  kLineBegin,
  kLineDraw,
  kLineEnd,
  kLineLost,
  kLineReset,
  kReleaseLine,
  // GPU time stamps
  kPlaceTimestamp,
};

// "DrawPrimitiveUP", "EffectSetMatrix", ...: for test failure messages.
const char* CallKindName(CallKind kind);

// The states a draw is made with.
struct DrawState {
  static constexpr uint32_t kStages = DeviceRules::kStages;
  bool alphaBlendEnable = false;
  uint32_t srcBlend = kBlendOne;
  uint32_t destBlend = kBlendZero;
  Color blendFactor = 0xFFFFFFFF;
  bool zEnable = true;
  bool zWriteEnable = true;
  uint32_t cullMode = kCullCCW;
  bool lighting = true;
  bool scissorTestEnable = false;
  PixelRect scissorRect;
  Viewport viewport;
  Matrix world = Matrix::Identity();
  Matrix view = Matrix::Identity();
  Matrix projection = Matrix::Identity();
  const Texture* texture0 = nullptr;  // texture on stage 0
  std::array<SamplerStates, kStages> samplers{};  // sampler states per stage
  uint32_t fvf = 0;
  const Effect* effect = nullptr;  // effect whose pass is active, if any
  int32_t pass = -1;               // that pass, -1 when none
  bool inScene = false;            // between BeginScene and EndScene
};

// One call. Which fields are meaningful depends on the kind; the others keep
// their defaults.
struct RecordedCall {
  CallKind kind = CallKind::kClear;
  Result result = kOk;
  // The resource the call was made on (lock, effect, font and line calls,
  // releases), or the one it created (create calls; null when it failed).
  const void* object = nullptr;

  // kClear: flags, colour, z, stencil.
  uint32_t clearFlags = 0;
  Color color = 0;  // also kFontDrawText and kLineDraw
  float z = 0.0f;
  uint32_t stencil = 0;
  // kSetViewport
  Viewport viewport;
  // kSetRenderState (state, value), kSetSamplerState (stage below,
  // samplerState, value)
  RenderState state = RenderState::kZEnable;
  SamplerState samplerState = SamplerState::kMagFilter;
  uint32_t value = 0;
  // kSetScissorRect and kFontDrawText
  PixelRect rect;
  // kSetTransform (kind and matrix), kEffectSetMatrix (matrix)
  TransformKind transform = TransformKind::kWorld;
  Matrix matrix = Matrix::Identity();
  // kCreateTexture, kCreateVertexBuffer (bytes), kCreate*FromFile (path)
  uint32_t width = 0, height = 0, levels = 0;
  Format format = Format::kUnknown;
  Pool pool = Pool::kDefault;
  uint32_t bytes = 0;
  std::string path;
  // kCreateFont and kFontDrawText
  FontDesc font;
  // kSetTexture (stage, texture), kTextureLock/Unlock (stage = level),
  // kEffectSetTexture (texture)
  uint32_t stage = 0;
  const Texture* texture = nullptr;
  bool readOnly = false;  // lock calls
  // kSetFvf, kCreateVertexBuffer and draws
  uint32_t fvf = 0;
  // kSetStreamSource (stream, buffer, offset, stride); draws (stride)
  uint32_t stream = 0;
  const VertexBuffer* buffer = nullptr;
  uint32_t offset = 0;
  uint32_t stride = 0;
  // Draws: the primitives, their vertices as bytes, and the draw states.
  PrimitiveType primitive = PrimitiveType::kTriangleList;
  uint32_t primitiveCount = 0;
  uint32_t startVertex = 0;
  std::vector<uint8_t> vertices;
  DrawState draw;
  // Effect calls: technique or parameter name, values, pass index.
  std::string name;
  Vector4 vector{0, 0, 0, 0};
  uint32_t pass = 0;
  // kFontDrawText: text and flags (rect, colour and font above).
  std::string text;
  uint32_t textFlags = 0;
  // kLineDraw (points, colour), kLineSetWidth
  std::vector<LinePoint> points;
  float lineWidth = 0.0f;
  // kShowCursor
  bool show = false;

  // The recorded vertices as records of one vertex format; empty when the
  // stride does not match the record.
  std::vector<ScreenVertex> ScreenVertices() const;
  std::vector<SceneVertex> SceneVertices() const;
};

// The journal shared by the device and every resource it created, so
// resources may outlive the device.
struct RecordingJournal;

// A texture kept in memory: one array of ARGB texels per level.
class RecordingTexture : public Texture {
 public:
  RecordingTexture(std::shared_ptr<RecordingJournal> journal, uint32_t width, uint32_t height,
                   uint32_t levels, Format format, Pool pool);
  ~RecordingTexture() override;

  SurfaceDesc GetLevelDesc(uint32_t level) const override;
  uint32_t GetLevelCount() const override;
  Result LockRect(uint32_t level, LockedRect* out, bool readOnly = false) override;
  Result UnlockRect(uint32_t level) override;

  Pool GetPool() const { return pool_; }
  // Texels of a level, width * height, top row first (empty past the last).
  const std::vector<uint32_t>& Texels(uint32_t level) const;
  // The same texels to fill directly; null past the last level.
  std::vector<uint32_t>* MutableTexels(uint32_t level);
  bool IsLocked(uint32_t level) const;

 private:
  struct Level {
    uint32_t width, height;
    std::vector<uint32_t> texels;
    bool locked = false;
  };
  std::shared_ptr<RecordingJournal> journal_;
  Format format_;
  Pool pool_;
  std::vector<Level> levels_;
};

class RecordingVertexBuffer : public VertexBuffer {
 public:
  RecordingVertexBuffer(std::shared_ptr<RecordingJournal> journal, uint32_t bytes, uint32_t fvf,
                        Pool pool);
  ~RecordingVertexBuffer() override;

  uint32_t GetSize() const override;
  uint32_t GetFvf() const override;
  Result Lock(void** data, bool readOnly = false) override;
  Result Unlock() override;

  Pool GetPool() const { return pool_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  bool IsLocked() const { return locked_; }

 private:
  std::shared_ptr<RecordingJournal> journal_;
  std::vector<uint8_t> bytes_;
  uint32_t fvf_;
  Pool pool_;
  bool locked_ = false;
};

// A sampler state every pass of a technique sets, as a sampler line of an
// effect file does on the stage its sampler uses.
struct EffectSamplerSetting {
  uint32_t stage = 0;
  SamplerState state = SamplerState::kMagFilter;
  uint32_t value = 0;
};

struct EffectTechnique {
  std::string name;
  uint32_t passes = 1;
  std::vector<EffectSamplerSetting> samplerSettings;
};

// An effect whose techniques are set by the test. With no techniques set,
// any technique name is accepted and has the default pass count. Sampler
// states behave as on the GL device: BeginPass sets the technique's
// settings, they stay set after EndPass, and End puts back what they were
// at Begin.
class RecordingEffect : public Effect {
 public:
  RecordingEffect(std::shared_ptr<RecordingJournal> journal, std::string path,
                  std::vector<EffectTechnique> techniques, uint32_t defaultPasses);
  ~RecordingEffect() override;

  Result SetTechnique(const std::string& name) override;
  Result Begin(uint32_t* passes) override;
  Result BeginPass(uint32_t pass) override;
  Result EndPass() override;
  Result End() override;
  Result SetMatrix(const std::string& name, const Matrix& value) override;
  Result SetVector(const std::string& name, const Vector4& value) override;
  Result SetTexture(const std::string& name, Texture* texture) override;
  void OnLostDevice() override;
  void OnResetDevice() override;

  void SetTechniques(std::vector<EffectTechnique> techniques, uint32_t defaultPasses = 1);
  const std::string& Path() const { return path_; }
  const std::string& CurrentTechnique() const { return technique_; }
  bool IsBegun() const { return begun_; }
  int32_t ActivePass() const { return pass_; }
  // Last values set by name; null when never set.
  const Matrix* GetMatrix(const std::string& name) const;
  const Vector4* GetVector(const std::string& name) const;
  // Null both when never set and when set to null; HasTexture tells apart.
  const Texture* GetTexture(const std::string& name) const;
  bool HasTexture(const std::string& name) const;

 private:
  uint32_t PassCount() const;
  const EffectTechnique* Current() const;
  RecordedCall& Record(CallKind kind, Result result);

  std::shared_ptr<RecordingJournal> journal_;
  std::string path_;
  std::vector<EffectTechnique> techniques_;
  uint32_t defaultPasses_;
  std::string technique_;
  bool begun_ = false;
  int32_t pass_ = -1;
  std::array<SamplerStates, DrawState::kStages> samplersAtBegin_{};
  std::vector<EffectSamplerSetting> samplersSet_;  // values unused: what to put back at End
  std::map<std::string, Matrix> matrices_;
  std::map<std::string, Vector4> vectors_;
  std::map<std::string, const Texture*> textures_;
};

class RecordingFont : public Font {
 public:
  RecordingFont(std::shared_ptr<RecordingJournal> journal, FontDesc desc);
  ~RecordingFont() override;

  // Returns the line height (from the font height, 16 when unset) times the
  // number of lines, 0 for an empty text.
  int32_t DrawText(const std::string& text, const PixelRect& rect, uint32_t flags,
                   Color color) override;
  // Deterministic, so that tests can predict it: half the line height (as
  // DrawText counts it) per character of the widest line, characters
  // counted as UTF-8 code points. Nothing is recorded.
  int32_t MeasureText(const std::string& text) override;
  void OnLostDevice() override;
  void OnResetDevice() override;

  const FontDesc& Desc() const { return desc_; }

 private:
  std::shared_ptr<RecordingJournal> journal_;
  FontDesc desc_;
};

class RecordingLine : public Line {
 public:
  explicit RecordingLine(std::shared_ptr<RecordingJournal> journal);
  ~RecordingLine() override;

  Result SetWidth(float width) override;
  Result Begin() override;
  Result Draw(const LinePoint* points, uint32_t count, Color color) override;
  Result End() override;
  void OnLostDevice() override;
  void OnResetDevice() override;

  float Width() const { return width_; }

 private:
  std::shared_ptr<RecordingJournal> journal_;
  float width_ = 1.0f;
  bool begun_ = false;
};

// GPU time stamps without a GPU. The clock is the count of draws the
// device has made (DrawPrimitive and DrawPrimitiveUP that succeeded), at
// kDrawNanoseconds each, so a span's time tells how many draws it holds.
// A stamp comes back once `latency` more scenes have begun after it, as a
// real GPU's results come back some frames later. Placing one records a
// kPlaceTimestamp call whose value is the stamp's id.
class RecordingTimestamps : public GpuTimestamps {
 public:
  static constexpr uint64_t kDrawNanoseconds = 1000;

  explicit RecordingTimestamps(std::shared_ptr<RecordingJournal> journal);

  uint64_t Place() override;
  void Collect(std::vector<GpuStamp>* arrived, bool waitForAll) override;

  // Scenes that must begin after a stamp before it comes back (2 unless set).
  void SetLatency(uint32_t scenes) { latency_ = scenes; }
  // Stamps placed and not collected yet.
  size_t Pending() const { return pending_.size(); }

 private:
  struct Stamp {
    uint64_t id, nanoseconds, dueScene;
  };
  std::shared_ptr<RecordingJournal> journal_;
  std::deque<Stamp> pending_;
  uint64_t nextId_ = 1;
  uint32_t latency_ = 2;
};

class RecordingDevice : public Device {
 public:
  static constexpr uint32_t kStages = DrawState::kStages;
  static constexpr uint32_t kStreams = DeviceRules::kStreams;
  // Largest side of a texture, as llvmpipe's GL_MAX_TEXTURE_SIZE.
  static constexpr uint32_t kMaxTextureSize = 16384;

  explicit RecordingDevice(uint32_t backBufferWidth = 1024, uint32_t backBufferHeight = 768);
  ~RecordingDevice() override;

  // Device
  Result Clear(uint32_t flags, Color color, float z, uint32_t stencil) override;
  Result BeginScene() override;
  Result EndScene() override;
  Result SetViewport(const Viewport& viewport) override;
  Viewport GetViewport() const override;
  SurfaceDesc GetBackBufferDesc() const override;
  Result ReadBackBuffer(std::vector<uint32_t>* argb) override;
  void ShowCursor(bool show) override;
  Result SetRenderState(RenderState state, uint32_t value) override;
  uint32_t GetRenderState(RenderState state) const override;
  Result SetScissorRect(const PixelRect& rect) override;
  PixelRect GetScissorRect() const override;
  Result SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) override;
  uint32_t GetSamplerState(uint32_t stage, SamplerState state) const override;
  Result SetTransform(TransformKind kind, const Matrix& matrix) override;
  Matrix GetTransform(TransformKind kind) const override;
  std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, uint32_t levels,
                                         Format format, Pool pool) override;
  std::unique_ptr<Texture> CreateTextureFromFile(const std::string& path, Pool pool) override;
  std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t bytes, uint32_t fvf,
                                                   Pool pool) override;
  std::unique_ptr<Effect> CreateEffectFromFile(const std::string& path,
                                               std::string* errors) override;
  std::unique_ptr<Font> CreateFont(const FontDesc& desc) override;
  std::unique_ptr<Line> CreateLine() override;
  Result SetTexture(uint32_t stage, Texture* texture) override;
  Result SetFvf(uint32_t fvf) override;
  Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                         uint32_t stride) override;
  Result DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                       uint32_t primitiveCount) override;
  Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride) override;
  // Null after SetGpuTimestampsSupported(false).
  GpuTimestamps* GetGpuTimestamps() override;

  // Set-up for tests
  // Whether GetGpuTimestamps offers the device's stamps (it does unless told).
  void SetGpuTimestampsSupported(bool supported) { timestampsSupported_ = supported; }
  RecordingTimestamps& Timestamps() { return timestamps_; }
  // Resizes the back buffer (black) and resets the viewport to all of it.
  void SetBackBufferSize(uint32_t width, uint32_t height);
  // Every later call of this kind fails with the result (create calls
  // return null). kOk removes the failure.
  void InjectFailure(CallKind kind, Result result = kFail);
  void ClearFailures();
  // Techniques of effects created from now on.
  void SetEffectTechniques(std::vector<EffectTechnique> techniques);
  void SetEffectPassCount(uint32_t passes);

  // State
  Texture* GetTexture(uint32_t stage) const;
  uint32_t GetFvf() const;
  VertexBuffer* GetStreamSource(uint32_t stream, uint32_t* offset = nullptr,
                                uint32_t* stride = nullptr) const;
  bool InScene() const;
  bool IsCursorShown() const;
  // The draw states as they are now.
  DrawState CurrentDrawState() const;
  // Resources alive now, created by this device.
  int LiveTextures() const;
  int LiveVertexBuffers() const;
  int LiveEffects() const;
  int LiveFonts() const;
  int LiveLines() const;

  // The log
  const std::vector<RecordedCall>& Calls() const;
  std::vector<RecordedCall> CallsOf(CallKind kind) const;
  size_t CountOf(CallKind kind) const;
  // DrawPrimitive and DrawPrimitiveUP calls that succeeded.
  std::vector<RecordedCall> Draws() const;
  // Font DrawText calls.
  std::vector<RecordedCall> Texts() const;
  // The kinds in order, for comparing sequences.
  std::vector<CallKind> Kinds() const;
  void ClearLog();

 private:
  RecordedCall& Record(CallKind kind, Result result);
  // Records a draw; accepted says whether the device rules take it, and
  // bytes from vertices are its vertices.
  Result Draw(CallKind kind, PrimitiveType type, uint32_t primitiveCount, uint32_t startVertex,
              bool accepted, const uint8_t* vertices, uint64_t bytes, uint32_t stride);

  std::shared_ptr<RecordingJournal> journal_;
  RecordingTimestamps timestamps_;
  bool timestampsSupported_ = true;
};

}  // namespace Orka::Platform
