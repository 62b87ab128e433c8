// Three frames of the sample demo, rendered by the program itself offline
// (--render at 5 frames per second, 320 x 240) and compared with the golden
// pictures in tests/golden/sample/: the crystal scene at 5 s, the frozen
// bars at 11 s and the maze at 18.6 s. The offline clock and the shared
// random generator make every run draw the same frames. Skips without a
// built sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/image/image_file.h"
#include "tests/support/child_process.h"
#include "tests/support/golden_image.h"

namespace {

using namespace Mosa::Testing;

TEST(GoldenSample, ThreeFramesOfTheSample) {
  const std::string sample = std::string(MOSA_BINARY_DIR) + "/sample";
  if (!std::filesystem::exists(sample + "/demo.dem")) GTEST_SKIP() << "no sample built";
  if (!std::filesystem::exists(MosaProgram())) GTEST_SKIP() << "no mosa built";

  TempFolder out;
  ChildOptions options;
  options.timeoutSeconds = 600;
  // Frame k shows demo time k / 5 s (the load frame is not written).
  const ChildOutcome outcome =
      RunChild({MosaProgram(), "--offscreen", "--size", "320x240", "--dir", sample, "--render",
                out.Path(), "--fps", "5", "--frames", "94"},
               options);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

  for (const char* frame : {"frame_00025", "frame_00055", "frame_00093"}) {
    Orka::Platform::Image picture;
    ASSERT_TRUE(Orka::Platform::DecodeImageFile(out.File(std::string(frame) + ".png"), &picture))
        << frame;
    EXPECT_TRUE(Orka::Testing::MatchesGolden("sample", frame, picture.width, picture.height,
                                             picture.argb));
  }
}

}  // namespace
