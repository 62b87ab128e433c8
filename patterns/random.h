// The process-wide pseudo-random generator that all procedural content
// draws from: state = state * 214013 + 2531011 (mod 2^32), each draw
// (state >> 16) & 0x7FFF, initial state 1, never reseeded. The same
// sequence of draws gives the same content on every run.
#pragma once

#include <cstdint>

namespace Orka::Patterns {

// Largest value Rand() returns.
inline constexpr int32_t kRandMax = 0x7FFF;

// One draw, 0 to 32767.
int32_t Rand();

// Puts the generator back to its initial state (tests only).
void ResetRandom();

}  // namespace Orka::Patterns
