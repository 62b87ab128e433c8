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
#include <vector>

#include "engine/zef_resource.h"
#include "platform/device.h"

namespace Orka::Platform {
class VideoPlayback;
}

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
  // Loads the file again after it changed on disk. A file that does not
  // load now (half written, removed, broken) leaves the picture of the last
  // load in place. Nothing for a texture without a file, or without a
  // device; a video texture plays its file anew.
  virtual void ReloadFile();
  void OnDestroyDevice() override {}
  // Called by the engine each time it binds the texture for drawing;
  // nothing for a texture whose texels only change when it is made.
  virtual void OnBind() {}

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

// A texture whose file is a video: at every device reset it plays the video
// once from its start into a texture of the video's size, decoded ahead on
// a thread of its own; at every loss it stops and releases the texture.
// Each time the engine binds it, it shows the picture due by the timer
// since the reset. Under a fixed-step clock (offline rendering) it waits
// for that picture, so a rendered video texture depends on the time alone.
// Failures are shown in message boxes captioned kVideoCaption; the texture
// then stays null and draws untextured.
class CVideoTexture : public CTexture {
 public:
  static constexpr const char* kClassName = "Orka::Zef::CVideoTexture";
  static constexpr const char* kVideoCaption = "DirectShow Texture3D9 Sample";

  CVideoTexture();
  ~CVideoTexture() override;

  void OnResetDevice() override;
  void OnLostDevice() override;
  // The file changed on disk: the new video plays from its start in place
  // of the old, as after a reset. One that does not play now (half written,
  // removed, broken) leaves the old video playing, with a line on the debug
  // output instead of a message box.
  void ReloadFile() override;

  // Copies the picture due now into the texture, when a new one is due.
  void OnBind() override;

 private:
  // Opens the file and starts playing it into a new texture, which then
  // replaces the one shown; true when it does. Otherwise nothing changes
  // and *failure says why (the message box text, with its code).
  bool StartPlayback(Platform::Device& device, std::string* failure);
  void Fail(const std::string& text);

  std::unique_ptr<Platform::VideoPlayback> renderer_;
  uint32_t startMilliseconds_ = 0;
  // When the picture in the texture is due; negative before the first.
  double shownTime_ = -1.0;
  // Failed since the last device loss: its other holders' requests to load
  // it do not show the message again.
  bool failed_ = false;
};

// Which way the rows of a video picture arrive in its texture.
enum class VideoRows { kBottomFirst, kTopFirst };

// The frame of a video of the given size in a texture made for it. Rows
// that arrive bottom row first make v run upwards. When the device needs
// power-of-two textures, the texture is rounded up (each side at least 2)
// and the image covers only its top-left part.
struct VideoTextureLayout {
  uint32_t textureWidth = 0, textureHeight = 0;
  float uExtent = 1.0f, vExtent = -1.0f, vOrigin = 0.0f;
};
VideoTextureLayout ComputeVideoTextureFrame(uint32_t videoWidth, uint32_t videoHeight,
                                            bool powerOfTwoOnly, VideoRows rows);

// True for the extensions that mark a video file: ".mpeg", ".mpg", ".asf",
// ".avi", ".wmf", ".mkv" and ".mp4" (compared exactly, from the last dot).
bool IsVideoFileName(const std::string& fileName);

// The shared texture cached under fileName (exact bytes), or null.
CTexture* FindCachedTexture(const std::string& fileName);
// Loads again the cached textures of the files among changed (file names
// as requested), once per frame.
void ReloadChangedTextures(const std::vector<std::string>& changed);
// How many file names the cache holds.
size_t CachedTextureCount();
// Destroys every shared texture still cached, whatever its holders (at
// shutdown, and between tests).
void DestroyCachedTextures();

}  // namespace Orka::Zef
