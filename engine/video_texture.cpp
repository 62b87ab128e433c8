// Video textures: playing a video file into a device texture from every
// device reset and every change of the file on disk, and copying the
// picture that is due when it is bound.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/texture.h"
#include "engine/zef.h"
#include "platform/services.h"
#include "platform/video/video_decoder.h"

namespace Orka::Zef {
namespace {

// The failure texts, each with its code in hexadecimal.
std::string Describe(const char* format, int32_t code) {
  char text[128];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(code));
  return text;
}

}  // namespace

CVideoTexture::CVideoTexture() = default;

// The decoding thread ends before the texture it feeds goes.
CVideoTexture::~CVideoTexture() { renderer_.reset(); }

void CVideoTexture::Fail(const std::string& text) {
  renderer_.reset();
  SetDeviceTexture(nullptr);
  failed_ = true;
  Platform::GetMessageBoxes().Show(text, kVideoCaption);
}

void CVideoTexture::OnResetDevice() {
  if (failed_) return;  // tried since the last loss; the message was shown
  renderer_.reset();
  SetDeviceTexture(nullptr);
  shownTime_ = -1.0;
  SetFrame(1.0f, 1.0f, 0.0f);
  if (GetFileName().empty()) return;
  Platform::DiagnosticString("Reading texture file " + GetFileName() + "\n");
  CZef* engine = GetEngine();
  Platform::Device* device = engine ? engine->GetDevice() : nullptr;
  if (!device) return;
  std::string failure;
  if (!StartPlayback(*device, &failure)) Fail(failure);
}

void CVideoTexture::ReloadFile() {
  if (GetFileName().empty()) return;
  CZef* engine = GetEngine();
  Platform::Device* device = engine ? engine->GetDevice() : nullptr;
  if (!device) return;
  Platform::DebugString("Reading texture file " + GetFileName() + " again: it changed\n");
  std::string failure;
  if (!StartPlayback(*device, &failure)) {
    Platform::ErrorString("ERROR: video file " + GetFileName() + " does not play (" + failure +
                          "); the last video stays\n");
    return;
  }
  failed_ = false;
}

bool CVideoTexture::StartPlayback(Platform::Device& device, std::string* failure) {
  const auto fail = [failure](const char* text, int32_t code) {
    *failure = Describe(text, code);
    return false;
  };
  Platform::VideoOpenError error;
  std::unique_ptr<Platform::VideoDecoder> decoder =
      Platform::VideoDecoder::Open(GetFileName(), &error);
  if (!decoder) {
    switch (error.step) {
      case Platform::VideoOpenStep::kStream:
        return fail("Could not find output pin!  hr=0x%x", error.code);
      case Platform::VideoOpenStep::kDecoder:
        return fail("Could not connect pins!  hr=0x%x", error.code);
      case Platform::VideoOpenStep::kUnsupported:
        *failure = "Video textures play only in the desktop player: " + GetFileName();
        return false;
      default:
        return fail("Could not add source filter to graph!  hr=0x%x", error.code);
    }
  }

  // Our devices take textures of any size; pictures are copied top row first.
  const VideoTextureLayout layout = ComputeVideoTextureFrame(
      decoder->Width(), decoder->Height(), false, VideoRows::kTopFirst);
  std::unique_ptr<Platform::Texture> texture =
      device.CreateTexture(layout.textureWidth, layout.textureHeight, 1,
                           Platform::Format::kX8R8G8B8, Platform::Pool::kDefault);
  if (!texture) return fail("Could not create the D3DX texture!  hr=0x%x", Platform::kFail);
  const Platform::SurfaceDesc desc = texture->GetLevelDesc(0);
  if (desc.width == 0 || desc.height == 0)
    return fail("Could not get level Description of D3DX texture! hr = 0x%x", Platform::kFail);
  if (desc.format != Platform::Format::kX8R8G8B8)
    return fail("Texture is format we can't handle! Format = 0x%x",
                static_cast<int32_t>(desc.format));

  std::unique_ptr<Platform::VideoPlayback> renderer(
      new (std::nothrow) Platform::VideoPlayback(std::move(decoder)));
  if (!renderer)
    return fail("Could not create texture renderer object!  hr=0x%x", Platform::kFail);
  if (!renderer->Start()) return fail("Could not run the DirectShow graph!  hr=0x%x", Platform::kFail);

  // The old decoding thread ends before the texture it fed goes.
  renderer_ = std::move(renderer);
  SetDeviceTexture(std::move(texture));
  SetFrame(layout.uExtent, layout.vExtent, layout.vOrigin);
  shownTime_ = -1.0;
  startMilliseconds_ = Platform::GetTimer().Milliseconds();
  return true;
}

void CVideoTexture::OnLostDevice() {
  failed_ = false;
  renderer_.reset();
  SetDeviceTexture(nullptr);
}

void CVideoTexture::OnBind() {
  Platform::Texture* texture = GetDeviceTexture();
  if (!renderer_ || !texture) return;
  Platform::Timer& timer = Platform::GetTimer();
  // The timer counts whole milliseconds (wrapping), so its reading stands
  // for the whole millisecond: a picture due within it is due now. That
  // keeps a video at the render's own frame rate on the render's frames.
  const uint32_t elapsed = timer.Milliseconds() - startMilliseconds_;
  const double seconds = (static_cast<double>(elapsed) + 0.999) / 1000.0;
  const Platform::VideoPicture* picture = renderer_->PictureAt(seconds, timer.FixedStep());
  if (!picture || picture->time == shownTime_) return;

  const Platform::SurfaceDesc desc = texture->GetLevelDesc(0);
  Platform::LockedRect locked;
  if (!Platform::Succeeded(texture->LockRect(0, &locked))) return;
  const uint32_t width = std::min(desc.width, picture->width);
  const uint32_t height = std::min(desc.height, picture->height);
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                picture->argb.data() + size_t(y) * picture->width, size_t(width) * 4);
  texture->UnlockRect(0);
  shownTime_ = picture->time;
}

}  // namespace Orka::Zef
