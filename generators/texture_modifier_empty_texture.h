// Mosa::CTextureModifierEmptyTexture and the procedural growth texture it
// hands out: one process-wide 256 x 256 texture, seeded with a single gray
// texel on a blue ground, that grows a little (and now and then starts
// over on white) on every Apply of any empty-texture modifier. All its
// randomness comes from the program's shared generator, so the picture is
// the same on every run given the same sequence of draws.
#pragma once

#include <cstdint>

#include "engine/texture.h"
#include "generators/texture_modifier.h"

namespace Mosa {

// One locked level of 32-bit X8R8G8B8 texels, rows pitch bytes apart.
// Texel (x, y) is column x of row y.
struct CTexelGrid {
  static constexpr int kSize = 256;

  uint32_t* bits = nullptr;
  int32_t pitch = kSize * 4;

  uint32_t& At(int x, int y) const {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(bits) + y * pitch)[x];
  }
};

// The growth picture's steps on a grid of kSize x kSize texels.
namespace Growth {
// Ground of a fresh picture, and of a picture started over.
inline constexpr uint32_t kFirstGround = 0x001937FF;
inline constexpr uint32_t kResetGround = 0x00FFFFFF;
// Gray of byte value v: v in each of red, green and blue.
inline constexpr uint32_t Gray(uint32_t v) { return v * 0x010101u; }

// Fills the grid with ground and sets one seed texel: g = rand() % 100,
// then k = (rand() * rand()) & 0xFFFF, and texel k (row k / 256, column
// k % 256) becomes Gray(g).
void Seed(const CTexelGrid& grid, uint32_t ground);
// One growth pass: with a 1 in 500 draw the picture first starts over on
// white from a new seed; then every texel that is not white spreads a
// slightly varied gray to its neighbours by chance. Texels written earlier
// in the pass are read by later steps of it.
void Grow(const CTexelGrid& grid);
}  // namespace Growth

// The shared engine texture the empty-texture modifiers return. It has no
// file and the default texture-coordinate frame; its device texture is
// made on first use, in the managed pool, so it survives device resets,
// and is let go when the device is destroyed (the next use starts a fresh
// picture on the new device).
class CGrowthTexture : public Orka::Zef::CTexture {
 public:
  // The first call makes and seeds the picture; every later call grows it.
  // Without a device, or when the texture cannot be made or locked, the
  // picture is left untouched.
  void Advance();
  bool IsSeeded() const { return seeded_; }
  void OnDestroyDevice() override;

 private:
  bool seeded_ = false;
};

// The process-wide growth texture, made on first use.
CGrowthTexture& GetGrowthTexture();
// Destroys it, so the next use starts from nothing (tests).
void ResetGrowthTexture();

class CTextureModifierEmptyTexture : public CTextureModifier<CTextureModifierEmptyTexture> {
 public:
  static constexpr const char* kClassName = "Mosa::CTextureModifierEmptyTexture";

  // Advances the shared growth texture and returns it; input is ignored.
  Orka::Zef::CTexture* Apply(Orka::Zef::CTexture* input) override;
};

}  // namespace Mosa
