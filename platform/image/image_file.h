// Image files: decoding JPEG, PNG, BMP, TGA (and what else stb_image reads)
// into 32-bit ARGB texels, and writing ARGB texels as PNG or JPEG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/regular_file.h"

namespace Orka::Platform {

struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> argb;  // width * height texels, top row first
};

// The largest image decoded: no texture is wider or taller, and a file
// claiming more (a broken or hostile header) is refused before its texels
// are allocated.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImageTexels = uint64_t{1} << 26;  // 256 MiB of texels
// An image file is a regular file of at most 16 bytes a texel of the
// largest image (1 GiB): twice what that image takes uncompressed with four
// 16-bit channels, the widest that is decoded. A larger file cannot be a
// texture that fits.
inline constexpr FileKind kImageFile{"image file", kMaxImageTexels * 16};

// False (and image untouched) when the file is missing, not an image, or
// larger than the limits above.
bool DecodeImageFile(const std::string& path, Image* image);

// Decoding ahead: the files are decoded on worker threads while the caller
// goes on, and DecodeImageFile(path) then takes the picture decoded for
// that path, as long as the file is still the one decoded (same file, size
// and modification time); one not decoded yet is decoded by the call
// itself, as without the prefetch. The pictures are the same either way,
// and every message comes from DecodeImageFile when it is called: a file
// the workers cannot decode is left to it. Each picture is taken once.
void PrefetchImageFiles(const std::vector<std::string>& paths);
// Waits for the workers and drops the pictures no DecodeImageFile took.
void DropPrefetchedImages();

// How a PNG is written. The default compresses well at a light zlib level
// with the "sub" row filter; Fast() is for long picture sequences: zlib
// level 1 and no row filter encode about 40 % faster for files about 10 %
// larger.
struct PngWriteOptions {
  int compressionLevel = 3;     // zlib level, 0 to 9
  bool subFilter = true;        // false: no row filter
  bool bottomRowFirst = false;  // argb holds the bottom row first (as GL reads back)
  bool opaque = false;          // alpha 255 whatever argb holds
  static PngWriteOptions Fast() { return {1, false, false, false}; }
};

// Writes argb (width * height texels, top row first unless the options say
// otherwise) as an RGBA PNG. A file that cannot be written whole is removed.
bool WritePngFile(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint32_t>& argb, const PngWriteOptions& options = {});

// Writes argb as a baseline JPEG of the given quality (1 to 100); alpha is
// dropped.
bool WriteJpgFile(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint32_t>& argb, int quality);

}  // namespace Orka::Platform
