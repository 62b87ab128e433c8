// Fonts of the GL device: a face found through fontconfig ("Arial" resolves
// to a metric-compatible face such as Liberation Sans), rasterised by
// FreeType into a glyph atlas, drawn as textured quads over the picture.
// In the web player the browser's canvas rasterises the glyphs instead
// (gl_font_web.cpp: the page's "Arial" or its sans-serif stand-in).
//
// Heights follow Windows' LOGFONT: a negative height is the character (em)
// height in pixels, a positive one the cell height (ascent plus descent),
// 0 a default of 16 pixels per em.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/device.h"
#include "platform/gl/gl_device.h"

namespace Orka::Platform {

// Starts loading fontconfig's configuration (about 5 ms of reading and
// parsing its files) on a thread of its own, for the framework to call
// before it creates the GL context: the first font then finds it ready.
// Later calls do nothing; without the call the first font loads it itself.
void PreloadFontConfiguration();

// What a font description asks of a face, whichever way glyphs are made:
// its weight, 1 to 1000 (400 when unset), and its size in pixels per em:
// the em itself for a negative height, the height over the cell (ascent
// plus descent, cellInEms ems) for a positive one, 16 for 0 or an unknown
// cell.
uint32_t FontWeight(const FontDesc& desc);
double PixelsPerEm(const FontDesc& desc, double cellInEms);

class GLFont final : public Font {
 public:
  // Null when no face matches or FreeType cannot open it.
  static std::unique_ptr<GLFont> Create(std::shared_ptr<GLDeviceLink> link,
                                        const FontDesc& desc);
  ~GLFont() override;

  // Lines break at "\n". Returns the height of all lines in pixels.
  int32_t DrawText(const std::string& text, const PixelRect& rect, uint32_t flags,
                   Color color) override;
  // The widest line, a carriage return before a line break not counted.
  int32_t MeasureText(const std::string& text) override;
  void OnLostDevice() override {}
  void OnResetDevice() override {}

  // Pixels from one line's top to the next one's.
  int32_t LineHeight() const { return lineHeight_; }
  // Width in pixels of one line of text.
  int32_t MeasureLine(std::string_view line);
  // The file fontconfig chose.
  const std::string& FilePath() const { return filePath_; }

 private:
  struct Glyph {
    int32_t left = 0, top = 0;          // bitmap offset from the pen on the baseline
    uint32_t width = 0, height = 0;     // bitmap size
    uint32_t atlasX = 0, atlasY = 0;    // place in the atlas
    float advance = 0.0f;               // pen advance in pixels
  };

  // One glyph as the rasteriser draws it: coverage rows of pitch bytes.
  struct GlyphBitmap {
    float advance = 0.0f;
    int32_t left = 0, top = 0;
    uint32_t width = 0, height = 0;
    const uint8_t* coverage = nullptr;
    int32_t pitch = 0;
  };

  explicit GLFont(std::shared_ptr<GLDeviceLink> link);
  bool Open(const FontDesc& desc);
  // The rasteriser's part (gl_font_freetype.cpp or gl_font_web.cpp): opens
  // the face at the size desc asks (sets ascent_ and lineHeight_), draws
  // one glyph (false when the face cannot), and closes the face.
  bool OpenFace(const FontDesc& desc);
  bool RasterizeGlyph(uint32_t codePoint, GlyphBitmap* out);
  void CloseFace();
  const Glyph* GlyphFor(uint32_t codePoint);
  bool Place(uint32_t width, uint32_t height, uint32_t* x, uint32_t* y);
  void GrowAtlas();
  void UploadAtlas();

  std::shared_ptr<GLDeviceLink> link_;
  std::string filePath_;
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  std::string cssFont_;      // the web's face, as a CSS font
  std::vector<uint8_t> glyphScratch_;  // the web's last glyph
  int32_t ascent_ = 0, lineHeight_ = 0;

  std::unordered_map<uint32_t, Glyph> glyphs_;  // by code point
  uint32_t atlasTexture_ = 0;
  uint32_t atlasWidth_ = 512, atlasHeight_ = 256;
  std::vector<uint8_t> atlas_;  // coverage, one byte per texel
  bool atlasDirty_ = false;
  uint32_t shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;

  std::vector<ScreenVertex> vertices_;  // reused between draws
};

}  // namespace Orka::Platform
