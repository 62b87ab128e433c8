// Short video files for tests, encoded with FFmpeg's own MPEG-4 encoder:
// one solid colour per frame, so a test can tell every frame by its colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orka::Testing {

// Writes width x height frames at fps, frame k filled with colours[k]
// (ARGB; alpha ignored), into a container chosen by the file name's
// extension (".mkv", ".avi", ".mp4", ...). Every frame is a key frame.
// When topBand is not 0, the top quarter of every frame (whole rows, a
// multiple of 2) has that colour instead, so that a picture turned upside
// down shows. False with *error when it cannot.
bool WriteSolidColourVideo(const std::string& path, uint32_t width, uint32_t height, uint32_t fps,
                           const std::vector<uint32_t>& colours, std::string* error,
                           uint32_t topBand = 0);

// Ten colours for the frames of test videos, each more than 60 away from
// every other in some channel, so codec rounding never makes one look like
// another.
const std::vector<uint32_t>& DistinctColours();

}  // namespace Orka::Testing
