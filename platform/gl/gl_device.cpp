// GLDevice: creation, the frame, render states, transforms and drawing.
//
// [SECTION] Creation and the render target
// [SECTION] Frame
// [SECTION] States and transforms
// [SECTION] GL state cache
// [SECTION] Drawing
// [SECTION] Resource bookkeeping
#include "platform/gl/gl_device.h"

#include <algorithm>
#include <cstring>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_effect.h"
#include "platform/gl/gl_instancing.h"
#include "platform/gl/gl_resources.h"
#include "platform/gl/gl_shader.h"
#include "platform/gl/gl_timestamps.h"
#include "platform/services.h"

namespace Orka::Platform {

namespace {

// One mebibyte. StreamVertices doubles it when a single upload does not fit.
constexpr uint32_t kStreamInitialBytes = 1u << 20;

// Leaves *mode alone and returns false for a type without a GL counterpart.
bool PrimitiveMode(PrimitiveType type, GLenum* mode) {
  switch (type) {
    case PrimitiveType::kLineList: *mode = GL_LINES; return true;
    case PrimitiveType::kTriangleList: *mode = GL_TRIANGLES; return true;
    case PrimitiveType::kTriangleFan: *mode = GL_TRIANGLE_FAN; return true;
  }
  return false;
}

// Row-vector product a * b of row-major matrices.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  // With row vectors the left factor applies first: world * view * projection takes a vertex
  // through the world matrix, then the view, then the projection.
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
  return r;
}

// GL factor of a Direct3D blend value. BOTHSRCALPHA and BOTHINVSRCALPHA set
// both factors; as a destination they stand for the destination half.
// The back buffer is X8R8G8B8, whose alpha reads as 1 whatever the GL
// render target stores: destination alpha is ONE, its inverse ZERO, and
// SRCALPHASAT's min(source alpha, 1 - destination alpha) is ZERO.
GLenum BlendFactor(uint32_t blend, bool source) {
  switch (blend) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_ONE;
    case kBlendInvDestAlpha: return GL_ZERO;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return GL_ZERO;
    case kBlendBothSrcAlpha: return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case kBlendBothInvSrcAlpha: return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    case kBlendBlendFactor: return GL_CONSTANT_COLOR;
    case kBlendInvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
  }
  // An unknown value falls back to ONE as source and ZERO as destination, which together write the
  // source unchanged, as without blending.
  return source ? GL_ONE : GL_ZERO;
}

// Tells ApplyStates whether the blend colour matters for the current factors.
bool UsesConstant(GLenum factor) {
  return factor == GL_CONSTANT_COLOR || factor == GL_ONE_MINUS_CONSTANT_COLOR;
}

// One 8-bit channel of an ARGB word as 0 to 1: shift 24 is alpha, 16 red, 8 green and 0 blue. A
// byte of 0x80 gives 128 / 255, about 0.502.
float Channel(Color color, int shift) { return float((color >> shift) & 0xFF) / 255.0f; }

// GL minification filter of a Direct3D minification and mip filter pair.
GLenum MinFilter(uint32_t min, uint32_t mip) {
  const bool linear = min == kFilterLinear;
  switch (mip) {
    case kFilterPoint: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case kFilterLinear: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  // Any other mip value samples the top level alone, without mipmaps.
  return linear ? GL_LINEAR : GL_NEAREST;
}

GLenum Wrap(uint32_t address) {
  switch (address) {
    case kAddressMirror: return GL_MIRRORED_REPEAT;
    case kAddressClamp: return GL_CLAMP_TO_EDGE;
#if MOSA_GLES
    case kAddressBorder: return GL_CLAMP_TO_EDGE;  // ES 3.0 has no border colour
#else
    case kAddressBorder: return GL_CLAMP_TO_BORDER;
#endif
  }
  return GL_REPEAT;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Creation and the render target

GLDevice::GLDevice(uint32_t width, uint32_t height, Target target)
    : link_(std::make_shared<GLDeviceLink>()),
      target_(target),
      width_(width),
      height_(height),
      effectFiles_(std::make_unique<GLEffectFiles>()) {
  // The link is shared, so it can outlive the device; the destructor clears this pointer in it.
  link_->device = this;
  viewport_ = Viewport{0, 0, width, height, 0.0f, 1.0f};
  // Like the viewport, the scissor rectangle starts as the whole back buffer.
  scissorRect_ = PixelRect{0, 0, int32_t(width), int32_t(height)};
}

std::unique_ptr<GLDevice> GLDevice::Create(uint32_t width, uint32_t height, Target target,
                                           std::string* error) {
  if (width == 0 || height == 0) {
    if (error) *error = "back buffer size must not be zero";
    return nullptr;
  }
#if !MOSA_GLES
  if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl()) {
    if (error) *error = "no current OpenGL 3.3 context";
    return nullptr;
  }
#endif
  std::unique_ptr<GLDevice> device(new GLDevice(width, height, target));
  if (!device->Init(error)) return nullptr;
  return device;
}

bool GLDevice::Init(std::string* error) {
  // Errors recorded before the device existed (the window library's own
  // probing of the context) are not the device's.
  for (int flags = 0; flags < 16 && glGetError() != GL_NO_ERROR; ++flags) {
  }
  fixed_ = GLFixedPrograms::Create(error);
  if (!fixed_) return false;
  {
    std::vector<GLUniform> uniforms = ActiveUniforms(fixed_->scene);
    std::vector<int32_t> units;
    for (const GLUniform& uniform : uniforms) units.push_back(uniform.type == GL_SAMPLER_2D ? 0 : -1);
    fixedScene_ = std::make_unique<GLProgram>(
        fixed_->scene, std::move(uniforms), std::move(units),
        GLProgram::Sources{GLFixedPrograms::SceneVertexSource(),
                           GLFixedPrograms::SceneFragmentSource(), 1, 1, "fixed scene"});
  }

  // Direct3D's clip-space depth runs from 0 to 1; without clip control the
  // fixed programs remap it and effects keep GL's -1 to 1.
#if MOSA_GLES
  zeroToOneDepth_ = false;
#else
  zeroToOneDepth_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
#endif

  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &streamBuffer_);
  BindArrayBuffer(streamBuffer_);
  streamCapacity_ = kStreamInitialBytes;
  glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);

  const uint32_t white = 0xFFFFFFFF;
  glGenTextures(1, &whiteTexture_);
  EditTexture(whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Swizzled like every texture of the device (red and blue swapped): its
  // texel is the same either way, but the sampler's border colour goes in
  // swapped and comes out right only through the swizzle.
#if !MOSA_GLES
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
#endif

  glGenSamplers(GLsizei(kTextureUnits), samplers_.data());
  glGenSamplers(1, &texelSampler_);
  glSamplerParameteri(texelSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(texelSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Per-instance matrices take four attribute locations each after the
  // vertex attributes.
  GLint attributes = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
  maxInstanceMatrices_ =
      std::min(kMaxInstanceMatrices, uint32_t(std::max(0, attributes - int(kAttribFirstInstance))) / 4);

  if (target_ == Target::kOwnFramebuffer && !AllocateFramebuffer(width_, height_)) {
    if (error) *error = "cannot create a framebuffer object of the back-buffer size";
    return false;
  }
  SetInitialGLState();
  if (glGetError() != GL_NO_ERROR) DebugString("GL reported an error while the device started\n");
  return true;
}

void GLDevice::SetInitialGLState() {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glBindVertexArray(vertexArray_);
#if !MOSA_GLES
  if (zeroToOneDepth_) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
#endif
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glBlendColor(0, 0, 0, 0);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  for (uint32_t unit = kTextureUnits; unit-- > 0;) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindSampler(unit, samplers_[unit]);
    ApplySamplerStates(unit, true);
  }
  changedSamplers_ = 0;
  for (uint32_t location = kAttribFirstInstance;
       location < kAttribFirstInstance + 4 * maxInstanceMatrices_; ++location) {
    glDisableVertexAttribArray(location);
    glVertexAttribDivisor(location, 1);
  }
  instanceArrays_ = 0;
  // The shadow of the above (its defaults), with what draws set first
  // marked unknown.
  gl_ = GlState{};
  gl_.samplers = samplers_;
  statesDirty_ = true;
  viewportDirty_ = true;
  fixed_->uploadedViewport = 0;
  fixed_->uploadedAlphaFromDiffuse = -1.0f;
}

// For use after other code has made GL calls of its own in this context. Waiting draws go out
// first, then the state, and last the uniform values that the programs believe GL holds are
// forgotten, so that they are uploaded again.
void GLDevice::ResetGLState() {
  FlushDraws();
  SetInitialGLState();
  fixedScene_->ForgetValues();
  for (GLEffect* effect : effects_) effect->ForgetUploads();
}

// Draws already waiting go out under the old setting.
void GLDevice::SetBatching(bool on) {
  FlushDraws();
  batching_ = on;
}

// Creates the colour and depth-stencil buffers on the first call and gives them new storage on
// later ones, so the GL names survive a resize. The old contents are lost. False for a size beyond
// the GL limit or an incomplete framebuffer; the framebuffer is left bound after an attempt.
bool GLDevice::AllocateFramebuffer(uint32_t width, uint32_t height) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (width > uint32_t(maxSize) || height > uint32_t(maxSize)) return false;
  if (!framebuffer_) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(width), GLsizei(height));
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            depthBuffer_);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Does nothing for a device that has no framebuffer of its own. The names are cleared, so a second
// call is harmless.
void GLDevice::ReleaseFramebuffer() {
  if (!framebuffer_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteRenderbuffers(1, &colorBuffer_);
  glDeleteRenderbuffers(1, &depthBuffer_);
  framebuffer_ = colorBuffer_ = depthBuffer_ = 0;
}

GLDevice::~GLDevice() {
  // Resources that outlive the device must no longer reach it.
  FlushDraws();
  link_->device = nullptr;
  timestamps_.reset();
  ReleaseFramebuffer();
  if (fixedScene_) fixedScene_->DeleteInstanced();
  fixedScene_.reset();
  fixed_.reset();
  DeleteTexture(whiteTexture_);
  if (samplers_[0]) {
    for (uint32_t unit = 0; unit < kTextureUnits; ++unit) glBindSampler(unit, 0);
    glDeleteSamplers(GLsizei(kTextureUnits), samplers_.data());
    glDeleteSamplers(1, &texelSampler_);
  }
  if (streamBuffer_) glDeleteBuffers(1, &streamBuffer_);
  if (readBuffers_[0]) glDeleteBuffers(GLsizei(kPendingReads), readBuffers_.data());
  if (vertexArray_) {
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray_);
  }
  glUseProgram(0);
}

// On failure the recorded size, viewport and scissor rectangle stay as they were. On success the
// viewport and the scissor rectangle go back to the whole new back buffer, and other render states
// are kept.
Result GLDevice::Resize(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return kFail;
  FlushDraws();
  if (target_ == Target::kOwnFramebuffer && !AllocateFramebuffer(width, height)) {
    AllocateFramebuffer(width_, height_);  // keep the old size usable
    return kFail;
  }
  width_ = width;
  height_ = height;
  viewport_ = Viewport{0, 0, width, height, 0.0f, 1.0f};
  scissorRect_ = PixelRect{0, 0, int32_t(width), int32_t(height)};
  viewportDirty_ = true;
  // The serial is what tells UpdateFixedUniforms that the screen program's viewport uniforms are
  // out of date; viewportDirty_ covers glViewport alone.
  ++viewportSerial_;
  statesDirty_ = true;  // the scissor box is measured from the bottom edge
  // ApplyScissorBox cuts sizes to at least 0, so a box of -1 matches none and the next one is
  // sent.
  gl_.scissorBox = {-1, -1, -1, -1};
  return kOk;
}

// ---------------------------------------------------------------------------
// [SECTION] Frame

Result GLDevice::Clear(uint32_t flags, Color color, float z, uint32_t stencil) {
  // Like Direct3D, a clear covers the viewport, and only the scissor
  // rectangle of it while the scissor test is on.
  const PixelRect area = DeviceRules::ClearArea(viewport_, width_, height_, states_, scissorRect_);
  FlushDraws();
  GLbitfield bits = 0;
  if (flags & kClearTarget) {
    bits |= GL_COLOR_BUFFER_BIT;
    glClearColor(Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24));
  }
  if (flags & kClearZBuffer) {
    bits |= GL_DEPTH_BUFFER_BIT;
#if MOSA_GLES
    glClearDepthf(std::clamp(z, 0.0f, 1.0f));
#else
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
#endif
    if (!gl_.depthWrite) {
      glDepthMask(GL_TRUE);
      gl_.depthWrite = true;
    }
  }
  if (flags & kClearStencil) {
    bits |= GL_STENCIL_BUFFER_BIT;
    glClearStencil(GLint(stencil & 0xFF));
  } else if (flags & kClearZBuffer) {
    // The device never turns the stencil test on, so no draw reads the
    // stencil values or writes them: a depth clear takes the stencil along,
    // to the value it was last cleared to. The picture is the same, and
    // llvmpipe then fills the packed depth-stencil words whole instead of
    // reading and masking every one to keep the stencil byte.
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  if (!bits || area.right <= area.left || area.bottom <= area.top) return kOk;
  if (!gl_.scissor) {
    glEnable(GL_SCISSOR_TEST);
    gl_.scissor = true;
  }
  ApplyScissorBox(area);
  glClear(bits);
  statesDirty_ = true;  // scissor and depth writes go back to the render states
  return kOk;
}

Result GLDevice::BeginScene() { return DeviceRules::BeginScene(&inScene_); }

Result GLDevice::EndScene() {
  if (!Succeeded(DeviceRules::EndScene(&inScene_))) return kFail;
  FlushDraws();
  glFlush();
  return kOk;
}

Result GLDevice::SetViewport(const Viewport& viewport) {
  if (!DeviceRules::AcceptsViewport(viewport, width_, height_)) return kFail;
  if (viewport == viewport_) return kOk;
  viewport_ = viewport;
  viewportDirty_ = true;
  ++viewportSerial_;
  return kOk;
}

SurfaceDesc GLDevice::GetBackBufferDesc() const {
  return SurfaceDesc{Format::kX8R8G8B8, width_, height_};
}

Result GLDevice::ReadBackBuffer(std::vector<uint32_t>* argb) {
  if (!argb) return kFail;
  FlushDraws();
  const size_t rowTexels = width_;
  argb->resize(rowTexels * height_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  if (!framebuffer_) glReadBuffer(GL_BACK);
#if MOSA_GLES
  // ES reads RGBA only: swapped into ARGB words below.
  glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), GL_RGBA, GL_UNSIGNED_BYTE,
               argb->data());
  for (uint32_t& texel : *argb) texel = SwapRedBlue(texel);
#else
  // BGRA bytes are ARGB words on this little-endian machine.
  glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), GL_BGRA, GL_UNSIGNED_BYTE,
               argb->data());
#endif
  uint32_t* texels = argb->data();
  for (size_t top = 0, bottom = height_ ? height_ - 1 : 0; top < bottom; ++top, --bottom)
    std::swap_ranges(texels + top * rowTexels, texels + (top + 1) * rowTexels,
                     texels + bottom * rowTexels);
  // The back buffer is X8R8G8B8: its alpha is not part of the picture.
  for (uint32_t& texel : *argb) texel |= 0xFF000000u;
  return glGetError() == GL_NO_ERROR ? kOk : kFail;
}

Result GLDevice::StartBackBufferRead() {
#if MOSA_GLES
  // Offline output is desktop-only: WebGL2 cannot map a pixel buffer.
  return kFail;
#else
  if (PendingBackBufferReads() >= kPendingReads) return kFail;
  FlushDraws();
  const uint32_t bytes = width_ * height_ * 4;
  if (!readBuffers_[0]) glGenBuffers(GLsizei(kPendingReads), readBuffers_.data());
  if (bytes != readBufferBytes_) {
    if (PendingBackBufferReads() != 0) return kFail;  // a queued copy has the old size
    for (const uint32_t buffer : readBuffers_) {
      glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
      glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    }
    readBufferBytes_ = bytes;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  if (!framebuffer_) glReadBuffer(GL_BACK);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, readBuffers_[readsStarted_ % kPendingReads]);
  glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  if (glGetError() != GL_NO_ERROR) return kFail;
  ++readsStarted_;
  return kOk;
#endif
}

Result GLDevice::CollectBackBufferRead(std::vector<uint32_t>* bottomUpArgb) {
  if (!bottomUpArgb || PendingBackBufferReads() == 0) return kFail;
#if MOSA_GLES
  return kFail;
#else
  glBindBuffer(GL_PIXEL_PACK_BUFFER, readBuffers_[readsCollected_ % kPendingReads]);
  ++readsCollected_;
  const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, readBufferBytes_, GL_MAP_READ_BIT);
  Result result = kFail;
  if (mapped) {
    bottomUpArgb->resize(readBufferBytes_ / 4);
    std::memcpy(bottomUpArgb->data(), mapped, readBufferBytes_);
    if (glUnmapBuffer(GL_PIXEL_PACK_BUFFER)) result = kOk;
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return result;
#endif
}

// ---------------------------------------------------------------------------
// [SECTION] States and transforms

Result GLDevice::SetRenderState(RenderState state, uint32_t value) {
  if (!DeviceRules::AcceptsRenderState(state, value)) return kFail;
  uint32_t* slot = states_.Field(state);
  if (*slot != value) {
    *slot = value;
    statesDirty_ = true;
  }
  return kOk;
}

uint32_t GLDevice::GetRenderState(RenderState state) const { return states_.Get(state); }

Result GLDevice::SetScissorRect(const PixelRect& rect) {
  if (!DeviceRules::AcceptsScissorRect(rect)) return kFail;
  if (!(rect == scissorRect_)) {
    scissorRect_ = rect;
    statesDirty_ = true;
  }
  return kOk;
}

Result GLDevice::SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) {
  if (!DeviceRules::AcceptsSamplerState(stage, state, value)) return kFail;
  uint32_t* field = samplerStates_[stage].Field(state);
  if (*field != value) {
    *field = value;
    changedSamplers_ |= 1u << stage;
  }
  return kOk;
}

uint32_t GLDevice::GetSamplerState(uint32_t stage, SamplerState state) const {
  return stage < kTextureUnits ? samplerStates_[stage].Get(state) : 0;
}

Result GLDevice::SetTransform(TransformKind kind, const Matrix& matrix) {
  if (!DeviceRules::AcceptsTransform(kind)) return kFail;
  Matrix* slot = kind == TransformKind::kWorld ? &world_
                 : kind == TransformKind::kView ? &view_
                                                : &projection_;
  if (!(*slot == matrix)) {
    *slot = matrix;
    ++transformSerial_;
  }
  return kOk;
}

Matrix GLDevice::GetTransform(TransformKind kind) const {
  switch (kind) {
    case TransformKind::kWorld: return world_;
    case TransformKind::kView: return view_;
    case TransformKind::kProjection: return projection_;
  }
  return Matrix::Identity();
}

// ---------------------------------------------------------------------------
// [SECTION] GL state cache

void GLDevice::BindTexture(uint32_t unit, uint32_t name) {
  // The cache check comes before the flush: binding the texture that is already there must not
  // break a batch. A unit out of range is ignored.
  if (unit >= kTextureUnits || gl_.textures[unit] == name) return;
  FlushDraws();
  // glBindTexture acts on the active unit, so that is switched first, and only when it differs.
  if (gl_.activeUnit != unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    gl_.activeUnit = unit;
    ++counters_.stateCalls;
  }
  glBindTexture(GL_TEXTURE_2D, name);
  gl_.textures[unit] = name;
  ++counters_.stateCalls;
}

// Leaves the texture bound on an active unit 0, ready for glTexImage2D and the like.
void GLDevice::EditTexture(uint32_t name) {
  // The texture may be one that waiting draws sample.
  FlushDraws();
  BindTexture(0, name);
  // BindTexture returns early when unit 0 already holds the texture, and another unit may be
  // active then; the edit would go to that unit's texture.
  if (gl_.activeUnit != 0) {
    glActiveTexture(GL_TEXTURE0);
    gl_.activeUnit = 0;
  }
}

void GLDevice::DeleteTexture(uint32_t name) {
  if (!name) return;
  // Waiting draws may still sample the texture, so they are issued while it exists.
  FlushDraws();
  // GL unbinds a deleted texture from every unit; the cache follows.
  for (uint32_t& bound : gl_.textures)
    if (bound == name) bound = 0;
  // GL may hand the freed name out again. Had the cache kept it, binding the new texture would be
  // skipped as already done.
  glDeleteTextures(1, &name);
}

// Needs no flush, unlike the other setters here: draws read through the attribute pointers, which
// keep the buffer they were set with, and not through this binding.
void GLDevice::BindArrayBuffer(uint32_t name) {
  if (gl_.arrayBuffer == name) return;
  glBindBuffer(GL_ARRAY_BUFFER, name);
  gl_.arrayBuffer = name;
  ++counters_.stateCalls;
}

void GLDevice::UseProgram(uint32_t name) {
  if (gl_.program == name) return;
  // Waiting draws were recorded for the program that is still current.
  FlushDraws();
  glUseProgram(name);
  gl_.program = name;
  ++counters_.stateCalls;
}

void GLDevice::BindSampler(uint32_t unit, uint32_t name) {
  if (gl_.samplers[unit] == name) return;
  FlushDraws();
  glBindSampler(unit, name);
  gl_.samplers[unit] = name;
  ++counters_.stateCalls;
}

void GLDevice::BindDrawSamplers(bool overlay) {
  for (uint32_t unit = 0; unit < kTextureUnits; ++unit) {
    // Text and lines sample their own textures as those are set up (the
    // glyph atlas texel for pixel); everything else samples as the stages
    // say, the white texture (one texel) alike with any filter unless a
    // border around it takes part in the blend.
    const SamplerStates& states = samplerStates_[unit];
    uint32_t name = samplers_[unit];
    if (overlay && unit == 0)
      name = 0;
    else if (gl_.textures[unit] == whiteTexture_ && states.addressU != kAddressBorder &&
             states.addressV != kAddressBorder)
      name = texelSampler_;
    BindSampler(unit, name);
  }
}

void GLDevice::ApplySamplerStates(uint32_t stage, bool all) {
  const SamplerStates& states = samplerStates_[stage];
  SamplerStates& held = samplersInGL_[stage];
  if (!all && states == held) return;
  FlushDraws();
  const GLuint sampler = samplers_[stage];
  if (all || states.minFilter != held.minFilter || states.mipFilter != held.mipFilter) {
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        GLint(MinFilter(states.minFilter, states.mipFilter)));
    ++counters_.stateCalls;
  }
  if (all || states.magFilter != held.magFilter) {
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        states.magFilter == kFilterLinear ? GL_LINEAR : GL_NEAREST);
    ++counters_.stateCalls;
  }
  if (all || states.addressU != held.addressU) {
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(Wrap(states.addressU)));
    ++counters_.stateCalls;
  }
  if (all || states.addressV != held.addressV) {
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(Wrap(states.addressV)));
    ++counters_.stateCalls;
  }
#if !MOSA_GLES
  if (all || states.borderColor != held.borderColor) {
    // Texels are stored with red and blue swapped and swizzled back, and the
    // swizzle applies to the border too: the colour goes in as B, G, R, A.
    const Color c = states.borderColor;
    const GLfloat border[4] = {Channel(c, 0), Channel(c, 8), Channel(c, 16), Channel(c, 24)};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    ++counters_.stateCalls;
  }
#endif
  held = states;
}

// A marked stage may have gone back to its old value since; ApplySamplerStates then finds nothing
// to send.
void GLDevice::ApplyChangedSamplers() {
  for (uint32_t stage = 0; stage < kTextureUnits; ++stage)
    if (changedSamplers_ & (1u << stage)) ApplySamplerStates(stage);
  changedSamplers_ = 0;
}

// With a back buffer 768 high, a rectangle from top 100 to bottom 300 becomes y = 768 - 300 = 468
// and height 200.
void GLDevice::ApplyScissorBox(const PixelRect& rect) {
  // GL measures the box from the bottom edge.
  const std::array<int32_t, 4> box{rect.left, int32_t(height_) - rect.bottom,
                                   std::max(0, rect.right - rect.left),
                                   std::max(0, rect.bottom - rect.top)};
  if (box == gl_.scissorBox) return;
  FlushDraws();
  glScissor(box[0], box[1], box[2], box[3]);
  gl_.scissorBox = box;
  ++counters_.stateCalls;
}

void GLDevice::ApplyViewport() {
  FlushDraws();
  counters_.stateCalls += 2;
  glViewport(GLint(viewport_.x), GLint(height_) - GLint(viewport_.y + viewport_.height),
             GLsizei(viewport_.width), GLsizei(viewport_.height));
#if MOSA_GLES
  glDepthRangef(viewport_.minZ, viewport_.maxZ);
#else
  glDepthRange(viewport_.minZ, viewport_.maxZ);
#endif
  viewportDirty_ = false;
}

// Brings GL in line with states_ by comparing it with gl_, the shadow of what GL holds. Each
// difference flushes the waiting draws, makes the call and updates the shadow, in that order.
void GLDevice::ApplyStates() {
  statesDirty_ = false;
  // Every call below changes what waiting draws would see: they go first.
  const auto changing = [this] {
    FlushDraws();
    ++counters_.stateCalls;
  };

  const bool blend = states_.alphaBlendEnable != 0;
  if (blend != gl_.blend) {
    changing();
    blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    gl_.blend = blend;
  }
  // With blending off the factors have no effect, so they are left stale; the shadow still tells
  // what GL holds, and they are compared again once blending is on.
  if (blend) {
    GLenum src = BlendFactor(states_.srcBlend, true);
    GLenum dst = BlendFactor(states_.destBlend, false);
    // These two source values set the destination factor too and override destBlend:
    // kBlendBothSrcAlpha gives source alpha and one minus source alpha.
    if (states_.srcBlend == kBlendBothSrcAlpha || states_.srcBlend == kBlendBothInvSrcAlpha)
      dst = BlendFactor(states_.srcBlend, false);
    if (src != gl_.srcFactor || dst != gl_.dstFactor) {
      changing();
      glBlendFunc(src, dst);
      gl_.srcFactor = src;
      gl_.dstFactor = dst;
    }
    // The blend colour is sent only if a factor uses it, so changing it does not break batches
    // that ignore it.
    if ((UsesConstant(src) || UsesConstant(dst)) && gl_.blendColor != states_.blendFactor) {
      changing();
      const Color c = states_.blendFactor;
      glBlendColor(Channel(c, 16), Channel(c, 8), Channel(c, 0), Channel(c, 24));
      gl_.blendColor = c;
    }
  }

  const bool depthTest = states_.zEnable != 0;
  if (depthTest != gl_.depthTest) {
    changing();
    depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    gl_.depthTest = depthTest;
  }
  const bool depthWrite = states_.zWriteEnable != 0;
  if (depthWrite != gl_.depthWrite) {
    changing();
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    gl_.depthWrite = depthWrite;
  }

  // Direct3D names the winding it culls as seen on screen, which is also
  // GL's window-space winding here; front faces are GL's counter-clockwise.
  uint32_t cull = 0;
  // Front faces are counter-clockwise, so culling the clockwise ones means culling GL's back
  // faces. Any other mode leaves cull at 0, which stands for no culling.
  if (states_.cullMode == kCullCW) cull = GL_BACK;
  if (states_.cullMode == kCullCCW) cull = GL_FRONT;
  if (cull != gl_.cullFace) {
    changing();
    if (!cull) {
      glDisable(GL_CULL_FACE);
    } else {
      // The test is switched on only when coming from no culling; between the two modes just the
      // face changes.
      if (!gl_.cullFace) glEnable(GL_CULL_FACE);
      glCullFace(cull);
    }
    gl_.cullFace = cull;
  }

  const bool scissor = states_.scissorTestEnable != 0;
  if (scissor != gl_.scissor) {
    changing();
    scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    gl_.scissor = scissor;
  }
  // The box matters only while the test is on. It is compared even if the test was on before,
  // since the rectangle may have changed or Clear may have set its own box.
  if (scissor) ApplyScissorBox(scissorRect_);
}

// ---------------------------------------------------------------------------
// [SECTION] Drawing

Result GLDevice::SetTexture(uint32_t stage, Texture* texture) {
  if (!DeviceRules::AcceptsStage(stage)) return kFail;
  // Only stage 0 takes part in the emulated fixed pipeline.
  // A texture of another (or a destroyed) device draws as no texture.
  if (stage == 0) {
    auto* glTexture = dynamic_cast<GLTexture*>(texture);
    stageTexture_ = glTexture && glTexture->BelongsTo(this) ? glTexture : nullptr;
  }
  return kOk;
}

Result GLDevice::SetFvf(uint32_t fvf) {
  // Any value is taken; a format without a known vertex size makes the draw calls fail.
  fvf_ = fvf;
  return kOk;
}

Result GLDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                                 uint32_t stride) {
  if (!DeviceRules::AcceptsStream(stream)) return kFail;
  auto* glBuffer = dynamic_cast<GLVertexBuffer*>(buffer);
  streamSource_ = glBuffer && glBuffer->BelongsTo(this) ? glBuffer : nullptr;
  streamOffset_ = offset;
  streamStride_ = stride;
  return kOk;
}

Result GLDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                               uint32_t primitiveCount) {
  if (!streamSource_) return kFail;
  const uint32_t stride = DeviceRules::StreamStride(streamStride_, fvf_);
  uint64_t begin = 0, bytes = 0;
  if (!DeviceRules::AcceptsBufferDraw(type, startVertex, primitiveCount, fvf_, streamOffset_,
                                      stride, streamSource_->GetSize(), &begin, &bytes))
    return kFail;
  return Draw(type, startVertex, VertexCount(type, primitiveCount), streamSource_->Name(),
              streamOffset_, stride, fvf_, DrawProgram::kCurrent, 0);
}

Result GLDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount,
                                 const void* vertices, uint32_t stride) {
  uint64_t bytes = 0;
  if (!DeviceRules::AcceptsMemoryDraw(type, primitiveCount, vertices, fvf_, stride, &bytes))
    return kFail;
  if (!bytes) return kOk;
  uint32_t first = 0;
  if (!StreamVertices(vertices, uint32_t(bytes), stride, &first, fvf_)) return kFail;
  return Draw(type, first, VertexCount(type, primitiveCount), streamBuffer_, 0, stride, fvf_,
              DrawProgram::kCurrent, 0);
}

Result GLDevice::Draw(PrimitiveType type, uint32_t firstVertex, uint32_t vertexCount,
                      uint32_t buffer, uintptr_t offset, uint32_t stride, uint32_t fvf,
                      DrawProgram which, uint32_t overlayTexture) {
  GLenum mode = 0;
  if (!PrimitiveMode(type, &mode)) return kFail;
  return Draw(mode, firstVertex, vertexCount, buffer, offset, stride, fvf, which,
              overlayTexture);
}

Result GLDevice::Draw(uint32_t glMode, uint32_t firstVertex, uint32_t vertexCount,
                      uint32_t buffer, uintptr_t offset, uint32_t stride, uint32_t fvf,
                      DrawProgram which, uint32_t overlayTexture) {
  if (!DeviceRules::VertexSize(fvf)) return kFail;
  if (!vertexCount) return kOk;
  if (statesDirty_) ApplyStates();
  if (viewportDirty_) ApplyViewport();

  const bool overlay = which == DrawProgram::kOverlay;
  if (changedSamplers_) ApplyChangedSamplers();
  GLProgram* program = nullptr;
  if (which == DrawProgram::kCurrent && activeEffect_) {
    program = activeEffect_->ApplyPass();
  } else {
    UseProgram(fvf == kFvfSceneVertex ? fixed_->scene : fixed_->screen);
    UpdateFixedUniforms(fvf, overlay);
    if (!overlay && stageTexture_) stageTexture_->UploadWrittenLevels();
    BindTexture(0, overlay ? overlayTexture
                           : (stageTexture_ ? stageTexture_->Name() : whiteTexture_));
    if (fvf == kFvfSceneVertex) program = fixedScene_.get();
  }
  BindDrawSamplers(overlay);
  PointAttributes(buffer, offset, stride, fvf);
  // Vertices streamed from memory are not drawn twice; everything else may
  // join a batch.
  if (program && buffer != streamBuffer_) {
    BatchDraw(program, glMode, firstVertex, vertexCount);
    return kOk;
  }
  FlushDraws();
  if (program) counters_.uniformUploads += program->UploadMatrices(program->current.data());
  glDrawArrays(glMode, GLint(firstVertex), GLsizei(vertexCount));
  ++counters_.drawCalls;
  return kOk;
}

void GLDevice::UpdateFixedUniforms(uint32_t fvf, bool overlay) {
  GLFixedPrograms& p = *fixed_;
  // Scene vertices need just the combined matrix, which is kept in fixedScene_->current; the
  // uniforms further down belong to the screen program, which must be current when they are set.
  if (fvf == kFvfSceneVertex) {
    // The scene program's one uniform is its per-draw matrix, which goes to
    // GL with the draw (BatchDraw).
    if (fixedSceneTransform_ == transformSerial_) return;
    Matrix wvp = Multiply(Multiply(world_, view_), projection_);
    if (!zeroToOneDepth_) {
      // z' = 2z - w maps Direct3D's 0..1 depth onto GL's -1..1.
      Matrix remap = Matrix::Identity();
      remap.m[2][2] = 2.0f;
      remap.m[3][2] = -1.0f;
      // Multiplied on the right, so it acts after the projection: depth 0 becomes -w and depth w
      // stays w.
      wvp = Multiply(wvp, remap);
    }
    fixedScene_->current[0] = wvp;
    fixedSceneTransform_ = transformSerial_;
    return;
  }
  FlushDraws();  // the screen program is current: nothing waits
  if (p.uploadedViewport != viewportSerial_) {
    // SetViewport accepts an empty viewport, so the size is raised to at least 1 to keep a zero
    // out of the shader.
    glUniform4f(p.screenViewport, float(viewport_.x), float(viewport_.y),
                float(std::max(1u, viewport_.width)), float(std::max(1u, viewport_.height)));
    // Scale and offset for depth: unchanged with clip control, otherwise 2z - 1, which takes 0.5
    // to 0.
    glUniform2f(p.screenDepthToClip, zeroToOneDepth_ ? 1.0f : 2.0f,
                zeroToOneDepth_ ? 0.0f : -1.0f);
    p.uploadedViewport = viewportSerial_;
    counters_.uniformUploads += 2;
  }
  // The texture's alpha alone when one is bound, as Direct3D's default
  // stage 0 selects it; the diffuse alpha without one. Overlays (glyph
  // coverage, lines) multiply both.
  const float alphaFromDiffuse = (overlay || !stageTexture_) ? 1.0f : 0.0f;
  if (p.uploadedAlphaFromDiffuse != alphaFromDiffuse) {
    glUniform1f(p.screenAlphaFromDiffuse, alphaFromDiffuse);
    p.uploadedAlphaFromDiffuse = alphaFromDiffuse;
    ++counters_.uniformUploads;
  }
}

void GLDevice::PointAttributes(uint32_t buffer, uintptr_t offset, uint32_t stride,
                               uint32_t fvf) {
  if (gl_.attribBuffer == buffer && gl_.attribOffset == offset &&
      gl_.attribStride == stride && gl_.attribFvf == fvf)
    return;
  FlushDraws();
  counters_.stateCalls += 3;
  BindArrayBuffer(buffer);
  const auto at = [offset](uintptr_t field) { return reinterpret_cast<const void*>(offset + field); };
  if (fvf == kFvfSceneVertex) {
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), at(0));
    glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), at(12));
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), at(24));
  } else {
    glVertexAttribPointer(kAttribPosition, 4, GL_FLOAT, GL_FALSE, GLsizei(stride), at(0));
#if MOSA_GLES
    // Swizzled to R, G, B, A bytes as they went into the buffer.
    glVertexAttribPointer(kAttribDiffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), at(16));
#else
    // ARGB words are B, G, R, A bytes: GL_BGRA hands the shader r, g, b, a.
    glVertexAttribPointer(kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride),
                          at(16));
#endif
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), at(20));
  }
  if (gl_.attribFvf != fvf) {
    glEnableVertexAttribArray(kAttribPosition);
    glEnableVertexAttribArray(kAttribTexCoord);
    if (fvf == kFvfSceneVertex) {
      glEnableVertexAttribArray(kAttribNormal);
      glDisableVertexAttribArray(kAttribDiffuse);
      glVertexAttrib4f(kAttribDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    } else {
      glEnableVertexAttribArray(kAttribDiffuse);
      glDisableVertexAttribArray(kAttribNormal);
      glVertexAttrib4f(kAttribNormal, 0.0f, 0.0f, 1.0f, 0.0f);
    }
  }
  gl_.attribBuffer = buffer;
  gl_.attribOffset = offset;
  gl_.attribStride = stride;
  gl_.attribFvf = fvf;
}

bool GLDevice::StreamVertices(const void* data, uint32_t bytes, uint32_t stride,
                              uint32_t* firstVertex, uint32_t fvf) {
  // A ring in one buffer: each upload goes after the previous one, at a
  // multiple of its stride so the attribute pointers stay put; when the end
  // is reached the storage is orphaned rather than waited for.
  FlushDraws();
  uint32_t start = (streamUsed_ + stride - 1) / stride * stride;
  BindArrayBuffer(streamBuffer_);
  if (uint64_t{start} + bytes > streamCapacity_) {
    while (streamCapacity_ < bytes) streamCapacity_ *= 2;
    glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);
    start = 0;
  }
#if MOSA_GLES
  // WebGL2 maps no buffers: the vertices are written with glBufferSubData,
  // screen vertices with their colours swizzled on the way.
  const void* source = data;
  if (fvf == kFvfScreenVertex) {
    streamScratch_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    SwizzleScreenColors(streamScratch_.data(), bytes, stride);
    source = streamScratch_.data();
  }
  glBufferSubData(GL_ARRAY_BUFFER, start, bytes, source);
#else
  (void)fvf;
  void* target = glMapBufferRange(
      GL_ARRAY_BUFFER, start, bytes,
      GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (!target) return false;
  std::memcpy(target, data, bytes);
  glUnmapBuffer(GL_ARRAY_BUFFER);
#endif
  streamUsed_ = start + bytes;
  *firstVertex = start / stride;
  return true;
}

Result GLDevice::DrawOverlay(uint32_t glMode, const ScreenVertex* vertices, uint32_t count,
                             uint32_t texture) {
  const OverlayPiece piece{glMode, 0, count};
  return DrawOverlays(vertices, count, &piece, 1, texture);
}

Result GLDevice::DrawOverlays(const ScreenVertex* vertices, uint32_t count,
                              const OverlayPiece* pieces, size_t pieceCount, uint32_t texture) {
  if (!count || !pieceCount) return kOk;
  for (size_t k = 0; k < pieceCount; ++k)
    if (pieces[k].first > count || pieces[k].count > count - pieces[k].first) return kFail;
  const RenderStates saved = states_;
  states_.alphaBlendEnable = 1;
  states_.srcBlend = kBlendSrcAlpha;
  states_.destBlend = kBlendInvSrcAlpha;
  states_.zEnable = 0;
  states_.cullMode = kCullNone;
  statesDirty_ = true;
  uint32_t first = 0;
  Result result = kFail;
  if (StreamVertices(vertices, count * uint32_t(sizeof(ScreenVertex)), sizeof(ScreenVertex),
                     &first, kFvfScreenVertex)) {
    result = kOk;
    for (size_t k = 0; k < pieceCount && result == kOk; ++k)
      if (pieces[k].count)
        result = Draw(pieces[k].glMode, first + pieces[k].first, pieces[k].count, streamBuffer_,
                      0, sizeof(ScreenVertex), kFvfScreenVertex, DrawProgram::kOverlay, texture);
  }
  states_ = saved;
  statesDirty_ = true;
  return result;
}

// ---------------------------------------------------------------------------
// [SECTION] Resource bookkeeping

void GLDevice::ForgetTexture(GLTexture* texture) {
  // The device and its effects keep plain pointers to textures they do not own; a texture that
  // goes away must be taken out of all of them, or the next draw would follow a dangling pointer.
  if (stageTexture_ == texture) stageTexture_ = nullptr;
  for (GLEffect* effect : effects_) effect->ForgetTexture(texture);
}

void GLDevice::ForgetVertexBuffer(GLVertexBuffer* buffer) {
  // DrawPrimitive then fails until another source is set.
  if (streamSource_ == buffer) streamSource_ = nullptr;
}

// Registered effects are told about forgotten textures and about GL state resets. The device does
// not own them, so each has to be removed before it dies.
void GLDevice::AddEffect(GLEffect* effect) { effects_.push_back(effect); }

void GLDevice::RemoveEffect(GLEffect* effect) {
  effects_.erase(std::remove(effects_.begin(), effects_.end(), effect), effects_.end());
  // Without this the next draw would apply a pass of an effect that is gone; with null it uses the
  // fixed programs.
  if (activeEffect_ == effect) SetActivePass(nullptr);
}

// Takes effect at the next draw, which asks the effect for its program; null goes back to the
// fixed programs.
void GLDevice::SetActivePass(GLEffect* effect) { activeEffect_ = effect; }

}  // namespace Orka::Platform
