// The web player's font rasteriser: the browser's 2D canvas. A face is a
// CSS font ("Arial", then the page's sans-serif faces that stand in for
// it, at the asked pixel size and weight); each glyph is drawn white on a
// small canvas of its own and its alpha taken as coverage. Metrics follow
// the desktop's: the cell is the face's ascent plus descent.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gl/gl_font.h"

namespace Orka::Platform {

namespace {

constexpr uint32_t kMaxGlyphSide = 512;

// Writes ascent and descent in pixels (of a font at 1000 px per em, as
// fractions of the em) to out[0..1].
EM_JS(int, FontMetricsJs, (const char* css, double* out), {
  if (typeof OffscreenCanvas === 'undefined' && typeof document === 'undefined') return 0;
  const canvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(8, 8)
                                                        : document.createElement('canvas');
  const context = canvas.getContext('2d');
  if (!context) return 0;
  context.font = UTF8ToString(css).replace('PX', '1000px');
  const metrics = context.measureText('Hg');
  const ascent = metrics.fontBoundingBoxAscent || metrics.actualBoundingBoxAscent || 905;
  const descent = metrics.fontBoundingBoxDescent || metrics.actualBoundingBoxDescent || 212;
  HEAPF64[(out >> 3) + 0] = ascent / 1000;
  HEAPF64[(out >> 3) + 1] = descent / 1000;
  return 1;
});

// Draws one character; writes advance, left, top, width, height to
// out[0..4] and the coverage (width * height bytes) to coverage when it
// fits capacity bytes. Returns 0 when no canvas draws text.
EM_JS(int, DrawGlyphJs, (const char* css, int codePoint, double* out, uint8_t* coverage,
                         int capacity), {
  if (!Module.mosaGlyphCanvas) {
    Module.mosaGlyphCanvas = typeof OffscreenCanvas !== 'undefined'
                                 ? new OffscreenCanvas(64, 64)
                                 : document.createElement('canvas');
  }
  const canvas = Module.mosaGlyphCanvas;
  let context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) return 0;
  const font = UTF8ToString(css);
  const text = String.fromCodePoint(codePoint);
  context.font = font;
  const metrics = context.measureText(text);
  const left = Math.floor(-metrics.actualBoundingBoxLeft);
  const right = Math.ceil(metrics.actualBoundingBoxRight);
  const top = Math.ceil(metrics.actualBoundingBoxAscent);
  const bottom = Math.ceil(metrics.actualBoundingBoxDescent);
  const width = Math.max(0, right - left), height = Math.max(0, top + bottom);
  const base = out >> 3;
  HEAPF64[base] = metrics.width;
  HEAPF64[base + 1] = left;
  HEAPF64[base + 2] = top;
  HEAPF64[base + 3] = width;
  HEAPF64[base + 4] = height;
  if (!width || !height || width * height > capacity) {
    HEAPF64[base + 3] = 0;
    HEAPF64[base + 4] = 0;
    return 1;
  }
  if (canvas.width < width || canvas.height < height) {
    canvas.width = Math.max(canvas.width, width);
    canvas.height = Math.max(canvas.height, height);
    context = canvas.getContext('2d', { willReadFrequently: true });
  }
  context.clearRect(0, 0, canvas.width, canvas.height);
  context.font = font;
  context.fillStyle = '#fff';
  context.textBaseline = 'alphabetic';
  context.fillText(text, -left, top);
  const pixels = context.getImageData(0, 0, width, height).data;
  for (let i = 0; i < width * height; ++i) HEAPU8[coverage + i] = pixels[i * 4 + 3];
  return 1;
});

std::string CssFont(const FontDesc& desc) {
  const uint32_t weight = FontWeight(desc);
  std::string face = desc.face.empty() ? "Arial" : desc.face;
  face.erase(std::remove_if(face.begin(), face.end(),
                            [](char c) { return c == '"' || c == '\\' || c == ';'; }),
             face.end());
  return std::string(desc.italic ? "italic " : "") + std::to_string(weight) + " PX \"" + face +
         "\", Arial, \"Liberation Sans\", Helvetica, sans-serif";
}

}  // namespace

bool GLFont::OpenFace(const FontDesc& desc) {
  double metrics[2] = {0.0, 0.0};
  cssFont_ = CssFont(desc);
  if (!FontMetricsJs(cssFont_.c_str(), metrics)) return false;
  const double cell = metrics[0] + metrics[1];
  const double pixelsPerEm = PixelsPerEm(desc, cell);
  const std::string size = std::to_string(pixelsPerEm) + "px";
  cssFont_.replace(cssFont_.find("PX"), 2, size);
  ascent_ = int32_t(std::lround(metrics[0] * pixelsPerEm));
  lineHeight_ = ascent_ + int32_t(std::lround(metrics[1] * pixelsPerEm));
  glyphScratch_.resize(size_t(kMaxGlyphSide) * kMaxGlyphSide);
  return true;
}

bool GLFont::RasterizeGlyph(uint32_t codePoint, GlyphBitmap* out) {
  double values[5] = {0, 0, 0, 0, 0};
  if (!DrawGlyphJs(cssFont_.c_str(), int(codePoint), values, glyphScratch_.data(),
                   int(glyphScratch_.size())))
    return false;
  out->advance = float(values[0]);
  out->left = int32_t(values[1]);
  out->top = int32_t(values[2]);
  out->width = uint32_t(values[3]);
  out->height = uint32_t(values[4]);
  out->coverage = glyphScratch_.data();
  out->pitch = int32_t(out->width);
  return true;
}

void GLFont::CloseFace() {}

// The web has no fontconfig to load ahead.
void PreloadFontConfiguration() {}

}  // namespace Orka::Platform
