// Video files in the web player: not decoded (FFmpeg is a desktop
// library). Opening a video says so; the texture then shows nothing and
// the demo plays on.
#include "platform/video/video_decoder.h"

namespace Orka::Platform {

struct VideoDecoder::State {};

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string&, VideoOpenError* error) {
  if (error) *error = VideoOpenError{VideoOpenStep::kUnsupported, 0};
  return nullptr;
}

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoDecoder::~VideoDecoder() = default;
uint32_t VideoDecoder::Width() const { return 0; }
uint32_t VideoDecoder::Height() const { return 0; }
bool VideoDecoder::Next(VideoPicture*) { return false; }

VideoPlayback::VideoPlayback(std::unique_ptr<VideoDecoder> decoder)
    : decoder_(std::move(decoder)), width_(0), height_(0) {}
VideoPlayback::~VideoPlayback() = default;
bool VideoPlayback::Start() { return false; }
void VideoPlayback::Run() {}
const VideoPicture* VideoPlayback::PictureAt(double, bool) { return nullptr; }

}  // namespace Orka::Platform
