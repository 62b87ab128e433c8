// OfflineAudio: the sound of an offline rendering. While it runs, the
// process-wide audio system is a mixer over a null output whose clock moves
// by one frame step per rendered frame, so music is decoded in step with
// the frames (and everything read from it, positions and spectrum, is the
// same on every run), and everything the output consumes is written to a
// WAV file next to the frames (16-bit PCM), or handed to a sink (a video
// file's sound): one frame step of audio per rendered frame.
//
// The file is finished by Finish(), by the destructor, and by an exit hook
// when the program ends itself in the middle of a frame (the player does so
// at the end of the demo).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_wav_writer.h"

namespace Orka::Platform {

class AudioMixer;
class NullAudioOutput;

// The sound track's name in a render folder.
constexpr const char* kOfflineAudioName = "audio.wav";

class OfflineAudio {
 public:
  OfflineAudio();
  ~OfflineAudio();
  OfflineAudio(const OfflineAudio&) = delete;
  OfflineAudio& operator=(const OfflineAudio&) = delete;

  // Creates the WAV file and installs the mixer as the process-wide audio
  // system. False (nothing installed) when the file cannot be created or
  // fps is 0; one OfflineAudio runs at a time.
  bool Start(const std::string& wavPath, uint32_t fps);
  // The same, handing the sound to sink (which must outlive Finish) instead
  // of a WAV file.
  bool Start(AudioSink* sink, uint32_t fps);
  // One frame was rendered: its step of audio is mixed and recorded.
  void FrameDone();
  // Closes the file and restores the default audio system. False when the
  // file could not be written completely. Does nothing when not running.
  bool Finish();

  bool IsRunning() const { return running_; }
  // Whether writing the WAV file failed (the disk is full, the file-size
  // limit is reached), and why.
  bool Failed() const { return recordingWav_ && wav_.Failed(); }
  const std::string& Error() const { return wav_.Error(); }

 private:
  static bool FinishOnExit();

  std::unique_ptr<AudioMixer> mixer_;
  NullAudioOutput* output_ = nullptr;  // owned by mixer_
  WavWriter wav_;
  bool recordingWav_ = false;  // wav_ is the sink
  uint32_t fps_ = 0;
  bool running_ = false;
};

}  // namespace Orka::Platform
