// Textures and vertex buffers of the GL device.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_resources.h"
#include "platform/image/image_file.h"
#include "platform/image/mip_level.h"

namespace Orka::Platform {

// ---------------------------------------------------------------------------
// GLTexture

GLTexture::GLTexture(std::shared_ptr<GLDeviceLink> link, Format format)
    : link_(std::move(link)), format_(format) {}

std::unique_ptr<GLTexture> GLTexture::Create(std::shared_ptr<GLDeviceLink> link, uint32_t width,
                                             uint32_t height, uint32_t levels, Format format) {
  if (!link || !link->device) return nullptr;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (!DeviceRules::AcceptsTexture(width, height, format, uint32_t(std::max(0, maxSize))))
    return nullptr;
  levels = DeviceRules::TextureLevels(width, height, levels);

  std::unique_ptr<GLTexture> texture(new GLTexture(std::move(link), format));
  GLDevice* device = texture->link_->device;
  glGenTextures(1, &texture->name_);
  device->EditTexture(texture->name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
  // How the texture is filtered and addressed is the sampler state of the
  // stage it is bound to (the device's sampler objects), not the texture's.
#if !MOSA_GLES
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
  if (format == Format::kX8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
#endif
  texture->levels_.resize(levels);
  uint32_t w = width, h = height;
  for (uint32_t level = 0; level < levels; ++level) {
    texture->levels_[level].width = w;
    texture->levels_[level].height = h;
    glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  // A level GL could not allocate has no size (asked without taking the
  // error flag, which belongs to whoever reads it). The destructor deletes
  // the name.
#if !MOSA_GLES  // ES 3.0 cannot ask; WebGL reports a failed allocation as lost context
  GLint allocated = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &allocated);
  if (uint32_t(allocated) != width) return nullptr;
#endif
  return texture;
}

GLTexture::~GLTexture() {
  if (GLDevice* device = link_ ? link_->device : nullptr) {
    device->ForgetTexture(this);
    device->DeleteTexture(name_);
  }
}

SurfaceDesc GLTexture::GetLevelDesc(uint32_t level) const {
  if (level >= levels_.size()) return SurfaceDesc{};
  return SurfaceDesc{format_, levels_[level].width, levels_[level].height};
}

Result GLTexture::LockRect(uint32_t level, LockedRect* out, bool readOnly) {
  GLDevice* device = link_->device;
  if (!device || !out || level >= levels_.size() || levels_[level].locked) return kFail;
  Level& l = levels_[level];
  if (l.texels.empty()) {
    // First lock: fetch what GL holds (a decoded file, derived mip levels),
    // with what was written since the last draw uploaded first.
    UploadWrittenLevels();
    try {
      l.texels.resize(size_t(l.width) * l.height);
    } catch (const std::bad_alloc&) {
      return kFail;
    }
    ReadLevel(uint32_t(level), l.texels.data());
  }
  l.locked = true;
  l.readOnly = readOnly;
  out->pitch = int32_t(l.width * 4);
  out->bits = l.texels.data();
  return kOk;
}

Result GLTexture::UnlockRect(uint32_t level) {
  GLDevice* device = link_->device;
  if (!device || level >= levels_.size() || !levels_[level].locked) return kFail;
  Level& l = levels_[level];
  l.locked = false;
  if (l.readOnly) return kOk;
  l.written = true;
  l.pending = true;
  return kOk;
}

void GLTexture::UploadWrittenLevels() {
  bool topUploaded = false;
  for (size_t level = 0; level < levels_.size(); ++level) {
    Level& l = levels_[level];
    if (!l.pending || l.locked) continue;
    link_->device->EditTexture(name_);
    UploadLevel(uint32_t(level), l.texels.data());
    l.pending = false;
    topUploaded = topUploaded || level == 0;
  }
  // A program that fills only the top level still gets usable mip levels
  // (otherwise minified draws would sample undefined texels); once it
  // writes lower levels itself, they are left as written.
  if (topUploaded) {
    const bool lowerWritten = std::any_of(levels_.begin() + 1, levels_.end(),
                                          [](const Level& other) { return other.written; });
    if (!lowerWritten) GenerateLowerLevels(levels_[0].texels.data());
  }
}

void GLTexture::GenerateLowerLevels(const uint32_t* top) {
  if (levels_.size() < 2) return;
  link_->device->EditTexture(name_);
  // Filtered here rather than by glGenerateMipmap, with the same texels as
  // a result (see mip_level.h).
  std::vector<uint32_t> upper, lower;
  const uint32_t* source = top;
  for (size_t level = 1; level < levels_.size(); ++level) {
    const Level& above = levels_[level - 1];
    Level& l = levels_[level];
    lower.resize(size_t(l.width) * l.height);
    MakeLowerLevel(source, above.width, above.height, lower.data());
    UploadLevel(uint32_t(level), lower.data());
    upper.swap(lower);
    source = upper.data();
  }
  // CPU copies of the lower levels are stale now; the next lock reads GL.
  for (size_t level = 1; level < levels_.size(); ++level)
    if (!levels_[level].locked) std::vector<uint32_t>().swap(levels_[level].texels);
}

void GLTexture::UploadImage(const uint32_t* argb) {
  Level& top = levels_[0];
  link_->device->EditTexture(name_);
  UploadLevel(0, argb);
  std::vector<uint32_t>().swap(top.texels);
  GenerateLowerLevels(argb);
}

void GLTexture::UploadLevel(uint32_t level, const uint32_t* argb) {
  const Level& l = levels_[level];
#if MOSA_GLES
  // No swizzles in WebGL2: the texels go in as R, G, B, A bytes, with the
  // alpha of an X8R8G8B8 texture set.
  // One scratch level for all textures: the web player has one thread.
  static std::vector<uint32_t> scratch;
  const uint32_t alpha = format_ == Format::kX8R8G8B8 ? 0xFF000000u : 0;
  scratch.resize(size_t(l.width) * l.height);
  for (size_t i = 0; i < scratch.size(); ++i) scratch[i] = SwapRedBlue(argb[i]) | alpha;
  argb = scratch.data();
#endif
  glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(l.width), GLsizei(l.height),
                  GL_RGBA, GL_UNSIGNED_BYTE, argb);
}

void GLTexture::ReadLevel(uint32_t level, uint32_t* argb) {
  GLDevice* device = link_->device;
#if MOSA_GLES
  // No glGetTexImage in ES: the level is read through a framebuffer.
  const Level& l = levels_[level];
  device->FlushDraws();
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, GLint(level));
  glReadPixels(0, 0, GLsizei(l.width), GLsizei(l.height), GL_RGBA, GL_UNSIGNED_BYTE, argb);
  glBindFramebuffer(GL_FRAMEBUFFER, device->framebuffer_);
  glDeleteFramebuffers(1, &framebuffer);
  for (size_t i = 0, n = size_t(l.width) * l.height; i < n; ++i) argb[i] = SwapRedBlue(argb[i]);
#else
  device->EditTexture(name_);
  glGetTexImage(GL_TEXTURE_2D, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE, argb);
#endif
}

// ---------------------------------------------------------------------------
// GLVertexBuffer

GLVertexBuffer::GLVertexBuffer(std::shared_ptr<GLDeviceLink> link, uint32_t fvf)
    : link_(std::move(link)), fvf_(fvf) {}

std::unique_ptr<GLVertexBuffer> GLVertexBuffer::Create(std::shared_ptr<GLDeviceLink> link,
                                                       uint32_t bytes, uint32_t fvf) {
  if (!link || !link->device || !DeviceRules::AcceptsVertexBuffer(bytes)) return nullptr;
  std::unique_ptr<GLVertexBuffer> buffer(new GLVertexBuffer(std::move(link), fvf));
  try {
    buffer->data_.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  glGenBuffers(1, &buffer->name_);
  buffer->link_->device->BindArrayBuffer(buffer->name_);
  buffer->Upload();
  GLint allocated = 0;  // as for textures: storage GL could not allocate has no size
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &allocated);
  if (uint32_t(allocated) != bytes) return nullptr;  // the destructor deletes the name
  return buffer;
}

GLVertexBuffer::~GLVertexBuffer() {
  if (GLDevice* device = link_ ? link_->device : nullptr) {
    device->FlushDraws();
    device->ForgetVertexBuffer(this);
    if (device->gl_.arrayBuffer == name_) device->gl_.arrayBuffer = 0;
    if (device->gl_.attribBuffer == name_) device->gl_.attribBuffer = ~0u;
    glDeleteBuffers(1, &name_);
  }
}

Result GLVertexBuffer::Lock(void** data, bool readOnly) {
  if (!link_->device || !data || locked_) return kFail;
  locked_ = true;
  readOnly_ = readOnly;
  *data = data_.data();
  return kOk;
}

Result GLVertexBuffer::Unlock() {
  GLDevice* device = link_->device;
  if (!device || !locked_) return kFail;
  locked_ = false;
  if (readOnly_) return kOk;
  device->FlushDraws();  // waiting draws were made with the old contents
  device->BindArrayBuffer(name_);
  Upload();
  return kOk;
}

void GLVertexBuffer::Upload() {
  // Orphans the old storage so an upload never waits for draws still using it.
#if MOSA_GLES
  if (fvf_ == kFvfScreenVertex) {
    // Colours as R, G, B, A bytes (see gl_api.h).
    std::vector<uint8_t> swizzled(data_);
    SwizzleScreenColors(swizzled.data(), swizzled.size(), sizeof(ScreenVertex));
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(swizzled.size()), swizzled.data(), GL_STATIC_DRAW);
    return;
  }
#endif
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data_.size()), data_.data(), GL_STATIC_DRAW);
}

// ---------------------------------------------------------------------------
// Device entry points

std::unique_ptr<Texture> GLDevice::CreateTexture(uint32_t width, uint32_t height,
                                                 uint32_t levels, Format format, Pool) {
  return GLTexture::Create(link_, width, height, levels, format);
}

std::unique_ptr<Texture> GLDevice::CreateTextureFromFile(const std::string& path, Pool) {
  Image image;
  if (!DecodeImageFile(path, &image)) return nullptr;
  auto texture = GLTexture::Create(link_, image.width, image.height, 0, Format::kA8R8G8B8);
  if (!texture) return nullptr;
  texture->UploadImage(image.argb.data());
  return texture;
}

std::unique_ptr<VertexBuffer> GLDevice::CreateVertexBuffer(uint32_t bytes, uint32_t fvf, Pool) {
  return GLVertexBuffer::Create(link_, bytes, fvf);
}

}  // namespace Orka::Platform
