// The shared linear congruential generator.
#include "patterns/random.h"

namespace Orka::Patterns {

namespace {

uint32_t& RandomState() {
  static uint32_t state = 1;
  return state;
}

}  // namespace

int32_t Rand() {
  uint32_t& state = RandomState();
  state = state * 214013u + 2531011u;
  return static_cast<int32_t>((state >> 16) & 0x7FFF);
}

void ResetRandom() { RandomState() = 1; }

}  // namespace Orka::Patterns
