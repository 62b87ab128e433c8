// Image files through stb_image (decoding) and stb_image_write (PNG and JPEG output).
// Texels are converted between stb's RGBA bytes and our 32-bit ARGB words.
#include "platform/image_file.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <limits>

namespace Orka::Platform {

// Converts between image files and ARGB words by way of stb's byte arrays: decoding asks for four
// bytes a texel and packs them, while the two writers check the sizes, unpack the words and pass
// the bytes on. The functions share no state here and report a failure only by returning false. A
// decode builds its result in a local Image and moves it out last, so a failed one leaves the
// caller's image as it was.
bool DecodeImageFile(const std::string& path, Image* image) {
  if (!image) return false;
  int width = 0, height = 0, channels = 0;
  stbi_uc* rgba = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!rgba) return false;
  if (width <= 0 || height <= 0) {
    stbi_image_free(rgba);
    return false;
  }
  Image decoded;
  decoded.width = static_cast<uint32_t>(width);
  decoded.height = static_cast<uint32_t>(height);
  const size_t count = size_t(decoded.width) * decoded.height;
  decoded.argb.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const stbi_uc* p = rgba + i * 4;
    // stb orders the bytes R, G, B, A, while the word has alpha on top: 10 20 30 FF (hex) becomes
    // 0xFF102030.
    decoded.argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  stbi_image_free(rgba);
  *image = std::move(decoded);
  return true;
}

bool WritePngFile(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint32_t>& argb) {
  if (width == 0 || height == 0) return false;
  // The row stride passed to stb is width * 4 as an int, so a width above 2147483647 / 4 =
  // 536870911 would overflow it.
  if (width > uint32_t(std::numeric_limits<int>::max() / 4) ||
      height > uint32_t(std::numeric_limits<int>::max()))
    return false;
  const size_t count = size_t(width) * height;
  // Extra texels are ignored; with fewer than count the loop below would read past the end.
  if (argb.size() < count) return false;
  std::vector<unsigned char> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = argb[i];
    rgba[i * 4 + 0] = static_cast<unsigned char>(c >> 16);
    rgba[i * 4 + 1] = static_cast<unsigned char>(c >> 8);
    rgba[i * 4 + 2] = static_cast<unsigned char>(c);
    rgba[i * 4 + 3] = static_cast<unsigned char>(c >> 24);
  }
  return stbi_write_png(path.c_str(), int(width), int(height), 4, rgba.data(),
                        int(width) * 4) != 0;
}

bool WriteJpgFile(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint32_t>& argb, int quality) {
  if (width == 0 || height == 0 || quality < 1 || quality > 100) return false;
  if (width > uint32_t(std::numeric_limits<int>::max() / 3) ||
      height > uint32_t(std::numeric_limits<int>::max()))
    return false;
  const size_t count = size_t(width) * height;
  if (argb.size() < count) return false;
  std::vector<unsigned char> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = argb[i];
    rgb[i * 3 + 0] = static_cast<unsigned char>(c >> 16);
    rgb[i * 3 + 1] = static_cast<unsigned char>(c >> 8);
    rgb[i * 3 + 2] = static_cast<unsigned char>(c);
  }
  return stbi_write_jpg(path.c_str(), int(width), int(height), 3, rgb.data(), quality) != 0;
}

}  // namespace Orka::Platform
