// A whole music file read once, ahead of playing it, for a picture of it:
// the lowest and highest sample of every time bucket (the waveform), and
// the magnitude of one spectrum band at every step of a fixed frame rate,
// taken as the audio system takes it while the music plays: the spectrum
// of the last 512 samples before that time, mixed to mono, with silence
// before the music's start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/std_compat.h"

namespace Orka::Platform {

struct MusicScanSettings {
  uint32_t bucketFrames = 441;  // frames of 44100 Hz per waveform bucket
  double step = 1.0 / 60.0;     // seconds between band readings
  uint32_t band = 0;            // the spectrum band read, of 0..255
};

struct MusicScan {
  uint64_t frames = 0;        // the music's length in frames of 44100 Hz
  uint32_t bucketFrames = 0;  // as asked
  // Per bucket of bucketFrames from the start (the last one may be short),
  // over both channels: a mono file plays on both.
  std::vector<float> low, high;
  double step = 0.0;  // as asked
  // bands[k]: the band of the spectrum of the 512 samples before frame
  // round(k * step * 44100), for every k whose frame is within the music.
  std::vector<float> bands;
};

// Decodes the file through the audio decoders (any format they read).
// False when the file is missing, refused or undecodable (the decoders
// name it on the debug output), when the settings make no sense (no
// bucket, no step, no such band), and when stop is requested meanwhile.
bool ScanMusicFile(const std::string& path, const MusicScanSettings& settings, MusicScan* scan,
                   Orka::Compat::stop_token stop = {});

}  // namespace Orka::Platform
