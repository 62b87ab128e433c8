// Music playback: streams decoded from files, an output that plays them, the
// stream position and a 256-band spectrum of what plays now.
//
// All positions are in bytes of the decoded stream, which is always
// 44100 Hz stereo 32-bit float: one frame (left, right) is 8 bytes, so one
// second is 352800 bytes. Whatever the file's own format, every stream is
// converted to that form, so positions mean the same for every file.
//
// The process-wide audio system (GetAudio()) is an AudioMixer that opens the
// SDL audio device at Init, or a paced null output when no device opens.
// Tests and the offline renderer install their own (SetAudio), typically an
// AudioMixer over a NullAudioOutput whose clock they drive.
#pragma once

#include <cstdint>
#include <string>

#include "platform/regular_file.h"

namespace Orka::Platform {

// A stream handle; 0 is never a stream.
using AudioHandle = uint32_t;

constexpr uint32_t kAudioFrequency = 44100;
constexpr uint32_t kAudioChannels = 2;
constexpr uint32_t kAudioBytesPerFrame = kAudioChannels * sizeof(float);
constexpr uint32_t kAudioBytesPerSecond = kAudioFrequency * kAudioBytesPerFrame;

// Init flag: measure the output latency (GetInfo reports 0 without it).
constexpr uint32_t kAudioInitLatency = 0x100;

// StreamCreateFile flags.
constexpr uint32_t kStreamLoop = 0x4;         // wrap to the start at the end
constexpr uint32_t kStreamPrescan = 0x20000;  // exact length and seeking (always done)

// The spectrum: a 512-sample FFT giving 256 magnitudes, band i centred on
// i * 44100 / 512 Hz. A full-scale sine peaks near 1.0.
constexpr uint32_t kSpectrumSamples = 512;
constexpr uint32_t kSpectrumBands = kSpectrumSamples / 2;

// Music files are opened only as regular files of at most 4 GiB: more
// than six hours of CD-quality WAV, the most a plain WAV file can hold.
// Opening scans the whole file for its exact length, so a giant (or a
// device without end) would hold up the player.
inline constexpr FileKind kMusicFile{"music file", uint64_t{4} << 30};

struct AudioInfo {
  uint32_t latency = 0;    // milliseconds from handing audio out to hearing it
  uint32_t frequency = 0;  // output rate in Hz
  bool silent = false;     // the null output: nothing is heard
  // The output's clock moves by one fixed step per rendered frame (offline
  // rendering): a stream plays exactly from where it is placed, with no
  // latency and no jitter, so it can start in step with the frames.
  bool fixedStep = false;
};

class AudioSystem {
 public:
  virtual ~AudioSystem() = default;

  // Opens the output. device 0 means no sound (a null output that keeps
  // time with the wall clock); any other number means the system's default
  // device. Only 44100 Hz is supported. Fails while already initialised.
  virtual bool Init(int32_t device, uint32_t frequency, uint32_t flags) = 0;
  // Closes the output and frees every stream; Init may be called again.
  virtual void Free() = 0;

  // Opens the whole file as a stream (wav, flac, ogg vorbis, mp3; picked by
  // content, then by extension). 0 when not initialised or no decoder
  // opens the file; a path that is not a regular file of kMusicFile's size
  // is refused with a line on the debug output.
  virtual AudioHandle StreamCreateFile(const std::string& path, uint32_t flags) = 0;
  // Stops the stream and closes its file; the handle is no stream any more.
  virtual bool StreamFree(AudioHandle handle) = 0;
  virtual bool ChannelPreBuf(AudioHandle handle) = 0;
  // Starts playback; restart plays from the start, otherwise it resumes.
  virtual bool ChannelPlay(AudioHandle handle, bool restart) = 0;
  virtual bool ChannelStop(AudioHandle handle) = 0;
  virtual bool GetInfo(AudioInfo* info) = 0;

  // The position of the next frame handed to the output, -1 for no stream.
  virtual int64_t ChannelGetPosition(AudioHandle handle) = 0;
  // Sample-exact. A looping stream wraps positions modulo its length; a
  // stream that does not loop refuses positions past its end.
  virtual bool ChannelSetPosition(AudioHandle handle, int64_t bytes) = 0;
  // The stream's length in bytes, -1 for no stream.
  virtual int64_t ChannelGetLength(AudioHandle handle) = 0;
  // -1 for no stream or a negative position.
  virtual double ChannelBytes2Seconds(AudioHandle handle, int64_t bytes) = 0;
  // Rounded to the nearest frame; negative seconds give 0. -1 for no stream.
  virtual int64_t ChannelSeconds2Bytes(AudioHandle handle, float seconds) = 0;

  // Magnitudes of the last 512 samples of this stream handed to the output,
  // mixed to mono (all zero when it is not playing). False for no stream.
  virtual bool GetSpectrum(AudioHandle handle, float magnitudes[kSpectrumBands]) = 0;
};

// The process-wide audio system; Set(nullptr) restores the default.
AudioSystem& GetAudio();
void SetAudio(AudioSystem* audio);

}  // namespace Orka::Platform
