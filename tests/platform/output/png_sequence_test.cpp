// The PNG frame folder: frames encoded on the pool decode to exactly the
// pictures they were read back as (bottom row first, alpha forced opaque),
// in any order of completion; a folder that refuses files fails the
// sequence; only frame_NNNNN.png files count as an earlier render.
#include "platform/output/png_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/image/image_file.h"
#include "tests/support/child_process.h"

namespace Orka::Platform {
namespace {

// A picture whose every texel differs from its neighbours, with garbage in
// the alpha byte as GL leaves it.
RenderedFrame TestFrame(uint64_t index, uint32_t width, uint32_t height) {
  RenderedFrame frame;
  frame.index = index;
  frame.width = width;
  frame.height = height;
  frame.bottomUpArgb.resize(size_t(width) * height);
  for (size_t i = 0; i < frame.bottomUpArgb.size(); ++i)
    frame.bottomUpArgb[i] = uint32_t(i * 2654435761u + index * 977u) & 0x7FFFFFFFu;
  return frame;
}

TEST(PngSequenceTest, FramesDecodeToTheirPicturesTopRowFirstAndOpaque) {
  Mosa::Testing::TempFolder folder;
  constexpr uint32_t kWidth = 37, kHeight = 23, kFrames = 24;
  {
    // More frames than the queue holds, over several encoders.
    PngSequence sequence(folder.Path(), 3, 2);
    for (uint64_t k = 0; k < kFrames; ++k) ASSERT_TRUE(sequence.Write(TestFrame(k, kWidth, kHeight)));
    EXPECT_TRUE(sequence.Finish());
    EXPECT_TRUE(sequence.Finish()) << "finishing twice is harmless";
  }
  for (uint64_t k = 0; k < kFrames; ++k) {
    SCOPED_TRACE(k);
    const RenderedFrame expected = TestFrame(k, kWidth, kHeight);
    Image image;
    ASSERT_TRUE(DecodeImageFile(folder.File(OfflineFrameName(k)), &image));
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        const uint32_t want = expected.bottomUpArgb[size_t(kHeight - 1 - y) * kWidth + x] | 0xFF000000u;
        ASSERT_EQ(image.argb[size_t(y) * kWidth + x], want) << x << "," << y;
      }
    }
  }
}

TEST(PngSequenceTest, TheFastEncodingKeepsEveryTexel) {
  // The frame encoding against the default one: other bytes, same picture.
  Mosa::Testing::TempFolder folder;
  RenderedFrame frame = TestFrame(0, 64, 48);
  std::vector<uint32_t> topDown(frame.bottomUpArgb.size());
  for (uint32_t y = 0; y < 48; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      topDown[y * 64 + x] = frame.bottomUpArgb[(47 - y) * 64 + x] | 0xFF000000u;
  ASSERT_TRUE(WritePngFile(folder.File("default.png"), 64, 48, topDown));
  PngWriteOptions fast = PngWriteOptions::Fast();
  ASSERT_TRUE(WritePngFile(folder.File("fast.png"), 64, 48, topDown, fast));
  Image a, b;
  ASSERT_TRUE(DecodeImageFile(folder.File("default.png"), &a));
  ASSERT_TRUE(DecodeImageFile(folder.File("fast.png"), &b));
  EXPECT_EQ(a.argb, b.argb);
  EXPECT_EQ(a.argb, topDown);
}

TEST(PngSequenceTest, AFolderThatRefusesFilesFailsTheSequence) {
  Mosa::Testing::TempFolder folder;
  PngSequence sequence(folder.File("missing"), 2, 2);
  // Frames after the failure are refused; which one fails first is the
  // encoders' business.
  bool refused = false;
  for (uint64_t k = 0; k < 50 && !refused; ++k) refused = !sequence.Write(TestFrame(k, 8, 8));
  EXPECT_FALSE(sequence.Finish());
  EXPECT_NE(sequence.Error().find("Cannot write \"" + folder.File("missing")), std::string::npos)
      << sequence.Error();
}

TEST(PngSequenceTest, OnlyFrameNamesCountAsAnEarlierRender) {
  Mosa::Testing::TempFolder folder;
  const struct {
    const char* name;
    bool frame;
  } files[] = {{"frame_00000.png", true}, {"frame_123456.png", true}, {"frame_.png", false},
               {"frame_0001.png.txt", false}, {"frame_00a01.png", false}, {"Frame_00001.png", false},
               {"audio.wav", false}, {"my_frame_00001.png", false}};
  for (const auto& file : files) std::ofstream(folder.File(file.name)) << "x";
  std::filesystem::create_directory(folder.File("frame_00009.png"));  // a folder stays
  uint64_t failed = 7;
  EXPECT_EQ(RemoveRenderedFrames(folder.Path(), &failed), 2u);
  EXPECT_EQ(failed, 0u);
  for (const auto& file : files)
    EXPECT_EQ(std::filesystem::exists(folder.File(file.name)), !file.frame) << file.name;
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("frame_00009.png")));
  EXPECT_EQ(RemoveRenderedFrames(folder.File("no such folder"), &failed), 0u);
}

}  // namespace
}  // namespace Orka::Platform
