// Watches the largest single allocation made through operator new in this
// test program, so tests can show that a corrupt count never sizes one.
#pragma once

#include <cstddef>

namespace ObjectsTest {

void ResetLargestAllocation();
size_t LargestAllocation();

}  // namespace ObjectsTest
