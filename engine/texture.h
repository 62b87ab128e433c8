// Orka::Zef::CTexture: an image file as a device texture, with the
// texture-coordinate frame its image lies in, and the process-wide cache
// that makes every request for one file name yield the same object.
//
// A file texture loads its file at every device reset and releases it at
// every loss (file textures live in the default pool). Requests through
// CZef::GetTexture share one object per exact file name and count their
// holders; each holder gives its texture back with Discard(), and the last
// one destroys it and its cache entry. Textures made directly (the engine's
// placeholder, procedural textures) belong to whoever made them and are not
// counted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/zef_resource.h"
#include "platform/device.h"

namespace Orka::Zef {

class CTexture : public CZefResource {
 public:
  static constexpr const char* kClassName = "Orka::Zef::CTexture";

  CTexture();
  ~CTexture() override;

  // Loads the file into a device texture: null when the name is empty or
  // the file does not load (drawing then happens untextured).
  void OnResetDevice() override;
  // Releases a texture loaded from the file.
  void OnLostDevice() override;
  void OnDestroyDevice() override {}

  // The device texture, or null when not loaded or loading failed.
  Platform::Texture* GetDeviceTexture() const { return texture_.get(); }
  // Hands the object a device texture its owner made (a managed texture of
  // a procedural generator). It is kept across device losses and resets
  // when the object has no file to reload it from.
  void SetDeviceTexture(std::unique_ptr<Platform::Texture> texture);

  const std::string& GetFileName() const { return fileName_; }

  // The texture-coordinate frame of the image: u of its right edge (the left
  // edge is 0), v of its top edge, and its signed height in v (the bottom
  // edge is vOrigin + vExtent).
  float GetUExtent() const { return uExtent_; }
  float GetVExtent() const { return vExtent_; }
  float GetVOrigin() const { return vOrigin_; }

  // A holder gives the texture back. The last holder of a shared texture
  // destroys it; a texture that is not shared is left to its owner.
  void Discard();
  // Holders of a shared texture; 0 for one that is not shared.
  int GetHolderCount() const { return holders_; }

 protected:
  void SetFrame(float uExtent, float vExtent, float vOrigin);

 private:
  friend class CZef;
  // Enters the texture in the cache under fileName as its first holder.
  void ShareAs(const std::string& fileName);

  std::unique_ptr<Platform::Texture> texture_;
  std::string fileName_;
  float uExtent_ = 1.0f;
  float vExtent_ = 1.0f;
  float vOrigin_ = 0.0f;
  int holders_ = 0;
};

// A texture whose file is a video. Video decoding is not built in, so this
// kind loads its file like a plain texture; what it adds is the frame a
// video's texture needs (see ComputeVideoTextureFrame).
class CVideoTexture : public CTexture {
 public:
  static constexpr const char* kClassName = "Orka::Zef::CVideoTexture";

  CVideoTexture() = default;
};

// The frame of a video of the given size in a texture made for it. Video
// rows arrive bottom row first, so v runs upwards. When the device needs
// power-of-two textures, the texture is rounded up (each side at least 2)
// and the image covers only its top-left part.
struct VideoTextureLayout {
  uint32_t textureWidth = 0, textureHeight = 0;
  float uExtent = 1.0f, vExtent = -1.0f, vOrigin = 0.0f;
};
VideoTextureLayout ComputeVideoTextureFrame(uint32_t videoWidth, uint32_t videoHeight,
                                            bool powerOfTwoOnly);

// True for the extensions that mark a video file: ".mpeg", ".mpg", ".asf",
// ".avi", ".wmf", ".mkv" (compared exactly, from the last dot).
bool IsVideoFileName(const std::string& fileName);

// The shared texture cached under fileName (exact bytes), or null.
CTexture* FindCachedTexture(const std::string& fileName);
// How many file names the cache holds.
size_t CachedTextureCount();
// Destroys every shared texture still cached, whatever its holders (at
// shutdown, and between tests).
void DestroyCachedTextures();

}  // namespace Orka::Zef
