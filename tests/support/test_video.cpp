// Encoding solid-colour test videos through libavformat and libavcodec.
#include "tests/support/test_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <memory>

#include "platform/video/ffmpeg_library.h"

namespace Orka::Testing {
namespace {

// Encodes a list of colours as a short MPEG-4 video, one frame per colour. WriteSolidColourVideo
// sets up container, stream and encoder in an Output, then repaints one YUV frame for each colour
// and sends it to the encoder, with Drain moving finished packets into the file after each send.
// FFmpeg must be loaded before an Output is made, because its member initialisers already call
// into the library. Its destructor releases whatever exists by then, so the early returns need no
// clean-up of their own.
struct Output {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  ~Output() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      // The file handle comes from avio_open and is not closed by avformat_free_context, so it has
      // to go first, while format still holds it.
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
  bool Drain(AVStream* stream) {
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      // Both are normal ends: EAGAIN means the encoder wants another frame, EOF that a flush has
      // delivered everything.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return false;
      // The encoder counts in frames, but writing the header may change the stream's time base.
      // With 1/1000 s ticks at 25 fps, frame 3 becomes 120.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }
};

// BT.601 limited range, as the decoder's converter expects for yuv420p.
void ToYuv(uint32_t argb, uint8_t* y, uint8_t* u, uint8_t* v) {
  // Alpha is dropped. The .5 in each offset turns truncation into rounding: pure red gives y 82, u
  // 90, v 240.
  const double r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  *y = uint8_t(16.5 + 0.257 * r + 0.504 * g + 0.098 * b);
  *u = uint8_t(128.5 - 0.148 * r - 0.291 * g + 0.439 * b);
  *v = uint8_t(128.5 + 0.439 * r - 0.368 * g - 0.071 * b);
}

}  // namespace

bool WriteSolidColourVideo(const std::string& path, uint32_t width, uint32_t height, uint32_t fps,
                           const std::vector<uint32_t>& colours, std::string* error,
                           uint32_t topBand) {
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (std::string why; !Orka::Platform::LoadFfmpeg(&why)) return fail("no FFmpeg: " + why);
  av_log_set_level(AV_LOG_ERROR);  // the encoder's remarks are no test output
  Output out;
  if (!out.frame || !out.packet) return fail("out of memory");
  if (avformat_alloc_output_context2(&out.format, nullptr, nullptr, path.c_str()) < 0)
    return fail("no container for " + path);
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) return fail("no MPEG-4 encoder");
  AVStream* stream = avformat_new_stream(out.format, nullptr);
  out.codec = avcodec_alloc_context3(encoder);
  if (!stream || !out.codec) return fail("out of memory");
  out.codec->width = int(width);
  out.codec->height = int(height);
  // One tick is one frame, which lets the frame index serve as pts.
  out.codec->time_base = AVRational{1, int(fps)};
  out.codec->framerate = AVRational{int(fps), 1};
  out.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // A group of one picture makes every frame a key frame.
  out.codec->gop_size = 1;
  out.codec->max_b_frames = 0;
  out.codec->flags |= AV_CODEC_FLAG_QSCALE;
  out.codec->global_quality = FF_QP2LAMBDA * 2;
  // Such containers keep the codec's header in the file header; the flag must be set before the
  // encoder is opened.
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
    out.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(out.codec, encoder, nullptr) < 0) return fail("cannot open the encoder");
  if (avcodec_parameters_from_context(stream->codecpar, out.codec) < 0) return fail("parameters");
  stream->time_base = out.codec->time_base;
  stream->avg_frame_rate = out.codec->framerate;
  if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
    return fail("cannot write " + path);
  if (avformat_write_header(out.format, nullptr) < 0) return fail("cannot write the header");

  out.frame->format = AV_PIX_FMT_YUV420P;
  out.frame->width = int(width);
  out.frame->height = int(height);
  if (av_frame_get_buffer(out.frame, 0) < 0) return fail("out of memory");
  for (size_t k = 0; k < colours.size(); ++k) {
    // The encoder may still hold the previous picture's buffer; this gives the frame its own copy
    // then, so repainting cannot alter a picture already sent.
    if (av_frame_make_writable(out.frame) < 0) return fail("out of memory");
    // Rounded down to an even row count, since two rows share one chroma row: height 60 gives 15,
    // then 14. Below height 8 the band is empty.
    const uint32_t bandRows = topBand ? height / 4 / 2 * 2 : 0;
    for (uint32_t row = 0; row < height; row += 2) {
      uint8_t y, u, v;
      ToYuv(row < bandRows ? topBand : colours[k], &y, &u, &v);
      for (uint32_t luma = row; luma < std::min(row + 2, height); ++luma)
        std::fill_n(out.frame->data[0] + luma * out.frame->linesize[0], width, y);
      // Rows are linesize apart, which may be more than the width. Half widths round up, so width
      // 5 fills 3 chroma samples.
      std::fill_n(out.frame->data[1] + row / 2 * out.frame->linesize[1], (width + 1) / 2, u);
      std::fill_n(out.frame->data[2] + row / 2 * out.frame->linesize[2], (width + 1) / 2, v);
    }
    out.frame->pts = int64_t(k);
    if (avcodec_send_frame(out.codec, out.frame) < 0 || !out.Drain(stream))
      return fail("cannot encode frame " + std::to_string(k));
  }
  // A null frame tells the encoder that no more input follows, so Drain can collect what it still
  // holds before the trailer.
  if (avcodec_send_frame(out.codec, nullptr) < 0 || !out.Drain(stream)) return fail("flush");
  if (av_write_trailer(out.format) < 0) return fail("cannot finish " + path);
  return true;
}

const std::vector<uint32_t>& DistinctColours() {
  static const std::vector<uint32_t> colours = {
      0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF,
      0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFF804000,
  };
  return colours;
}

}  // namespace Orka::Testing
