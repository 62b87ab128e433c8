// Reading captured videos back through libavformat and libavcodec.
#include "platform/output/video_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <memory>

#include "platform/video/ffmpeg_library.h"

namespace Orka::Platform {

namespace {

// Reads media files back through FFmpeg: stream facts, one picture, or the sound. Input owns the
// demuxer, decoder, packet and frame of one call and frees them on every return. LoadFfmpeg has to
// succeed before an Input is made, as its member initialisers already call the library; then comes
// Open, and for decoding OpenDecoder and Decode, which passes frames to a callback. Results are
// gathered in locals and moved to the caller at the end, so a failed call leaves the outputs
// untouched.
struct Input {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int stream = -1;
  ~Input() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
  bool Open(const std::string& path) {
    return packet && frame && avformat_open_input(&format, path.c_str(), nullptr, nullptr) == 0 &&
           avformat_find_stream_info(format, nullptr) >= 0;
  }
  bool OpenDecoder(AVMediaType type) {
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return false;
    codec = avcodec_alloc_context3(decoder);
    return codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
           avcodec_open2(codec, decoder, nullptr) == 0;
  }
  // Calls take(frame) for every decoded frame of the stream until it
  // returns false or the stream ends.
  template <class Take>
  void Decode(Take take) {
    bool more = true;
    auto drain = [&] {
      while (more && avcodec_receive_frame(codec, frame) == 0) more = take(frame);
    };
    while (more && av_read_frame(format, packet) >= 0) {
      // A packet can give no frame yet or several, hence the loop in drain; packets of other
      // streams are only released.
      if (packet->stream_index == stream && avcodec_send_packet(codec, packet) == 0) drain();
      av_packet_unref(packet);
    }
    // The null packet makes the decoder give up the frames it held back for reordering; without it
    // the last pictures could be missing.
    if (more && avcodec_send_packet(codec, nullptr) == 0) drain();
  }
};

// 46080 units of 1/15360 s are 3 s; 0 when the file states no duration.
double Seconds(const AVStream* stream) {
  return stream->duration == AV_NOPTS_VALUE ? 0.0 : stream->duration * av_q2d(stream->time_base);
}

}  // namespace

bool ProbeVideoFile(const std::string& path, VideoFileInfo* info) {
  if (!LoadFfmpeg()) return false;
  Input input;
  if (!info || !input.Open(path)) return false;
  VideoFileInfo found;
  found.container = input.format->iformat->name;
  int videoStream = -1;
  for (unsigned k = 0; k < input.format->nb_streams; ++k) {
    const AVStream* stream = input.format->streams[k];
    const AVCodecParameters* codec = stream->codecpar;
    // An empty codec name means none of that kind was seen yet, so the first video and the first
    // audio stream are described and further ones passed over.
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO && found.videoCodec.empty()) {
      videoStream = int(k);
      found.videoCodec = avcodec_get_name(codec->codec_id);
      const char* format = av_get_pix_fmt_name(AVPixelFormat(codec->format));
      found.pixelFormat = format ? format : "";
      found.width = uint32_t(codec->width);
      found.height = uint32_t(codec->height);
      found.frameRate = av_q2d(stream->avg_frame_rate);
      found.videoSeconds = Seconds(stream);
    } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO && found.audioCodec.empty()) {
      found.audioCodec = avcodec_get_name(codec->codec_id);
      found.sampleRate = uint32_t(codec->sample_rate);
      found.channels = uint32_t(codec->ch_layout.nb_channels);
      found.audioSeconds = Seconds(stream);
    }
  }
  // Counts packets without decoding them; with no video stream, videoStream is still -1 and
  // nothing is counted.
  while (av_read_frame(input.format, input.packet) >= 0) {
    if (input.packet->stream_index == videoStream) ++found.videoFrames;
    av_packet_unref(input.packet);
  }
  *info = found;
  return true;
}

bool DecodeVideoPicture(const std::string& path, uint64_t index, Image* picture) {
  if (!LoadFfmpeg()) return false;
  Input input;
  if (!picture || !input.Open(path) || !input.OpenDecoder(AVMEDIA_TYPE_VIDEO)) return false;
  uint64_t seen = 0;
  bool found = false;
  input.Decode([&](AVFrame* frame) {
    // Frames come out in display order, so for index 2 the first two calls pass and the third
    // converts. Past the end, found stays false and *picture keeps its value.
    if (seen++ != index) return true;
    const int width = frame->width, height = frame->height;
    SwsContext* scale = sws_getContext(width, height, AVPixelFormat(frame->format), width, height,
                                       AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scale) return false;
    Image decoded;
    decoded.width = uint32_t(width);
    decoded.height = uint32_t(height);
    decoded.argb.resize(size_t(width) * size_t(height));
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(decoded.argb.data())};
    const int stride[1] = {width * 4};
    sws_scale(scale, frame->data, frame->linesize, 0, height, target, stride);
    sws_freeContext(scale);
    *picture = std::move(decoded);
    found = true;
    return false;
  });
  return found;
}

bool DecodeVideoSound(const std::string& path, std::vector<float>* samples, uint32_t* channels) {
  if (!LoadFfmpeg()) return false;
  Input input;
  if (!samples || !input.Open(path) || !input.OpenDecoder(AVMEDIA_TYPE_AUDIO)) return false;
  const int count = input.codec->ch_layout.nb_channels;
  // The loop below reads one plane of floats per channel, so other sample formats are refused.
  if (input.codec->sample_fmt != AV_SAMPLE_FMT_FLTP || count <= 0) return false;
  // The demuxer leaves out the encoder's priming at the start; the padding
  // of the last encoder frame is cut here, at the stream's duration.
  const AVStream* stream = input.format->streams[input.stream];
  // In samples per channel: 1500 units of 1/1000 s at 48000 Hz are 72000. Without a stated
  // duration nothing is cut.
  const int64_t length =
      stream->duration == AV_NOPTS_VALUE
          ? INT64_MAX
          : av_rescale_q(stream->duration, stream->time_base, AVRational{1, input.codec->sample_rate});
  std::vector<float> decoded;
  int64_t taken = 0;
  input.Decode([&](AVFrame* frame) {
    // With a length of 2500 and frames of 1024, the third gives 452 samples and Decode is told to
    // stop.
    for (int n = 0; n < frame->nb_samples && taken < length; ++n, ++taken)
      for (int c = 0; c < count; ++c) decoded.push_back(reinterpret_cast<const float*>(frame->data[c])[n]);
    return taken < length;
  });
  *samples = std::move(decoded);
  if (channels) *channels = uint32_t(count);
  return true;
}

}  // namespace Orka::Platform
