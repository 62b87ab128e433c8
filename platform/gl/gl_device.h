// GLDevice: the graphics device on OpenGL 3.3 core (through libepoxy), or
// on OpenGL ES 3.0 as WebGL2 offers it in the web player (gl_api.h lists
// what differs there).
//
// Constructed on a current GL context. In headless mode it renders into a
// framebuffer object of its own (RGBA8 colour, 24-bit depth, 8-bit stencil)
// of the back-buffer size; in window mode into the default framebuffer,
// which the framework presents and resizes (it then calls Resize).
//
// The fixed pipeline is emulated with two GLSL programs, one per vertex
// format: scene vertices (0x112) transformed by world * view * projection
// and coloured by the stage-0 texture (white without one), and screen
// vertices (0x144) in render-target pixels coloured texture x diffuse
// (diffuse alone without a texture; alpha from the texture when one is
// bound, else from the diffuse colour). While an effect pass is active,
// draws use the pass's program instead.
//
// Each of the eight texture stages samples as its sampler states say, which
// start at Direct3D's defaults (point minification and magnification, no
// mip filter, wrap addressing); only effect passes that ask for other
// states change them (gl_effect.h). Text and lines sample their own
// textures as those are made, whatever the stages say.
//
// Coordinates follow Direct3D: viewports and scissor rectangles have their
// origin at the top left, clip-space depth runs from 0 to 1, and the back
// buffer reads back top row first.
//
// The device shadows what it set in GL (enables, blend, depth, culling,
// scissor, viewport, program, bound textures and buffers, sampler
// parameters, attribute pointers, uniform values) and issues only the calls
// that change something; sampler states reach GL when a draw samples with
// them. Code that changes GL state behind the device's back calls
// FlushDraws before and ResetGLState afterwards.
//
// Batching: a draw from a vertex buffer waits until the next draw shows
// whether it can join it. Consecutive draws of the same vertices that
// change nothing in GL but their per-draw matrices (the world matrix and
// what the engine derives from it) go to GL as one instanced draw
// (gl_instancing.h), with exactly the picture of the separate draws. Any
// GL call of the device that would change what the waiting draws see
// (another state, uniform, texture or buffer content, a clear, a read,
// the end of the scene) issues them first; FlushDraws does so explicitly.
//
// Sections of the implementation:
//   gl_device.cpp            creation, frame, states, transforms, drawing
//   gl_device_batch.cpp      batching draws into instanced ones
//   gl_device_resources.cpp  textures and vertex buffers
//   gl_shader.cpp            GLSL compiling and the fixed-pipeline programs
//   gl_effect_source.cpp     the effect-file format
//   gl_effect.cpp            effects: files compiled once, techniques linked on use
//   gl_font.cpp              FreeType fonts with a glyph atlas
//   gl_line.cpp              screen-space polylines
//   gl_timestamps.cpp        GPU time stamps for profiling
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/device_rules.h"

namespace Orka::Platform {

class GLDevice;
class GLEffect;
class GLEffectFile;
class GLEffectFiles;
class GLTexture;
class GLTimestamps;
class GLVertexBuffer;
struct GLFixedPrograms;
class GLProgram;

// What a device resource holds to reach its device. The device clears the
// pointer when it goes, so a resource outliving it neither touches freed
// memory nor calls GL without a context.
struct GLDeviceLink {
  GLDevice* device = nullptr;
};

class GLDevice final : public Device {
 public:
  enum class Target {
    kOwnFramebuffer,      // headless: a framebuffer object of the device
    kDefaultFramebuffer,  // a window's back buffer
  };

  // Null when the current context lacks OpenGL 3.3 or a program does not
  // compile; the reason goes to *error when error is not null.
  static std::unique_ptr<GLDevice> Create(uint32_t width, uint32_t height, Target target,
                                          std::string* error = nullptr);
  ~GLDevice() override;
  GLDevice(const GLDevice&) = delete;
  GLDevice& operator=(const GLDevice&) = delete;

  // New back-buffer size (the window was resized, or the offline size
  // changed). The viewport and the scissor rectangle become the whole back
  // buffer.
  Result Resize(uint32_t width, uint32_t height);
  // Whether the program wants the cursor shown; the framework applies it.
  bool IsCursorShown() const { return cursorShown_; }

  // Batching draws into instanced ones (on by default). Off, every draw
  // goes to GL at once, as its own draw call.
  void SetBatching(bool on);
  bool Batching() const { return batching_; }
  // Issues the draws waiting to join a batch. Everything in the device that
  // reads or changes what they draw does so itself; code that reads the
  // render target or calls GL directly calls it first.
  void FlushDraws() {
    if (pending_.draws) IssuePendingDraws();
  }
  // After code outside the device changed GL state directly (bindings,
  // enables, programs, uniforms of the device's programs, sampler
  // parameters): puts GL back into a state the device knows, so the next
  // draws set everything they need again. Such code calls FlushDraws
  // before it changes anything, so no waiting draw sees its state.
  void ResetGLState();

  // GL calls the device made, by kind, for benchmarks and tests.
  struct Counters {
    uint64_t stateCalls = 0;      // enables, blend, depth, culling, scissor, viewport,
                                  // bindings, sampler parameters, programs, attributes
    uint64_t uniformUploads = 0;
    uint64_t drawCalls = 0;       // glDrawArrays and glDrawArraysInstanced
    uint64_t instancedCalls = 0;  // of which instanced
    uint64_t batchedDraws = 0;    // device draws that went into instanced calls
  };
  const Counters& GetCounters() const { return counters_; }
  void ResetCounters() { counters_ = Counters{}; }

  // Frame
  Result Clear(uint32_t flags, Color color, float z, uint32_t stencil) override;
  Result BeginScene() override;
  Result EndScene() override;
  Result SetViewport(const Viewport& viewport) override;
  Viewport GetViewport() const override { return viewport_; }
  SurfaceDesc GetBackBufferDesc() const override;
  Result ReadBackBuffer(std::vector<uint32_t>* argb) override;
  // Reading frames back without waiting for them (offline rendering):
  // StartBackBufferRead queues a copy of the finished back buffer into a
  // pixel-buffer object, so that the copy runs while the next frame is
  // drawn; CollectBackBufferRead hands over the oldest queued copy as it
  // lies in GL: bottom row first, BGRA bytes (ARGB words), alpha undefined.
  // At most kPendingReads copies are queued; starting one more fails.
  static constexpr uint32_t kPendingReads = 2;
  Result StartBackBufferRead();
  Result CollectBackBufferRead(std::vector<uint32_t>* bottomUpArgb);
  uint32_t PendingBackBufferReads() const { return readsStarted_ - readsCollected_; }
  void ShowCursor(bool show) override { cursorShown_ = show; }

  // States and transforms
  Result SetRenderState(RenderState state, uint32_t value) override;
  uint32_t GetRenderState(RenderState state) const override;
  Result SetScissorRect(const PixelRect& rect) override;
  PixelRect GetScissorRect() const override { return scissorRect_; }
  Result SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) override;
  uint32_t GetSamplerState(uint32_t stage, SamplerState state) const override;
  Result SetTransform(TransformKind kind, const Matrix& matrix) override;
  Matrix GetTransform(TransformKind kind) const override;

  // Resources
  std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, uint32_t levels,
                                         Format format, Pool pool) override;
  std::unique_ptr<Texture> CreateTextureFromFile(const std::string& path, Pool pool) override;
  std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t bytes, uint32_t fvf,
                                                   Pool pool) override;
  std::unique_ptr<Effect> CreateEffectFromFile(const std::string& path,
                                               std::string* errors) override;
  std::unique_ptr<Font> CreateFont(const FontDesc& desc) override;
  std::unique_ptr<Line> CreateLine() override;

  // Drawing
  Result SetTexture(uint32_t stage, Texture* texture) override;
  Result SetFvf(uint32_t fvf) override;
  Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                         uint32_t stride) override;
  Result DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                       uint32_t primitiveCount) override;
  Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride) override;

  // Profiling (gl_timestamps.cpp): GL_TIMESTAMP queries, made on first use.
  GpuTimestamps* GetGpuTimestamps() override;

 private:
  friend class GLTexture;
  friend class GLVertexBuffer;
  friend class GLEffect;
  friend class GLEffectFile;
  friend class GLFont;
  friend class GLLine;

  // One GL texture unit per stage.
  static constexpr uint32_t kTextureUnits = DeviceRules::kStages;

  // What the GL context currently has, to skip redundant calls.
  struct GlState {
    bool blend = false;
    uint32_t srcFactor = 1, dstFactor = 0;  // GL_ONE, GL_ZERO
    Color blendColor = 0;
    bool depthTest = false;
    bool depthWrite = true;
    uint32_t cullFace = 0;  // 0: culling off, else GL_FRONT or GL_BACK
    bool scissor = false;
    std::array<int32_t, 4> scissorBox{-1, -1, -1, -1};
    uint32_t program = 0;
    uint32_t activeUnit = 0;
    std::array<uint32_t, kTextureUnits> textures{};
    std::array<uint32_t, kTextureUnits> samplers{};  // sampler objects bound to the units
    uint32_t arrayBuffer = 0;
    // Source of the vertex attributes: buffer, byte offset, stride, format.
    uint32_t attribBuffer = ~0u;
    uintptr_t attribOffset = 0;
    uint32_t attribStride = 0;
    uint32_t attribFvf = 0;
  };

  // Which program a draw uses.
  enum class DrawProgram {
    kCurrent,  // the active effect pass, else the fixed pipeline
    kOverlay,  // the fixed screen-vertex program with coverage alpha (text, lines)
  };

  GLDevice(uint32_t width, uint32_t height, Target target);
  bool Init(std::string* error);
  bool AllocateFramebuffer(uint32_t width, uint32_t height);
  void ReleaseFramebuffer();

  // GL state helpers; each call is skipped when GL already has the value.
  void BindTexture(uint32_t unit, uint32_t name);
  // Binds a texture for uploads, parameters or reads: on unit 0, and unit 0
  // made active, since a draw may have left another unit active.
  void EditTexture(uint32_t name);
  // Deletes a GL texture name and forgets it in the bindings cache.
  void DeleteTexture(uint32_t name);
  void BindArrayBuffer(uint32_t name);
  void UseProgram(uint32_t name);
  // Binds a sampler object on a unit: the stage's own, the one-texel
  // sampler, or none (0) so a texture's own parameters apply.
  void BindSampler(uint32_t unit, uint32_t name);
  // Binds every unit's sampler for a draw, once its textures are bound.
  void BindDrawSamplers(bool overlay);
  // Writes a stage's sampler states into its GL sampler object: the ones
  // that differ from what it holds, or all of them.
  void ApplySamplerStates(uint32_t stage, bool all = false);
  // Applies the sampler states set since the last draw.
  void ApplyChangedSamplers();
  // The GL state every context of the device starts from, and the shadow
  // of it.
  void SetInitialGLState();
  void ApplyStates();
  void ApplyScissorBox(const PixelRect& rect);
  void ApplyViewport();

  // The shared draw step of DrawPrimitive, DrawPrimitiveUP, fonts and lines.
  Result Draw(PrimitiveType type, uint32_t firstVertex, uint32_t vertexCount,
              uint32_t buffer, uintptr_t offset, uint32_t stride, uint32_t fvf,
              DrawProgram which, uint32_t overlayTexture);
  Result Draw(uint32_t glMode, uint32_t firstVertex, uint32_t vertexCount, uint32_t buffer,
              uintptr_t offset, uint32_t stride, uint32_t fvf, DrawProgram which,
              uint32_t overlayTexture);
  // Copies vertices into the streaming buffer; *firstVertex receives their
  // index there for the given stride.
  // fvf: what the vertices are (screen vertices are swizzled for ES), 0
  // for other data.
  bool StreamVertices(const void* data, uint32_t bytes, uint32_t stride,
                      uint32_t* firstVertex, uint32_t fvf);
  void PointAttributes(uint32_t buffer, uintptr_t offset, uint32_t stride, uint32_t fvf);
  void UpdateFixedUniforms(uint32_t fvf, bool overlay);
  // A draw of program that may join the waiting draws (gl_device_batch.cpp).
  void BatchDraw(GLProgram* program, uint32_t glMode, uint32_t firstVertex,
                 uint32_t vertexCount);
  void IssuePendingDraws();
  // Draws screen vertices over the picture (text, lines): alpha blending of
  // the colour's and the texture's alpha, no depth test, no culling; the
  // caller's render states are restored afterwards.
  Result DrawOverlay(uint32_t glMode, const ScreenVertex* vertices, uint32_t count,
                     uint32_t texture);
  // Several overlay draws from one array of vertices, streamed in one go:
  // each piece draws count vertices from first, in order, as DrawOverlay
  // would draw them one by one.
  struct OverlayPiece {
    uint32_t glMode = 0, first = 0, count = 0;
  };
  Result DrawOverlays(const ScreenVertex* vertices, uint32_t count, const OverlayPiece* pieces,
                      size_t pieceCount, uint32_t texture);

  // Resource bookkeeping.
  void ForgetTexture(GLTexture* texture);
  void ForgetVertexBuffer(GLVertexBuffer* buffer);
  void AddEffect(GLEffect* effect);
  void RemoveEffect(GLEffect* effect);
  // The effect whose pass is active (null: none); draws use its pass.
  void SetActivePass(GLEffect* effect);

  std::shared_ptr<GLDeviceLink> link_;
  Target target_;
  uint32_t width_, height_;
  bool zeroToOneDepth_ = false;  // glClipControl available

  // Headless render target.
  uint32_t framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;

  // Pixel-buffer objects of the queued back-buffer reads, used in turn.
  std::array<uint32_t, kPendingReads> readBuffers_{};
  uint32_t readBufferBytes_ = 0;
  uint32_t readsStarted_ = 0, readsCollected_ = 0;

  uint32_t vertexArray_ = 0;
  uint32_t streamBuffer_ = 0;
  uint32_t streamCapacity_ = 0, streamUsed_ = 0;
  std::vector<uint8_t> streamScratch_;  // ES: swizzled screen vertices
  uint32_t whiteTexture_ = 0;
  std::unique_ptr<GLFixedPrograms> fixed_;

  // Texture stages sample through GL sampler objects, one per unit, which
  // hold the stage's sampler states and take precedence over the
  // parameters of whatever texture is bound there.
  std::array<SamplerStates, kTextureUnits> samplerStates_{};
  std::array<uint32_t, kTextureUnits> samplers_{};
  // Point sampling, for the white texture: every filter returns its one
  // texel alike, and point sampling is the cheapest to run (llvmpipe's
  // fragment code then skips the level of detail and the blends).
  uint32_t texelSampler_ = 0;
  std::array<SamplerStates, kTextureUnits> samplersInGL_{};  // what the objects hold
  uint32_t changedSamplers_ = 0;  // stages whose states changed since a draw, bit per stage

  // The fixed scene program with its per-draw matrix, and the transform
  // serial its matrix was computed for.
  std::unique_ptr<GLProgram> fixedScene_;
  uint64_t fixedSceneTransform_ = 0;

  // Draws waiting to join a batch: all of program, with the same vertices;
  // per draw, the program's per-draw matrices.
  struct PendingDraws {
    GLProgram* program = nullptr;
    uint32_t mode = 0, first = 0, count = 0;
    uint32_t draws = 0;
    std::vector<Matrix> matrices;
  };
  PendingDraws pending_;
  bool batching_ = true;
  uint32_t maxInstanceMatrices_ = 0;  // what the vertex attributes of GL allow
  uint32_t instanceArrays_ = 0;       // instance attribute arrays enabled
  std::vector<float> instanceData_;   // the matrices of a batch, column-major
  Counters counters_;

  RenderStates states_;  // as set
  bool statesDirty_ = true;
  GlState gl_;
  Viewport viewport_;
  bool viewportDirty_ = true;
  uint64_t viewportSerial_ = 1;  // bumps on every viewport change
  uint64_t transformSerial_ = 1;  // bumps on every transform change
  PixelRect scissorRect_;
  bool inScene_ = false;
  bool cursorShown_ = true;

  Matrix world_ = Matrix::Identity(), view_ = Matrix::Identity(),
         projection_ = Matrix::Identity();

  GLTexture* stageTexture_ = nullptr;
  uint32_t fvf_ = 0;
  GLVertexBuffer* streamSource_ = nullptr;
  uint32_t streamOffset_ = 0, streamStride_ = 0;

  std::unique_ptr<GLEffectFiles> effectFiles_;
  std::vector<GLEffect*> effects_;
  GLEffect* activeEffect_ = nullptr;

  std::unique_ptr<GLTimestamps> timestamps_;
  bool timestampsTried_ = false;  // GetGpuTimestamps has looked for them
};

}  // namespace Orka::Platform
