// Reading a captured video back: what its streams hold, one of its
// pictures, and its sound. For checking captures (tests, tools); playing
// video is not its job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/image_file.h"

namespace Orka::Platform {

struct VideoFileInfo {
  std::string container;           // "mov,mp4,m4a,3gp,3g2,mj2"
  std::string videoCodec, audioCodec;  // "h264", "aac"; empty: no such stream
  std::string pixelFormat;         // "yuv420p"
  uint32_t width = 0, height = 0;
  double frameRate = 0.0;
  int64_t videoFrames = 0;  // counted by reading the packets
  double videoSeconds = 0.0, audioSeconds = 0.0;  // by the streams' durations
  uint32_t sampleRate = 0, channels = 0;
};

// False when the file cannot be opened as a media file.
bool ProbeVideoFile(const std::string& path, VideoFileInfo* info);

// Decodes picture k (0 for the first) into top-row-first ARGB texels.
bool DecodeVideoPicture(const std::string& path, uint64_t index, Image* picture);

// Decodes the whole first sound stream as float samples at its own rate,
// channels interleaved, as long as the stream says it lasts (the encoder's
// priming and padding left out).
bool DecodeVideoSound(const std::string& path, std::vector<float>* samples, uint32_t* channels);

}  // namespace Orka::Platform
