// Fonts of the GL device: a glyph atlas, filled glyph by glyph by the
// font's rasteriser (FreeType in gl_font_freetype.cpp, the browser's canvas
// in gl_font_web.cpp), drawn through the device's overlay path.
#include "platform/gl/gl_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/gl/gl_api.h"
#include "platform/startup_trace.h"

namespace Orka::Platform {

namespace {

constexpr uint32_t kMaxAtlasSize = 4096;
constexpr uint32_t kReplacement = 0xFFFD;

// Decodes the next UTF-8 code point at text[*i]; malformed bytes yield
// U+FFFD and advance by one byte.
uint32_t NextCodePoint(std::string_view text, size_t* i) {
  // Goes through unsigned char because plain char may be signed, and bytes from 0x80 up would then
  // compare as negative.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(*i);
  size_t length = 1;
  uint32_t code = lead;
  if (lead >= 0xF0 && lead <= 0xF4) { length = 4; code = lead & 0x07; }
  else if (lead >= 0xE0) { length = 3; code = lead & 0x0F; }
  else if (lead >= 0xC2 && lead <= 0xDF) { length = 2; code = lead & 0x1F; }
  else if (lead >= 0x80) { ++*i; return kReplacement; }
  if (*i + length > text.size()) { ++*i; return kReplacement; }
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(*i + k);
    // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh on the
    // next call and a valid character there is not lost.
    if ((next & 0xC0) != 0x80) { ++*i; return kReplacement; }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
    // sign.
    code = code << 6 | (next & 0x3F);
  }
  // The smallest code point for each sequence length. Anything lower is an overlong form, such as
  // E0 80 AF, which would decode to 0x2F; surrogates and values above 0x10FFFF are refused as
  // well.
  const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++*i;
    return kReplacement;
  }
  *i += length;
  return code;
}

// The line of text that starts at *start, without its '\n' and a '\r'
// before it; *start moves past the '\n' (beyond the end after the last).
std::string_view NextLine(std::string_view text, size_t* start) {
  size_t end = text.find('\n', *start);
  if (end == std::string_view::npos) end = text.size();
  size_t contentEnd = end;
  if (contentEnd > *start && text[contentEnd - 1] == '\r') --contentEnd;
  const std::string_view line = text.substr(*start, contentEnd - *start);
  *start = end + 1;
  return line;
}

}  // namespace

uint32_t FontWeight(const FontDesc& desc) {
  return std::clamp<uint32_t>(desc.weight ? desc.weight : 400, 1, 1000);
}

double PixelsPerEm(const FontDesc& desc, double cellInEms) {
  if (desc.height < 0) return -double(desc.height);
  if (desc.height > 0 && cellInEms > 0.0) return desc.height / cellInEms;
  return 16.0;
}

GLFont::GLFont(std::shared_ptr<GLDeviceLink> link) : link_(std::move(link)) {}

std::unique_ptr<GLFont> GLFont::Create(std::shared_ptr<GLDeviceLink> link,
                                       const FontDesc& desc) {
  if (!link || !link->device) return nullptr;
  const StartupSpan span("font " + desc.face);
  std::unique_ptr<GLFont> font(new GLFont(std::move(link)));
  // Open returns at the point of failure without tidying up; the destructor releases the library
  // and face it had stored by then.
  if (!font->Open(desc)) return nullptr;
  return font;
}

bool GLFont::Open(const FontDesc& desc) {
  if (!OpenFace(desc)) return false;
  atlas_.assign(size_t(atlasWidth_) * atlasHeight_, 0);
  GLDevice* device = link_->device;
  glGenTextures(1, &atlasTexture_);
  device->EditTexture(atlasTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#if !MOSA_GLES
  // Coverage is the alpha of a white texel.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
  atlasDirty_ = true;
  UploadAtlas();
  return true;
}

GLFont::~GLFont() {
  CloseFace();
  if (GLDevice* device = link_ ? link_->device : nullptr) device->DeleteTexture(atlasTexture_);
}

bool GLFont::Place(uint32_t width, uint32_t height, uint32_t* x, uint32_t* y) {
  // Shelves: glyphs left to right, a new shelf below when a row is full;
  // one texel of space around each glyph.
  for (;;) {
    // The extra 1 keeps the gap on the right: in an atlas 512 wide, a glyph of 12 at x 500 needs
    // 513 and moves to a new shelf.
    if (shelfX_ + width + 1 > atlasWidth_) {
      shelfX_ = 1;
      shelfY_ += shelfHeight_ + 1;
      shelfHeight_ = 0;
    }
    if (width + 2 <= atlasWidth_ && shelfY_ + height + 1 <= atlasHeight_) break;
    // Growing adds rows only, so it cannot help a glyph that is too wide. One that is too tall
    // makes the loop double the height until it fits or the limit is reached.
    if (atlasHeight_ >= kMaxAtlasSize || width + 2 > atlasWidth_) return false;
    GrowAtlas();
  }
  *x = shelfX_;
  *y = shelfY_;
  shelfX_ += width + 1;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

// The width stays the same, so existing pixels keep their offsets and stored glyph positions in
// texels remain valid. Coordinates already divided by the old height would not.
void GLFont::GrowAtlas() {
  atlasHeight_ *= 2;
  atlas_.resize(size_t(atlasWidth_) * atlasHeight_, 0);
  atlasDirty_ = true;
}

void GLFont::UploadAtlas() {
  if (!atlasDirty_) return;
  link_->device->EditTexture(atlasTexture_);
#if MOSA_GLES
  // No swizzles in WebGL2: the coverage goes in as the alpha of white texels.
  std::vector<uint32_t> texels(atlas_.size());
  for (size_t i = 0; i < atlas_.size(); ++i) texels[i] = uint32_t(atlas_[i]) << 24 | 0xFFFFFFu;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(atlasWidth_), GLsizei(atlasHeight_), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, texels.data());
#else
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GLsizei(atlasWidth_), GLsizei(atlasHeight_), 0, GL_RED,
               GL_UNSIGNED_BYTE, atlas_.data());
#endif
  atlasDirty_ = false;
}

const GLFont::Glyph* GLFont::GlyphFor(uint32_t codePoint) {
  if (auto it = glyphs_.find(codePoint); it != glyphs_.end()) return &it->second;
  Glyph glyph;
  GlyphBitmap bitmap;
  if (RasterizeGlyph(codePoint, &bitmap)) {
    glyph.advance = bitmap.advance;
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    if (bitmap.width && bitmap.height &&
        Place(bitmap.width, bitmap.height, &glyph.atlasX, &glyph.atlasY)) {
      glyph.width = bitmap.width;
      glyph.height = bitmap.height;
      for (uint32_t row = 0; row < bitmap.height; ++row)
        std::memcpy(&atlas_[size_t(glyph.atlasY + row) * atlasWidth_ + glyph.atlasX],
                    bitmap.coverage + ptrdiff_t(row) * bitmap.pitch, bitmap.width);
      atlasDirty_ = true;
    }
  }
  return &glyphs_.emplace(codePoint, glyph).first->second;
}

// Rounds only the sum, so fractional advances do not add up to an error over a long line.
// Measuring also renders and places glyphs not seen before.
int32_t GLFont::MeasureLine(std::string_view line) {
  float pen = 0.0f;
  for (size_t i = 0; i < line.size();) pen += GlyphFor(NextCodePoint(line, &i))->advance;
  return int32_t(std::lround(pen));
}

int32_t GLFont::MeasureText(const std::string& text) {
  int32_t widest = 0;
  size_t lineStart = 0;
  while (lineStart <= text.size())
    widest = std::max(widest, MeasureLine(NextLine(text, &lineStart)));
  return widest;
}

int32_t GLFont::DrawText(const std::string& text, const PixelRect& rect, uint32_t flags,
                         Color color) {
  GLDevice* device = link_->device;
  if (!device || text.empty()) return 0;

  size_t lineCount = 1;
  for (char c : text) lineCount += c == '\n';
  const int32_t total = int32_t(lineCount) * lineHeight_;
  int32_t top = rect.top;
  if (flags & kTextVCenter) top = rect.top + ((rect.bottom - rect.top) - total) / 2;
  const bool clip = !(flags & kTextNoClip);

  // Texture coordinates are gathered in atlas texels and scaled once every
  // glyph is placed: placing one may grow the atlas.
  vertices_.clear();
  size_t lineStart = 0;
  for (size_t lineIndex = 0; lineIndex < lineCount; ++lineIndex) {
    const std::string_view line = NextLine(text, &lineStart);

    int32_t left = rect.left;
    if (flags & kTextCenter) left = rect.left + ((rect.right - rect.left) - MeasureLine(line)) / 2;
    const int32_t baseline = top + int32_t(lineIndex) * lineHeight_ + ascent_;
    float pen = float(left);
    for (size_t i = 0; i < line.size();) {
      const Glyph* glyph = GlyphFor(NextCodePoint(line, &i));
      int32_t x0 = int32_t(std::lround(pen)) + glyph->left, y0 = baseline - glyph->top;
      int32_t x1 = x0 + int32_t(glyph->width), y1 = y0 + int32_t(glyph->height);
      pen += glyph->advance;
      if (!glyph->width) continue;
      float u0 = float(glyph->atlasX), v0 = float(glyph->atlasY);
      if (clip) {
        const int32_t cx0 = std::max(x0, rect.left), cy0 = std::max(y0, rect.top);
        const int32_t cx1 = std::min(x1, rect.right), cy1 = std::min(y1, rect.bottom);
        if (cx0 >= cx1 || cy0 >= cy1) continue;
        u0 += float(cx0 - x0);
        v0 += float(cy0 - y0);
        x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
      }
      const float u1 = u0 + float(x1 - x0), v1 = v0 + float(y1 - y0);
      // Pixel edges sit half a pixel before Direct3D's pixel centres.
      const float l = float(x0) - 0.5f, r = float(x1) - 0.5f;
      const float t = float(y0) - 0.5f, b = float(y1) - 0.5f;
      const ScreenVertex a{l, t, 0.0f, 1.0f, color, u0, v0}, bq{r, t, 0.0f, 1.0f, color, u1, v0},
          c{r, b, 0.0f, 1.0f, color, u1, v1}, d{l, b, 0.0f, 1.0f, color, u0, v1};
      vertices_.insert(vertices_.end(), {a, bq, c, a, c, d});
    }
  }
  const float invW = 1.0f / float(atlasWidth_), invH = 1.0f / float(atlasHeight_);
  for (ScreenVertex& vertex : vertices_) {
    vertex.u *= invW;
    vertex.v *= invH;
  }
  UploadAtlas();
  if (!vertices_.empty())
    device->DrawOverlay(GL_TRIANGLES, vertices_.data(), uint32_t(vertices_.size()),
                        atlasTexture_);
  return total;
}

// Null when no font could be opened. The font holds the link and not the device itself, so it can
// outlive the device.
std::unique_ptr<Font> GLDevice::CreateFont(const FontDesc& desc) {
  return GLFont::Create(link_, desc);
}

}  // namespace Orka::Platform
