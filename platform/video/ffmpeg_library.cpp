// FFmpeg loaded on first use (see ffmpeg_library.h): the loader and one
// forwarder per FFmpeg function the platform and its tests call. A
// forwarder whose declaration differs from FFmpeg's header does not
// compile (a C function cannot be overloaded), so each one stays what the
// header says. A function missing here shows as an undefined symbol when
// the program links.
#include "platform/video/ffmpeg_library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Orka::Platform {

namespace {

// Builds the library's file name from the major version in the headers this program is compiled
// with: a major of 60 gives "libavformat.so.60". AV_STRINGIFY expands its argument before quoting
// it, so the number ends up in the name and not the macro's own name, and the neighbouring
// literals join into one constant. Asking for exactly that major matters because callers use
// FFmpeg's structs directly, and their layout may change between majors; with only another major
// installed, the load fails instead.
#define MOSA_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

// The libraries the forwarders look in; each loads the ones it needs.
constexpr std::array<const char*, 4> kSonames = {
    MOSA_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    MOSA_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    MOSA_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    MOSA_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
};

#undef MOSA_SONAME

// The outcome of the one load attempt. Either loaded is true, every handle is set and error is
// empty, or loaded is false, error holds the reason and the handles from the failed library
// onwards are null.
struct Libraries {
  std::array<void*, kSonames.size()> handles{};
  bool loaded = false;
  std::string error;
};

// Loads on the first call, whether that comes from LoadFfmpeg() or from a forwarder.
// Initialisation of the static makes other threads wait until it is done, and afterwards the
// result is const, so it is read without a lock. A failure is kept as well: libraries installed
// while the program runs are not noticed until it restarts. The handles are never closed, because
// the forwarders keep function pointers into these libraries.
const Libraries& Loaded() {
  static const Libraries libraries = [] {
    Libraries made;
    // Starts as true and is cleared by the first failure, so after the loop it means that all the
    // libraries opened.
    made.loaded = true;
    for (size_t i = 0; i < kSonames.size(); ++i) {
      // Local: FFmpeg's symbols stay out of the program's own scope.
      made.handles[i] = dlopen(kSonames[i], RTLD_NOW | RTLD_LOCAL);
      // RTLD_NOW resolves the library's undefined functions while it opens, so one that does not
      // fit its dependencies fails here with a message and not later in the middle of a call.
      if (!made.handles[i]) {
        // Read straight after the failed dlopen, since dlerror() forgets its text once read and a
        // later dl call may replace it. The text is copied into a string for the same reason.
        const char* reason = dlerror();
        made.error = reason ? reason : std::string("cannot load ") + kSonames[i];
        made.loaded = false;
        // One missing library is enough to give up, and error then names the first that failed.
        // Those already opened stay open but go unused, as Symbol() checks loaded before it looks
        // at any handle.
        break;
      }
    }
    return made;
  }();
  return libraries;
}

// The real function of that name, from the first library that has it.
// Called before LoadFfmpeg() succeeded, it ends the program: the caller
// skipped the check.
void* Symbol(const char* name) {
  // Each forwarder comes here once, on its first call, and keeps the pointer it gets.
  const Libraries& libraries = Loaded();
  // The search follows the order of kSonames and stops at the first hit. dlsym also looks through
  // the libraries a handle depends on, so an avutil function may already be found through the
  // avformat handle; it is the same function, since a library is mapped only once.
  if (libraries.loaded)
    for (void* handle : libraries.handles)
      if (void* symbol = dlsym(handle, name)) return symbol;
  // Tells the two causes apart: the libraries did not load, or they did and none of them exports
  // this name.
  std::fprintf(stderr, "FFmpeg function %s is not available: %s\n", name,
               libraries.loaded ? "no library has it" : libraries.error.c_str());
  // Null is never returned, because the forwarder calls the result without testing it.
  std::abort();
}

}  // namespace

// Callers check this before using any FFmpeg function, so that a machine without the libraries
// gets an error to show and not an abort. Repeated calls are cheap and give the same answer, from
// any thread.
bool LoadFfmpeg(std::string* error) {
  const Libraries& libraries = Loaded();
  // error may be null when the reason is not wanted. On success the caller's string is left as it
  // was, so the return value decides and not whether the string is empty.
  if (!libraries.loaded && error) *error = libraries.error;
  return libraries.loaded;
}

}  // namespace Orka::Platform

// Each forwarder finds its function once (thread-safe static) and calls it.
#define MOSA_FORWARD(result, name, parameters, arguments)                                    \
  result name parameters {                                                                   \
    static const auto real = reinterpret_cast<decltype(&name)>(Orka::Platform::Symbol(#name)); \
    return real arguments;                                                                   \
  }

extern "C" {

// libavformat
MOSA_FORWARD(AVFormatContext*, avformat_alloc_context, (void), ())
MOSA_FORWARD(void, avformat_free_context, (AVFormatContext * s), (s))
MOSA_FORWARD(int, avformat_alloc_output_context2,
             (AVFormatContext * *ctx, const AVOutputFormat* oformat, const char* format_name,
              const char* filename),
             (ctx, oformat, format_name, filename))
MOSA_FORWARD(AVStream*, avformat_new_stream, (AVFormatContext * s, const AVCodec* c), (s, c))
MOSA_FORWARD(int, avformat_open_input,
             (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt,
              AVDictionary** options),
             (ps, url, fmt, options))
MOSA_FORWARD(int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary * *options),
             (ic, options))
MOSA_FORWARD(void, avformat_close_input, (AVFormatContext * *s), (s))
MOSA_FORWARD(int, avformat_write_header, (AVFormatContext * s, AVDictionary * *options),
             (s, options))
MOSA_FORWARD(int, av_find_best_stream,
             (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb,
              int related_stream, const AVCodec** decoder_ret, int flags),
             (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
MOSA_FORWARD(int, av_read_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
MOSA_FORWARD(int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
MOSA_FORWARD(int, av_write_trailer, (AVFormatContext * s), (s))
MOSA_FORWARD(AVIOContext*, avio_alloc_context,
             (unsigned char* buffer, int buffer_size, int write_flag, void* opaque,
              int (*read_packet)(void* opaque, uint8_t* buf, int buf_size),
              int (*write_packet)(void* opaque, uint8_t* buf, int buf_size),
              int64_t (*seek)(void* opaque, int64_t offset, int whence)),
             (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))
MOSA_FORWARD(void, avio_context_free, (AVIOContext * *s), (s))
MOSA_FORWARD(int, avio_open, (AVIOContext * *s, const char* url, int flags), (s, url, flags))
MOSA_FORWARD(int, avio_closep, (AVIOContext * *s), (s))

// libavcodec
MOSA_FORWARD(AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
MOSA_FORWARD(void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
MOSA_FORWARD(const AVCodec*, avcodec_find_encoder, (enum AVCodecID id), (id))
MOSA_FORWARD(const AVCodec*, avcodec_find_encoder_by_name, (const char* name), (name))
MOSA_FORWARD(const char*, avcodec_get_name, (enum AVCodecID id), (id))
MOSA_FORWARD(int, avcodec_open2,
             (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),
             (avctx, codec, options))
MOSA_FORWARD(int, avcodec_parameters_from_context,
             (AVCodecParameters * par, const AVCodecContext* codec), (par, codec))
MOSA_FORWARD(int, avcodec_parameters_to_context,
             (AVCodecContext * codec, const AVCodecParameters* par), (codec, par))
MOSA_FORWARD(int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt),
             (avctx, avpkt))
MOSA_FORWARD(int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame* frame),
             (avctx, frame))
MOSA_FORWARD(int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame* frame),
             (avctx, frame))
MOSA_FORWARD(int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket* avpkt),
             (avctx, avpkt))
MOSA_FORWARD(AVPacket*, av_packet_alloc, (void), ())
MOSA_FORWARD(void, av_packet_free, (AVPacket * *pkt), (pkt))
MOSA_FORWARD(void, av_packet_unref, (AVPacket * pkt), (pkt))
MOSA_FORWARD(void, av_packet_rescale_ts, (AVPacket * pkt, AVRational tb_src, AVRational tb_dst),
             (pkt, tb_src, tb_dst))

// libavutil
MOSA_FORWARD(AVFrame*, av_frame_alloc, (void), ())
MOSA_FORWARD(void, av_frame_free, (AVFrame * *frame), (frame))
MOSA_FORWARD(void, av_frame_unref, (AVFrame * frame), (frame))
MOSA_FORWARD(int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
MOSA_FORWARD(int, av_frame_make_writable, (AVFrame * frame), (frame))
MOSA_FORWARD(int, av_dict_set,
             (AVDictionary * *pm, const char* key, const char* value, int flags),
             (pm, key, value, flags))
MOSA_FORWARD(void, av_dict_free, (AVDictionary * *m), (m))
MOSA_FORWARD(void*, av_malloc, (size_t size), (size))
MOSA_FORWARD(void, av_free, (void* ptr), (ptr))
MOSA_FORWARD(void, av_freep, (void* ptr), (ptr))
MOSA_FORWARD(int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size),
             (errnum, errbuf, errbuf_size))
MOSA_FORWARD(void, av_log_set_level, (int level), (level))
MOSA_FORWARD(int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
MOSA_FORWARD(const char*, av_get_pix_fmt_name, (enum AVPixelFormat pix_fmt), (pix_fmt))
MOSA_FORWARD(void, av_channel_layout_default, (AVChannelLayout * ch_layout, int nb_channels),
             (ch_layout, nb_channels))
MOSA_FORWARD(int, av_channel_layout_copy, (AVChannelLayout * dst, const AVChannelLayout* src),
             (dst, src))

// libswscale
MOSA_FORWARD(struct SwsContext*, sws_getContext,
             (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
              enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter,
              SwsFilter* dstFilter, const double* param),
             (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
MOSA_FORWARD(void, sws_freeContext, (struct SwsContext * swsContext), (swsContext))
MOSA_FORWARD(int, sws_scale,
             (struct SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[],
              int srcSliceY, int srcSliceH, uint8_t* const dst[], const int dstStride[]),
             (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))

}  // extern "C"

#undef MOSA_FORWARD
