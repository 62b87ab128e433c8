// The range generator: a pseudo-random value between two bounds, drawn from
// the program's shared generator in steps of a ten-thousandth of the range.
// Used by the mesh deformation and by procedural effects.
#pragma once

namespace Mosa {

// lo + (rand() % 10000) * (hi - lo) * 0.0001, where lo and hi are the
// smaller and the larger of p and q: a value in [lo, hi) (lo when they are
// equal). One draw of the shared generator.
float RandomRange(float p, float q);

}  // namespace Mosa
