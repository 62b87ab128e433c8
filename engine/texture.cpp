// File textures, their loading on device reset, the texture cache by file
// name and the engine's request for a file texture.
#include "engine/texture.h"

#include <map>

#include "engine/zef.h"
#include "platform/services.h"

namespace Orka::Zef {
namespace {

// File name (exact bytes) to the one shared texture of that file.
std::map<std::string, CTexture*>& TextureCache() {
  static std::map<std::string, CTexture*> cache;
  return cache;
}

uint32_t PowerOfTwoAtLeast2(uint32_t n) {
  uint32_t p = 2;
  while (p < n && p < 0x80000000u) p <<= 1;
  return p;
}

}  // namespace

CTexture::CTexture() = default;

CTexture::~CTexture() {
  // Only the cache entry that refers to this object goes: textures that were
  // never shared may carry the name of one that is.
  auto& cache = TextureCache();
  auto entry = cache.find(fileName_);
  if (entry != cache.end() && entry->second == this) cache.erase(entry);
  if (CZef* engine = GetEngine()) engine->ForgetTexture(this);
}

void CTexture::OnResetDevice() {
  // A texture without a file (the placeholder, a procedural texture) has
  // nothing to load; what its owner gave it stays.
  if (fileName_.empty()) return;
  texture_.reset();
  SetFrame(1.0f, 1.0f, 0.0f);
  Platform::DiagnosticString("Reading texture file " + fileName_ + "\n");
  CZef* engine = GetEngine();
  Platform::Device* device = engine ? engine->GetDevice() : nullptr;
  if (!device) return;
  // Null when the file is missing or not an image: drawing goes untextured.
  texture_ = device->CreateTextureFromFile(fileName_, Platform::Pool::kDefault);
}

void CTexture::ReloadFile() {
  if (fileName_.empty() || IsVideoFileName(fileName_)) return;
  CZef* engine = GetEngine();
  Platform::Device* device = engine ? engine->GetDevice() : nullptr;
  if (!device) return;
  Platform::DebugString("Reading texture file " + fileName_ + " again: it changed\n");
  std::unique_ptr<Platform::Texture> fresh =
      device->CreateTextureFromFile(fileName_, Platform::Pool::kDefault);
  if (!fresh) {
    Platform::ErrorString("ERROR: texture file " + fileName_ +
                          " does not load; the last picture stays\n");
    return;
  }
  texture_ = std::move(fresh);
  SetFrame(1.0f, 1.0f, 0.0f);
}

void CTexture::OnLostDevice() {
  if (!fileName_.empty()) texture_.reset();
}

void CTexture::SetDeviceTexture(std::unique_ptr<Platform::Texture> texture) {
  texture_ = std::move(texture);
}

void CTexture::SetFrame(float uExtent, float vExtent, float vOrigin) {
  uExtent_ = uExtent;
  vExtent_ = vExtent;
  vOrigin_ = vOrigin;
}

void CTexture::ShareAs(const std::string& fileName) {
  fileName_ = fileName;
  holders_ = 1;
  TextureCache()[fileName_] = this;
}

void CTexture::Discard() {
  if (holders_ <= 0) return;
  if (--holders_ == 0) delete this;
}

CTexture* CZef::GetTexture(const std::string& fileName) {
  auto& cache = TextureCache();
  auto entry = cache.find(fileName);
  if (entry != cache.end() && entry->second) {
    ++entry->second->holders_;
    return entry->second;
  }
  CTexture* texture =
      IsVideoFileName(fileName) ? videoTextureBuilder_.Create() : textureBuilder_.Create();
  if (!texture) return &placeholder_;  // out of memory: draws untextured
  texture->ShareAs(fileName);
  return texture;
}

void CZef::ReleaseTexture(CTexture* texture) {
  if (texture) texture->Discard();
}

void CZef::ForgetTexture(const CTexture* texture) {
  if (currentTexture_ == texture) currentTexture_ = nullptr;
}

bool IsVideoFileName(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = fileName.substr(dot);
  for (const char* video : {".mpeg", ".mpg", ".asf", ".avi", ".wmf", ".mkv", ".mp4"})
    if (extension == video) return true;
  return false;
}

VideoTextureLayout ComputeVideoTextureFrame(uint32_t videoWidth, uint32_t videoHeight,
                                            bool powerOfTwoOnly, VideoRows rows) {
  VideoTextureLayout layout;
  layout.textureWidth = videoWidth;
  layout.textureHeight = videoHeight;
  if (powerOfTwoOnly) {
    layout.textureWidth = PowerOfTwoAtLeast2(videoWidth);
    layout.textureHeight = PowerOfTwoAtLeast2(videoHeight);
  }
  const float height = static_cast<float>(videoHeight) / static_cast<float>(layout.textureHeight);
  layout.uExtent = static_cast<float>(videoWidth) / static_cast<float>(layout.textureWidth);
  if (rows == VideoRows::kTopFirst) {
    layout.vOrigin = 0.0f;
    layout.vExtent = height;
  } else {
    // The image's top row lies at the bottom of its part of the texture.
    layout.vOrigin = height;
    layout.vExtent = -height;
    if (!powerOfTwoOnly) layout.vOrigin = 0.0f;
  }
  return layout;
}

CTexture* FindCachedTexture(const std::string& fileName) {
  auto& cache = TextureCache();
  auto entry = cache.find(fileName);
  return entry == cache.end() ? nullptr : entry->second;
}

void ReloadChangedTextures(const std::vector<std::string>& changed) {
  for (const std::string& fileName : changed) {
    if (CTexture* texture = FindCachedTexture(fileName)) texture->ReloadFile();
  }
}

size_t CachedTextureCount() { return TextureCache().size(); }

void DestroyCachedTextures() {
  auto& cache = TextureCache();
  while (!cache.empty()) {
    CTexture* texture = cache.begin()->second;
    cache.erase(cache.begin());
    delete texture;
  }
}

}  // namespace Orka::Zef
