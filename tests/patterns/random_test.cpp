// The shared pseudo-random generator's sequence and reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "patterns/random.h"

namespace Orka::Patterns {
namespace {

// Checks the values of Rand against a fixed list and against a recurrence computed alongside it.
// All callers draw from one shared state, so the fixture resets it before and after a test; an
// expected sequence holds only when counted from a reset.
class RandomTest : public ::testing::Test {
 protected:
  RandomTest() { ResetRandom(); }
  ~RandomTest() override { ResetRandom(); }
};

std::vector<int32_t> Draws(int count) {
  std::vector<int32_t> draws;
  for (int i = 0; i < count; ++i) draws.push_back(Rand());
  return draws;
}

TEST_F(RandomTest, FirstDrawsOfTheClassicGenerator) {
  EXPECT_EQ(Draws(5), (std::vector<int32_t>{41, 18467, 6334, 26500, 19169}));
}

TEST_F(RandomTest, MatchesTheRecurrenceOverALongRun) {
  uint32_t state = 1;
  for (int i = 0; i < 100000; ++i) {
    // Unsigned arithmetic wraps modulo 2^32 here. The first step gives 1 * 214013 + 2531011 =
    // 2745024, whose upper half, 41, is the first draw.
    state = state * 214013u + 2531011u;
    const int32_t expected = static_cast<int32_t>((state >> 16) & 0x7FFF);
    const int32_t draw = Rand();
    ASSERT_EQ(draw, expected) << "draw " << i;
    ASSERT_GE(draw, 0);
    ASSERT_LE(draw, kRandMax);
  }
}

TEST_F(RandomTest, ResetRestartsTheSequence) {
  const std::vector<int32_t> first = Draws(10);
  ResetRandom();
  EXPECT_EQ(Draws(10), first);
}

TEST_F(RandomTest, AllUsersShareOneSequence) {
  const std::vector<int32_t> together = Draws(4);
  ResetRandom();
  // Two interleaved "users" see the same values split between them.
  const int32_t a0 = Rand(), b0 = Rand(), a1 = Rand(), b1 = Rand();
  EXPECT_EQ((std::vector<int32_t>{a0, b0, a1, b1}), together);
}

}  // namespace
}  // namespace Orka::Patterns
