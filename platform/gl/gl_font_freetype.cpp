// The desktop's font rasteriser: a face found through fontconfig,
// rasterised by FreeType (the atlas and the drawing: gl_font.cpp).
#include "platform/gl/gl_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <string_view>

#include "platform/startup_trace.h"

namespace Orka::Platform {

namespace {

// Fontconfig's configuration is loaded once per process and released at
// exit (the fonts keep nothing of fontconfig after they opened their face).
bool LoadFontconfig() {
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit([] { FcFini(); });
    return true;
  }();
  return ready;
}

// The preload's thread, joined by the first font or at exit.
std::mutex g_preloadMutex;
std::future<bool> g_preload;

bool InitFontconfig() {
  {
    std::lock_guard lock(g_preloadMutex);
    if (g_preload.valid()) g_preload.wait();
  }
  return LoadFontconfig();
}

}  // namespace

void PreloadFontConfiguration() {
  std::lock_guard lock(g_preloadMutex);
  if (!g_preload.valid()) g_preload = std::async(std::launch::async, LoadFontconfig);
}

bool GLFont::OpenFace(const FontDesc& desc) {
  if (!InitFontconfig()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(desc.face.empty() ? "Arial"
                                                                        : desc.face.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(int(FontWeight(desc))));
  FcPatternAddInteger(pattern, FC_SLANT, desc.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    filePath_ = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternDestroy(match);
  if (filePath_.empty()) return false;

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return false;
  library_ = library;
  FT_Face face = nullptr;
  if (FT_New_Face(library, filePath_.c_str(), index, &face)) return false;
  face_ = face;

  // Windows measures a cell as the OS/2 table's Windows ascent plus descent.
  double cellAscent = face->ascender, cellDescent = -face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    cellAscent = os2->usWinAscent;
    cellDescent = os2->usWinDescent;
  }
  const double unitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
  const double pixelsPerEm = PixelsPerEm(desc, (cellAscent + cellDescent) / unitsPerEm);
  if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(pixelsPerEm * 64)), 72, 72))
    return false;
  ascent_ = int32_t(std::lround(cellAscent * pixelsPerEm / unitsPerEm));
  lineHeight_ = ascent_ + int32_t(std::lround(cellDescent * pixelsPerEm / unitsPerEm));

  return true;
}

bool GLFont::RasterizeGlyph(uint32_t codePoint, GlyphBitmap* out) {
  auto face = static_cast<FT_Face>(face_);
  if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  out->advance = float(slot->advance.x) / 64.0f;
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
    out->width = bitmap.width;
    out->height = bitmap.rows;
    out->coverage = bitmap.buffer;
    out->pitch = bitmap.pitch;
  }
  return true;
}

void GLFont::CloseFace() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
  face_ = library_ = nullptr;
}

}  // namespace Orka::Platform
