// Image files: PNG write and decode round trip, and the failures callers
// rely on (missing file, a file that is no image, bad arguments).
#include "platform/image/image_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/services/recording_services.h"
#include "tests/support/refused_files.h"

namespace Orka::Platform {
namespace {

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("mosa_image_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(ImageFileTest, PngRoundTripKeepsEveryChannelAndRowOrder) {
  // Distinct values in every channel, including partial alpha, so that a
  // swapped channel or a flipped row shows.
  const std::vector<uint32_t> argb = {0xFF102030, 0x80405060, 0x00708090,
                                      0xFFFF0000, 0x7F00FF00, 0x010000FF};
  const std::string path = Path("round.png");
  ASSERT_TRUE(WritePngFile(path, 3, 2, argb));
  Image image;
  ASSERT_TRUE(DecodeImageFile(path, &image));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(image.argb, argb);
}

// Each failure names the file on the debug output, and why.
TEST_F(ImageFileTest, DecodingFailuresLeaveTheImageUntouched) {
  ScopedRecordingServices services;
  std::ofstream(Path("text.png")) << "this is not an image";
  std::ofstream(Path("empty.jpg"));
  const std::string undecodable = " cannot be decoded (damaged, of an unknown kind, or too large)\n";
  const std::pair<const char*, std::string> cases[] = {
      {"missing.png", " cannot be opened: No such file or directory\n"},
      {"text.png", undecodable},
      {"empty.jpg", undecodable},
  };
  for (const auto& [name, reason] : cases) {
    services.debugOutput.debug.clear();
    Image image;
    image.width = 7;
    image.argb = {1, 2, 3};
    EXPECT_FALSE(DecodeImageFile(Path(name), &image)) << name;
    EXPECT_EQ(image.width, 7u) << name;
    EXPECT_EQ(image.argb.size(), 3u) << name;
    EXPECT_EQ(services.debugOutput.debug,
              std::vector<std::string>{"ERROR: image file " + Path(name) + reason});
  }
  EXPECT_FALSE(DecodeImageFile(Path("missing.png"), nullptr));
}

// A FIFO (holding a whole PNG), a device and a file larger than any image
// that fits a texture are refused before a byte is read, with the reason
// on the debug output.
TEST_F(ImageFileTest, NoRegularImageFileIsRefusedWithTheReason) {
  ScopedRecordingServices services;
  ASSERT_TRUE(WritePngFile(Path("small.png"), 2, 1, {0xFF102030, 0xFF405060}));
  std::ostringstream png;
  png << std::ifstream(Path("small.png"), std::ios::binary).rdbuf();
  Mosa::Testing::RefusedFiles refused(dir_.string(), ".png", png.str(), kImageFile, "/dev/zero");
  ASSERT_TRUE(refused.Ready());
  for (const Mosa::Testing::RefusedFile& c : refused.Cases()) {
    SCOPED_TRACE(c.name);
    services.debugOutput.debug.clear();
    Image image;
    EXPECT_FALSE(DecodeImageFile(c.path, &image));
    EXPECT_EQ(image.width, 0u);
    EXPECT_EQ(services.debugOutput.debug, std::vector<std::string>{c.line});
  }
}

// Images beyond what a texture can take are refused before decoding, so a
// header claiming a huge size allocates nothing.
TEST_F(ImageFileTest, ImagesBeyondTheSizeLimitsAreRefused) {
  const std::vector<uint32_t> row(kMaxImageSide + 1, 0xFF336699);
  ASSERT_TRUE(WritePngFile(Path("widest.png"), kMaxImageSide, 1, row));
  ASSERT_TRUE(WritePngFile(Path("too_wide.png"), kMaxImageSide + 1, 1, row));
  Image image;
  EXPECT_TRUE(DecodeImageFile(Path("widest.png"), &image));
  EXPECT_EQ(image.width, kMaxImageSide);
  EXPECT_FALSE(DecodeImageFile(Path("too_wide.png"), &image));
  EXPECT_EQ(image.width, kMaxImageSide);

  // A valid 1 x 1 file whose header is made to claim 16384 x 16384.
  ASSERT_TRUE(WritePngFile(Path("claims.png"), 1, 1, row));
  std::fstream file(Path("claims.png"), std::ios::in | std::ios::out | std::ios::binary);
  const char side[4] = {0, 0, 0x40, 0};  // big-endian 16384
  file.seekp(16);  // signature (8), chunk length (4), "IHDR" (4)
  file.write(side, 4);
  file.write(side, 4);
  file.close();
  EXPECT_FALSE(DecodeImageFile(Path("claims.png"), &image));
  EXPECT_EQ(image.width, kMaxImageSide);
}

TEST_F(ImageFileTest, WriteRefusesBadArguments) {
  const std::vector<uint32_t> four(4, 0xFFFFFFFF);
  EXPECT_FALSE(WritePngFile(Path("a.png"), 0, 2, four));
  EXPECT_FALSE(WritePngFile(Path("b.png"), 3, 2, four));  // fewer texels than 3 x 2
  EXPECT_FALSE(WritePngFile((dir_ / "no_such_dir" / "c.png").string(), 2, 2, four));
}

}  // namespace
}  // namespace Orka::Platform
