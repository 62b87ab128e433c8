// CPU mip levels: texel for texel what glGenerateMipmap makes of the same
// top level, at every level of the chain and for sides that halve exactly,
// that are odd, and that are 1; and a device texture's derived levels are
// those texels.
#include "platform/image/mip_level.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/platform/gl/gl_fixture.h"

namespace Orka::Platform::Testing {
namespace {

// The two sides of a top level in texels. The tests pass it by value so that the chain builders
// can halve their own copies of the sides.
struct Size {
  uint32_t width, height;
};

// Random texels, so that every rounding and every tap shows.
std::vector<uint32_t> Noise(uint32_t width, uint32_t height, uint32_t seed) {
  // A fixed seed gives the same texels on every run, so a mismatch can be reproduced.
  std::mt19937 random(seed);
  std::vector<uint32_t> texels(size_t(width) * height);
  for (uint32_t& texel : texels) texel = uint32_t(random());
  return texels;
}

// Counts the levels of a full chain, top included, by halving the longer side until it is 1. For
// 200 x 150 the side runs 200, 100, 50, 25, 12, 6, 3, 1, which makes 8 levels; 1 x 1 has just the
// top.
uint32_t Levels(Size size) {
  uint32_t levels = 1;
  for (uint32_t side = std::max(size.width, size.height); side > 1; side >>= 1) ++levels;
  return levels;
}

// Every level GL's own mipmap generation makes from top, level 1 first.
std::vector<std::vector<uint32_t>> GLChain(const std::vector<uint32_t>& top, Size size) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  const uint32_t levels = Levels(size);
  // The last level has index levels - 1, so GL builds the chain down to 1 x 1 and no further. For
  // a 1 x 1 top this is 0 and nothing is generated.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
  // Upload and read-back name the same format and type, so each texel returns with its bytes in
  // the order they went in, whatever channel GL takes each byte for.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(size.width), GLsizei(size.height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, top.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  std::vector<std::vector<uint32_t>> chain;
  uint32_t width = size.width, height = size.height;
  for (uint32_t level = 1; level < levels; ++level) {
    width = LowerLevelSide(width);
    height = LowerLevelSide(height);
    // glGetTexImage writes the whole level through a bare pointer, so the buffer must already have
    // that level's exact size.
    chain.emplace_back(size_t(width) * height);
    glGetTexImage(GL_TEXTURE_2D, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE, chain.back().data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &name);
  return chain;
}

// The same chain as GLChain, made by MakeLowerLevel: each level comes from the one just above it,
// not from the top, so a rounding difference would carry on into the levels below.
std::vector<std::vector<uint32_t>> CpuChain(const std::vector<uint32_t>& top, Size size) {
  std::vector<std::vector<uint32_t>> chain;
  uint32_t width = size.width, height = size.height;
  for (uint32_t level = 1; level < Levels(size); ++level) {
    std::vector<uint32_t> lower(size_t(LowerLevelSide(width)) * LowerLevelSide(height));
    // Width and height are still those of the source level here and shrink only afterwards. The
    // new level is appended after the call too, because until then chain.back() has to be the
    // source.
    MakeLowerLevel(chain.empty() ? top.data() : chain.back().data(), width, height, lower.data());
    chain.push_back(std::move(lower));
    width = LowerLevelSide(width);
    height = LowerLevelSide(height);
  }
  return chain;
}

// Long thin sizes have one side reach 1 while the other keeps halving, as 1024 x 6 does. 1 x 1 has
// no lower level, so both chains must come out empty.
const Size kSizes[] = {{256, 256}, {64, 16}, {200, 150}, {7, 7},  {5, 3},  {37, 61},
                       {1, 9},     {9, 1},   {3, 70},    {1, 1},  {2, 2},  {1024, 6}};

TEST_F(GLDeviceTest, CpuMipLevelsEqualGLMipmapGeneration) {
  uint32_t seed = 1;
  for (const Size size : kSizes) {
    const std::vector<uint32_t> top = Noise(size.width, size.height, seed++);
    const auto expected = GLChain(top, size);
    const auto made = CpuChain(top, size);
    // Stops the test on a length mismatch, since the loop below indexes both chains by the same
    // level.
    ASSERT_EQ(made.size(), expected.size());
    for (size_t level = 0; level < made.size(); ++level)
      EXPECT_EQ(made[level], expected[level])
          << size.width << "x" << size.height << ", level " << level + 1;
  }
}

TEST_F(GLDeviceTest, DerivedTextureLevelsAreTheCpuMipLevels) {
  for (const Size size : {Size{48, 20}, Size{13, 6}}) {
    const std::vector<uint32_t> top = Noise(size.width, size.height, 7);
    auto texture = device_->CreateTexture(size.width, size.height, 0, Format::kA8R8G8B8,
                                          Pool::kManaged);
    ASSERT_TRUE(texture);
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked), kOk);
    // Copies the top level as one run, so it relies on the locked rows following each other
    // without padding.
    std::copy(top.begin(), top.end(), static_cast<uint32_t*>(locked.bits));
    ASSERT_EQ(texture->UnlockRect(0), kOk);
    const auto expected = CpuChain(top, size);
    // The chain leaves out the top level, hence the + 1 here and the level - 1 below. 48 x 20
    // gives 5 lower levels and a count of 6.
    ASSERT_EQ(texture->GetLevelCount(), expected.size() + 1);
    for (uint32_t level = 1; level < texture->GetLevelCount(); ++level) {
      ASSERT_EQ(texture->LockRect(level, &locked, true), kOk);
      const auto* texels = static_cast<const uint32_t*>(locked.bits);
      EXPECT_EQ(std::vector<uint32_t>(texels, texels + expected[level - 1].size()),
                expected[level - 1])
          << size.width << "x" << size.height << ", level " << level;
      texture->UnlockRect(level);
    }
  }
}

}  // namespace
}  // namespace Orka::Platform::Testing
