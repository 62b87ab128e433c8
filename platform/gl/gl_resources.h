// The GL device's textures and vertex buffers. Each keeps a CPU copy of
// what the program locked, so locks hand out plain memory. A vertex
// buffer uploads it at unlock; a texture uploads it when a draw first
// samples it after a write, so texels rewritten many times between draws
// go to GL once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/device.h"
#include "platform/gl/gl_device.h"

namespace Orka::Platform {

// A 2D texture of 32-bit ARGB texels. The texels are stored as GL_RGBA
// bytes (B, G, R, A in memory) and the texture swizzles red and blue back;
// X8R8G8B8 textures also read alpha as 1. Under ES (no swizzles) they are
// swapped at upload and back at read-back instead.
class GLTexture final : public Texture {
 public:
  // Null when the size, the level count or the format is not usable.
  static std::unique_ptr<GLTexture> Create(std::shared_ptr<GLDeviceLink> link, uint32_t width,
                                           uint32_t height, uint32_t levels, Format format);
  ~GLTexture() override;

  SurfaceDesc GetLevelDesc(uint32_t level) const override;
  uint32_t GetLevelCount() const override { return uint32_t(levels_.size()); }
  Result LockRect(uint32_t level, LockedRect* out, bool readOnly = false) override;
  Result UnlockRect(uint32_t level) override;

  uint32_t Name() const { return name_; }
  // False for a texture made by another device, or one that outlived its
  // device: its GL name means nothing here.
  bool BelongsTo(const GLDevice* device) const { return device && link_->device == device; }
  // Uploads the levels written since their last upload (and derives the
  // lower levels when only the top one is written by the program). Draws
  // call it before they bind the texture.
  void UploadWrittenLevels();
  // Uploads a whole level 0 image (width x height ARGB texels) and derives
  // the other levels from it.
  void UploadImage(const uint32_t* argb);

 private:
  struct Level {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> texels;  // empty until first locked
    bool locked = false, readOnly = false;
    bool written = false;  // the program wrote this level itself
    bool pending = false;  // written since its last upload
  };

  GLTexture(std::shared_ptr<GLDeviceLink> link, Format format);
  // Derives every level below the top one from the top level's texels.
  void GenerateLowerLevels(const uint32_t* top);
  // Writes a whole level of ARGB texels into the bound texture (bound by
  // EditTexture), and reads one back from GL.
  void UploadLevel(uint32_t level, const uint32_t* argb);
  void ReadLevel(uint32_t level, uint32_t* argb);

  std::shared_ptr<GLDeviceLink> link_;
  Format format_;
  uint32_t name_ = 0;
  std::vector<Level> levels_;
};

class GLVertexBuffer final : public VertexBuffer {
 public:
  static std::unique_ptr<GLVertexBuffer> Create(std::shared_ptr<GLDeviceLink> link,
                                                uint32_t bytes, uint32_t fvf);
  ~GLVertexBuffer() override;

  uint32_t GetSize() const override { return uint32_t(data_.size()); }
  uint32_t GetFvf() const override { return fvf_; }
  Result Lock(void** data, bool readOnly = false) override;
  Result Unlock() override;

  uint32_t Name() const { return name_; }
  bool BelongsTo(const GLDevice* device) const { return device && link_->device == device; }

 private:
  GLVertexBuffer(std::shared_ptr<GLDeviceLink> link, uint32_t fvf);
  // Hands the CPU copy to the bound GL buffer.
  void Upload();

  std::shared_ptr<GLDeviceLink> link_;
  uint32_t fvf_;
  uint32_t name_ = 0;
  std::vector<uint8_t> data_;
  bool locked_ = false, readOnly_ = false;
};

}  // namespace Orka::Platform
