// Image files through stb_image (decoding), libpng (PNG output) and
// stb_image_write (JPEG output). Texels are converted between the
// libraries' RGBA bytes and our 32-bit ARGB words.
//
// PNG output goes through libpng rather than stb_image_write because
// offline rendering writes one 1024 x 768 picture per frame: libpng at a
// light compression level writes such a frame several times faster than
// stb_image_write, with files of much the same size. The web player, which
// writes no frames and has no libpng, writes PNG files through
// stb_image_write.
#include "platform/image/image_file.h"

#if !defined(__EMSCRIPTEN__)
#include <png.h>
#endif
#include <stb_image.h>
#include <stb_image_write.h>

#include <csetjmp>
#include <cstdio>
#include <limits>
#include <new>

#include "platform/image/image_prefetch.h"
#include "platform/services.h"

namespace Orka::Platform {

namespace {

// Decodes from an open stream: the header first, so that no texels are
// allocated for an image larger than the limits.
stbi_uc* LoadRgba(std::FILE* file, int* width, int* height) {
  int channels = 0;
  if (!stbi_info_from_file(file, width, height, &channels) || *width <= 0 || *height <= 0 ||
      uint32_t(*width) > kMaxImageSide || uint32_t(*height) > kMaxImageSide ||
      uint64_t(*width) * uint64_t(*height) > kMaxImageTexels)
    return nullptr;
  return stbi_load_from_file(file, width, height, &channels, 4);
}

}  // namespace

bool DecodeImageStream(std::FILE* file, Image* image) {
  int width = 0, height = 0;
  stbi_uc* rgba = LoadRgba(file, &width, &height);
  if (!rgba) return false;
  if (width <= 0 || height <= 0) {
    stbi_image_free(rgba);
    return false;
  }
  Image decoded;
  decoded.width = static_cast<uint32_t>(width);
  decoded.height = static_cast<uint32_t>(height);
  const size_t count = size_t(decoded.width) * decoded.height;
  try {
    decoded.argb.resize(count);
  } catch (const std::bad_alloc&) {
    stbi_image_free(rgba);
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    const stbi_uc* p = rgba + i * 4;
    decoded.argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  stbi_image_free(rgba);
  *image = std::move(decoded);
  return true;
}

bool DecodeImageFile(const std::string& path, Image* image) {
  if (!image) return false;
  if (TakePrefetchedImage(path, image)) return true;
  std::FILE* file = RegularFile::Open(path, kImageFile).ReleaseAsStream();
  if (!file) return false;
  const bool decoded = DecodeImageStream(file, image);
  std::fclose(file);
  if (!decoded)
    ErrorString("ERROR: image file " + path +
                " cannot be decoded (damaged, of an unknown kind, or too large)\n");
  return decoded;
}

namespace {

// The RGBA bytes of one row of ARGB texels.
void RowBytes(const uint32_t* source, uint32_t width, uint32_t alpha, unsigned char* row) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t c = source[x] | alpha;
    row[x * 4 + 0] = static_cast<unsigned char>(c >> 16);
    row[x * 4 + 1] = static_cast<unsigned char>(c >> 8);
    row[x * 4 + 2] = static_cast<unsigned char>(c);
    row[x * 4 + 3] = static_cast<unsigned char>(c >> 24);
  }
}

#if defined(__EMSCRIPTEN__)
bool WritePngRows(std::FILE* file, uint32_t width, uint32_t height, const uint32_t* argb,
                  unsigned char*, const PngWriteOptions& options) {
  const uint32_t alpha = options.opaque ? 0xFF000000u : 0u;
  std::vector<unsigned char> rgba(size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t sourceRow = options.bottomRowFirst ? height - 1 - y : y;
    RowBytes(argb + size_t(sourceRow) * width, width, alpha, rgba.data() + size_t(y) * width * 4);
  }
  const auto write = [](void* context, void* data, int size) {
    std::fwrite(data, 1, size_t(size), static_cast<std::FILE*>(context));
  };
  return stbi_write_png_to_func(write, file, int(width), int(height), 4, rgba.data(),
                                int(width * 4)) != 0 &&
         !std::ferror(file);
}
#else
// Writes the rows through an already opened file. Only plain data lives in
// this frame, since libpng reports errors by a long jump out of it.
bool WritePngRows(std::FILE* file, uint32_t width, uint32_t height, const uint32_t* argb,
                  unsigned char* row, const PngWriteOptions& options) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, options.compressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, options.subFilter ? PNG_FILTER_SUB : PNG_FILTER_NONE);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const uint32_t alpha = options.opaque ? 0xFF000000u : 0u;
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t sourceRow = options.bottomRowFirst ? height - 1 - y : y;
    RowBytes(argb + size_t(sourceRow) * width, width, alpha, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
#endif

}  // namespace

bool WritePngFile(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint32_t>& argb, const PngWriteOptions& options) {
  if (width == 0 || height == 0) return false;
  if (width > uint32_t(std::numeric_limits<int>::max() / 4) ||
      height > uint32_t(std::numeric_limits<int>::max()))
    return false;
  if (argb.size() < size_t(width) * height) return false;
  std::vector<unsigned char> row(size_t(width) * 4);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = WritePngRows(file, width, height, argb.data(), row.data(), options);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());
    return false;
  }
  return true;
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
