// The procedural growth texture: seeding, the growth pass, and the shared
// texture object the empty-texture modifiers hand out.
#include "generators/texture_modifier_empty_texture.h"

#include <cmath>
#include <memory>

#include "engine/zef.h"
#include "patterns/random.h"

namespace Mosa {
namespace {

using Orka::Patterns::Rand;
namespace Platform = Orka::Platform;

constexpr int kSize = CTexelGrid::kSize;
// The X byte of an X8R8G8B8 texel carries nothing; only colour counts.
constexpr uint32_t kColourBits = 0x00FFFFFF;

void SetSeedTexel(const CTexelGrid& grid) {
  const uint32_t g = static_cast<uint32_t>(Rand() % 100);
  const int32_t first = Rand();
  const int32_t second = Rand();
  const uint32_t k = (static_cast<uint32_t>(first) * static_cast<uint32_t>(second)) & 0xFFFFu;
  grid.At(static_cast<int>(k % kSize), static_cast<int>(k / kSize)) = Growth::Gray(g);
}

void Fill(const CTexelGrid& grid, uint32_t ground) {
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) grid.At(x, y) = ground;
  }
}

std::unique_ptr<CGrowthTexture>& GrowthTextureSlot() {
  // Never destroyed at exit: the texture's device part goes with the
  // device, and the object itself must not outlive the engine's registries
  // in static destruction.
  static auto* slot = new std::unique_ptr<CGrowthTexture>;
  return *slot;
}

}  // namespace

namespace Growth {

void Seed(const CTexelGrid& grid, uint32_t ground) {
  Fill(grid, ground);
  SetSeedTexel(grid);
}

void Grow(const CTexelGrid& grid) {
  if (Rand() % 500 == 0) Seed(grid, kResetGround);
  for (int c = 0; c <= kSize - 3; ++c) {
    for (int r = 1; r <= kSize - 2; ++r) {
      const uint32_t n = grid.At(c + 1, r);
      if ((n & kColourBits) == kResetGround) continue;
      const uint32_t v = (n >> 16) & 0xFFu;
      const double mixed = (Rand() % 75) * 0.1 + v * 0.9;
      const uint32_t gray = Gray(static_cast<uint32_t>(static_cast<int32_t>(std::trunc(mixed))) & 0xFFu);
      // Four draws, always all four, in this order.
      if (Rand() % 10 == 0) grid.At(c + 2, r) = gray;
      if (Rand() % 15 == 0) grid.At(c, r) = gray;
      if (Rand() % 11 == 0) grid.At(c + 1, r - 1) = gray;
      if (Rand() % 10 == 0) grid.At(c + 1, r + 1) = gray;
    }
  }
}

}  // namespace Growth

void CGrowthTexture::Advance() {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  Platform::Device* device = engine ? engine->GetDevice() : nullptr;
  if (!GetDeviceTexture()) {
    if (!device) return;
    SetDeviceTexture(device->CreateTexture(kSize, kSize, 1, Platform::Format::kX8R8G8B8,
                                           Platform::Pool::kManaged));
    seeded_ = false;
  }
  Platform::Texture* texture = GetDeviceTexture();
  if (!texture) return;
  const Platform::SurfaceDesc desc = texture->GetLevelDesc(0);
  if (desc.width < kSize || desc.height < kSize) return;
  Platform::LockedRect locked;
  if (!Platform::Succeeded(texture->LockRect(0, &locked)) || !locked.bits) return;
  const CTexelGrid grid{static_cast<uint32_t*>(locked.bits), locked.pitch};
  if (!seeded_) {
    Growth::Seed(grid, Growth::kFirstGround);
    seeded_ = true;
  } else {
    Growth::Grow(grid);
  }
  texture->UnlockRect(0);
}

void CGrowthTexture::OnDestroyDevice() {
  SetDeviceTexture(nullptr);
  seeded_ = false;
}

CGrowthTexture& GetGrowthTexture() {
  std::unique_ptr<CGrowthTexture>& slot = GrowthTextureSlot();
  if (!slot) slot = std::make_unique<CGrowthTexture>();
  return *slot;
}

void ResetGrowthTexture() { GrowthTextureSlot().reset(); }

Orka::Zef::CTexture* CTextureModifierEmptyTexture::Apply(Orka::Zef::CTexture*) {
  CGrowthTexture& shared = GetGrowthTexture();
  shared.Advance();
  return &shared;
}

}  // namespace Mosa
