// The sample demo's textures, made in code: a sky gradient with soft clouds
// that tiles across, rings, a checker board, fractal noise, stripes, a grid,
// a winter picture, and the plain black and white tiles that fades and
// flashes draw. Every pattern is a function of the texel position only
// (with a hash of our own for the noise), so the files are the same on
// every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/image/image_file.h"

namespace Mosa::Sample {

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0..1
};

inline Rgb Mix(Rgb a, Rgb b, float f) {
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

inline uint32_t Argb(Rgb c, float alpha = 1.0f) {
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return byte(alpha) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// A square picture of size x size texels.
struct Picture {
  uint32_t size = 0;
  std::vector<uint32_t> argb;
};

// Fills a picture from colour(u, v) with u, v in 0..1 at texel centres.
inline Picture Paint(uint32_t size, const std::function<uint32_t(float u, float v)>& colour) {
  Picture picture{size, std::vector<uint32_t>(static_cast<size_t>(size) * size)};
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x)
      picture.argb[static_cast<size_t>(y) * size + x] =
          colour((x + 0.5f) / size, (y + 0.5f) / size);
  return picture;
}

// Value noise on a lattice of period cells (so it tiles), 0..1.
inline float LatticeValue(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

inline float ValueNoise(float u, float v, int period, uint32_t seed) {
  const float x = u * period, y = v * period;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto wrap = [period](int i) { return ((i % period) + period) % period; };
  auto smooth = [](float f) { return f * f * (3.0f - 2.0f * f); };
  const float a = LatticeValue(wrap(x0), wrap(y0), seed);
  const float b = LatticeValue(wrap(x0 + 1), wrap(y0), seed);
  const float c = LatticeValue(wrap(x0), wrap(y0 + 1), seed);
  const float d = LatticeValue(wrap(x0 + 1), wrap(y0 + 1), seed);
  const float sx = smooth(fx), sy = smooth(fy);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Five octaves of value noise, 0..1, tiling.
inline float Fractal(float u, float v, int period, uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int octave = 0; octave < 5; ++octave) {
    sum += weight * ValueNoise(u, v, period << octave, seed + octave);
    total += weight;
    weight *= 0.5f;
  }
  return sum / total;
}

inline Picture SkyPicture() {
  const Rgb top{0.05f, 0.06f, 0.22f}, middle{0.42f, 0.16f, 0.45f}, horizon{1.0f, 0.55f, 0.25f};
  return Paint(256, [&](float u, float v) {
    Rgb sky = v < 0.6f ? Mix(top, middle, v / 0.6f) : Mix(middle, horizon, (v - 0.6f) / 0.4f);
    // Clouds thicken towards the horizon; the noise tiles across u.
    const float cloud = std::clamp((Fractal(u, v * 0.5f, 4, 7) - 0.5f) * 3.0f, 0.0f, 1.0f);
    sky = Mix(sky, Rgb{1.0f, 0.8f, 0.85f}, cloud * 0.35f * v);
    // A few stars high up.
    if (v < 0.45f && LatticeValue(static_cast<int>(u * 256), static_cast<int>(v * 256), 3) > 0.996f)
      sky = Rgb{1, 1, 1};
    return Argb(sky);
  });
}

inline Picture RingsPicture() {
  return Paint(256, [](float u, float v) {
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float wave = 0.5f + 0.5f * std::cos(r * 2.0f * std::numbers::pi_v<float> * 9.0f);
    const Rgb inner{1.0f, 0.95f, 0.7f}, outer{0.95f, 0.35f, 0.1f};
    return Argb(Mix(Mix(outer, inner, wave), Rgb{1, 1, 1}, std::max(0.0f, 0.25f - r) * 2.0f));
  });
}

inline Picture CheckerPicture() {
  return Paint(256, [](float u, float v) {
    const bool dark = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 != 0;
    // A thin bevel at the cell edges catches the eye when the cells move.
    const float fu = u * 8 - std::floor(u * 8), fv = v * 8 - std::floor(v * 8);
    const float edge = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv)) < 0.05f ? 0.15f : 0.0f;
    const Rgb a{0.1f + edge, 0.75f + edge, 0.85f + edge}, b{0.08f + edge, 0.1f + edge, 0.3f + edge};
    return Argb(dark ? b : a);
  });
}

inline Picture NoisePicture() {
  return Paint(256, [](float u, float v) {
    const float n = Fractal(u, v, 4, 11);
    return Argb(Mix(Rgb{0.35f, 0.05f, 0.45f}, Rgb{1.0f, 0.75f, 0.2f}, std::clamp((n - 0.3f) * 2.2f, 0.0f, 1.0f)));
  });
}

inline Picture StripesPicture() {
  return Paint(256, [](float u, float v) {
    const float s = 0.5f + 0.5f * std::sin((u * 4 + v * 2) * 2.0f * std::numbers::pi_v<float>);
    return Argb(Mix(Rgb{0.15f, 0.9f, 0.6f}, Rgb{1.0f, 1.0f, 1.0f}, s * s));
  });
}

inline Picture GridPicture() {
  return Paint(256, [](float u, float v) {
    const float fu = u * 4 - std::floor(u * 4), fv = v * 4 - std::floor(v * 4);
    const float d = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
    const float glow = std::exp(-d * 40.0f);
    return Argb(Mix(Rgb{0.02f, 0.04f, 0.12f}, Rgb{0.3f, 0.9f, 1.0f}, glow));
  });
}

// Snow under a pale winter sky: the default picture of the file modifier.
inline Picture WinterPicture() {
  return Paint(256, [](float u, float v) {
    const float hills = 0.62f + 0.08f * std::sin(u * 2.0f * std::numbers::pi_v<float> * 2.0f) +
                        0.05f * (Fractal(u, 0.3f, 4, 5) - 0.5f);
    Rgb colour = v < hills ? Mix(Rgb{0.55f, 0.7f, 0.9f}, Rgb{0.9f, 0.93f, 1.0f}, v / hills)
                           : Mix(Rgb{0.97f, 0.98f, 1.0f}, Rgb{0.7f, 0.78f, 0.9f},
                                 Fractal(u, v, 8, 9) * 0.6f);
    // Falling flakes.
    if (LatticeValue(static_cast<int>(u * 128), static_cast<int>(v * 128), 17) > 0.985f)
      colour = Rgb{1, 1, 1};
    return Argb(colour);
  });
}

inline Picture PlainPicture(Rgb colour, float alpha) {
  return Paint(16, [=](float, float) { return Argb(colour, alpha); });
}

inline bool WritePicture(const std::string& path, const Picture& picture) {
  return Orka::Platform::WritePngFile(path, picture.size, picture.size, picture.argb);
}

}  // namespace Mosa::Sample
