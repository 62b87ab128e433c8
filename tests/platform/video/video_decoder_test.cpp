// Video decoding: every picture of a file with its time and colour, the
// pictures a playback hands out for a series of times, and a playback
// stopped while its thread waits for room.
#include "platform/video/video_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_video.h"

namespace {

using Orka::Platform::VideoDecoder;
using Orka::Platform::VideoOpenError;
using Orka::Platform::VideoOpenStep;
using Orka::Platform::VideoPicture;
using Orka::Platform::VideoPlayback;

// Writes short clips of solid colours and checks the pictures that come back, first straight from
// a decoder, then through a playback that decodes on a thread of its own. Colours are compared
// channel by channel with a slack of 24, since lossy coding shifts them, and the top byte is left
// out. A playback takes over the decoder and must be started before it is asked for pictures. Its
// answers depend on the earlier requests, so the order of those matters.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d < -24 || d > 24) return false;
  }
  return true;
}

class VideoDecoderTest : public ::testing::Test {
 protected:
  // A 32 x 24 video of the ten colours at 5 frames per second.
  std::string MakeVideo(const std::string& name) {
    const std::string path = folder_.File(name);
    std::string error;
    // EXPECT rather than ASSERT, because GoogleTest's fatal checks cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(Orka::Testing::WriteSolidColourVideo(path, 32, 24, 5,
                                                     Orka::Testing::DistinctColours(), &error))
        << error;
    return path;
  }
  // On failure this records the step and code and returns null, so callers test the result before
  // using it.
  std::unique_ptr<VideoDecoder> Open(const std::string& path) {
    VideoOpenError error;
    auto decoder = VideoDecoder::Open(path, &error);
    EXPECT_NE(decoder, nullptr) << path << ": step " << int(error.step) << ", " << error.code;
    return decoder;
  }

  Mosa::Testing::TempFolder folder_;
};

TEST_F(VideoDecoderTest, DecodesEveryPictureWithItsTimeInEachContainer) {
  const auto& colours = Orka::Testing::DistinctColours();
  for (const char* name : {"clip.mkv", "clip.avi", "clip.mp4", "clip.mpg"}) {
    SCOPED_TRACE(name);
    auto decoder = Open(MakeVideo(name));
    // Moves on to the next container, so one that cannot be opened does not hide the results of
    // the others.
    if (!decoder) continue;
    EXPECT_EQ(decoder->Width(), 32u);
    EXPECT_EQ(decoder->Height(), 24u);
    VideoPicture picture;
    size_t count = 0;
    while (decoder->Next(&picture)) {
      // Fatal, because count indexes the colours below; a decoder that gives too many pictures
      // stops here.
      ASSERT_LT(count, colours.size());
      // At 5 frames per second pictures are 0.2 s apart, so picture 3 is due at 0.6 s.
      EXPECT_NEAR(picture.time, count * 0.2, 1e-3) << count;
      ASSERT_EQ(picture.argb.size(), 32u * 24u);
      // Index 12 * 32 + 16 = 400 is row 12, column 16: the middle of the picture, away from its
      // edges.
      EXPECT_TRUE(Near(picture.argb[12 * 32 + 16], colours[count]))
          << count << ": " << std::hex << picture.argb[12 * 32 + 16];
      // Near ignores the top byte, so opacity is checked separately.
      EXPECT_EQ(picture.argb[0] >> 24, 0xFFu);
      ++count;
    }
    EXPECT_EQ(count, colours.size());
    EXPECT_FALSE(decoder->Next(&picture)) << "the end stays the end";
  }
}

TEST_F(VideoDecoderTest, WhatIsNoVideoSaysWhere) {
  const std::string text = folder_.File("text.mkv");
  std::ofstream(text) << "no video at all\n";
  struct Case {
    std::string path;
    VideoOpenStep step;
  };
  const Case cases[] = {
      {folder_.File("missing.mkv"), VideoOpenStep::kSource},
      {text, VideoOpenStep::kSource},
      {folder_.Path(), VideoOpenStep::kSource},
  };
  for (const Case& c : cases) {
    VideoOpenError error;
    EXPECT_EQ(VideoDecoder::Open(c.path, &error), nullptr) << c.path;
    EXPECT_EQ(error.step, c.step) << c.path;
    EXPECT_LT(error.code, 0) << c.path;
  }
}

TEST_F(VideoDecoderTest, APlaybackWaitingForItsTimeHandsOutThePictureDue) {
  auto decoder = Open(MakeVideo("clip.mkv"));
  ASSERT_NE(decoder, nullptr);
  VideoPlayback playback(std::move(decoder));
  ASSERT_TRUE(playback.Start());
  const auto& colours = Orka::Testing::DistinctColours();
  struct Case {
    double seconds;
    int frame;  // -1: nothing new
  };
  // The rows run in order on one playback. A time before the start already hands out picture 0, so
  // 0.0 brings nothing new. 1.1 / 0.2 is 5.5, so picture 5 is due and 2 to 4 are skipped. 5.0 lies
  // past the end and gives the last picture, 9, once.
  const Case cases[] = {
      {-1.0, 0}, {0.0, -1}, {0.19, -1}, {0.2, 1}, {0.2, -1},
      {1.1, 5},  {1.79, 8}, {5.0, 9},   {9.0, -1},
  };
  for (const Case& c : cases) {
    const VideoPicture* picture = playback.PictureAt(c.seconds, true);
    if (c.frame < 0) {
      EXPECT_EQ(picture, nullptr) << c.seconds;
      continue;
    }
    ASSERT_NE(picture, nullptr) << c.seconds;
    EXPECT_TRUE(Near(picture->argb[12 * 32 + 16], colours[size_t(c.frame)])) << c.seconds;
    EXPECT_NEAR(picture->time, c.frame * 0.2, 1e-3) << c.seconds;
  }
}

TEST_F(VideoDecoderTest, APlaybackStopsWhileItsThreadWaitsForRoom) {
  auto decoder = Open(MakeVideo("clip.mkv"));
  ASSERT_NE(decoder, nullptr);
  // Held by pointer so that the test can destroy it at a chosen moment, while pictures are still
  // left to decode.
  auto playback = std::make_unique<VideoPlayback>(std::move(decoder));
  ASSERT_TRUE(playback->Start());
  ASSERT_NE(playback->PictureAt(0.0, true), nullptr);  // the thread runs ahead and waits
  playback.reset();  // joins without hanging
  SUCCEED();
}

}  // namespace
