// The range generator.
#include "generators/range_generator.h"

#include <algorithm>

#include "patterns/random.h"

namespace Mosa {

float RandomRange(float p, float q) {
  const float lo = std::min(p, q);
  const float hi = std::max(p, q);
  // For bounds 3 and 1, a draw of 5000 gives 1 + 5000 * 2 * 0.0001 = 2.
  const float step = static_cast<float>(Orka::Patterns::Rand() % 10000) * (hi - lo);
  return static_cast<float>(lo + step * 0.0001);
}

}  // namespace Mosa
