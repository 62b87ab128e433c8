// Image files decoded ahead on worker threads: the same pictures as
// decoding each file on the spot, used only while the file is unchanged,
// taken once, and every failure reported when DecodeImageFile meets it,
// exactly as without decoding ahead.
#include "platform/image/image_prefetch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/services/recording_services.h"

namespace Orka::Platform {
namespace {

class ImagePrefetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("mosa_image_prefetch_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    DropPrefetchedImages();
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // A picture of random texels (opaque for JPEG), written as name.
  std::string Write(const std::string& name, uint32_t width, uint32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> argb(size_t(width) * height);
    for (uint32_t& texel : argb) texel = uint32_t(random());
    const std::string path = Path(name);
    const bool jpeg = name.ends_with(".jpg");
    EXPECT_TRUE(jpeg ? WriteJpgFile(path, width, height, argb, 90)
                     : WritePngFile(path, width, height, argb));
    return path;
  }

  static Image Decoded(const std::string& path) {
    Image image;
    EXPECT_TRUE(DecodeImageFile(path, &image)) << path;
    return image;
  }

  std::filesystem::path dir_;
};

void ExpectSame(const Image& a, const Image& b, const std::string& what) {
  EXPECT_EQ(a.width, b.width) << what;
  EXPECT_EQ(a.height, b.height) << what;
  EXPECT_TRUE(a.argb == b.argb) << what;
}

TEST_F(ImagePrefetchTest, PicturesDecodedAheadAreTheOnesDecodedOnTheSpot) {
  std::vector<std::string> paths;
  for (uint32_t i = 0; i < 24; ++i)
    paths.push_back(Write("picture" + std::to_string(i) + (i % 3 == 0 ? ".jpg" : ".png"),
                          1 + i * 7, 1 + (i * 13) % 50, i));
  std::vector<Image> onTheSpot;
  for (const std::string& path : paths) onTheSpot.push_back(Decoded(path));

  // Taken as soon as asked for, while the workers are still at it: some are
  // decoded by a worker, some by the caller.
  PrefetchImageFiles(paths);
  for (size_t i = 0; i < paths.size(); ++i) ExpectSame(Decoded(paths[i]), onTheSpot[i], paths[i]);
  DropPrefetchedImages();

  // All decoded ahead first; then taken once, and decoded again after that.
  PrefetchImageFiles(paths);
  WaitForPrefetchedImages();
  for (size_t i = 0; i < paths.size(); ++i) {
    ExpectSame(Decoded(paths[i]), onTheSpot[i], paths[i]);
    Image again;
    EXPECT_FALSE(TakePrefetchedImage(paths[i], &again)) << paths[i];
    ExpectSame(Decoded(paths[i]), onTheSpot[i], paths[i]);
  }
}

// The picture decoded ahead stands for the file while it is the same file
// of the same size and modification time; after a change, the file is
// decoded again.
TEST_F(ImagePrefetchTest, APictureDecodedAheadServesOnlyTheUnchangedFile) {
  const std::string replaced = Write("replaced.png", 16, 8, 1);
  const std::string untouched = Write("untouched.png", 16, 8, 2);
  const Image first = Decoded(untouched);
  PrefetchImageFiles({replaced, untouched});
  WaitForPrefetchedImages();

  const std::string other = Write("other.png", 5, 3, 3);
  std::filesystem::rename(other, replaced);
  EXPECT_EQ(Decoded(replaced).width, 5u);

  // Rewritten in place with its old size and time: the same file as far as
  // anyone can tell, so the picture decoded ahead is the one handed out.
  struct stat before {};
  ASSERT_EQ(::stat(untouched.c_str(), &before), 0);
  {
    std::fstream file(untouched, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(40);
    file.put('\x5A');
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, untouched.c_str(), times, 0), 0);
  Image taken;
  ASSERT_TRUE(DecodeImageFile(untouched, &taken));
  ExpectSame(taken, first, "untouched");
}

// Damaged, missing and odd files say nothing while decoded ahead, and say
// what they always say when they are decoded.
TEST_F(ImagePrefetchTest, FailuresAreReportedWhenTheFileIsDecoded) {
  {
    std::ofstream(Path("damaged.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
  }
  std::filesystem::create_directories(Path("folder.png"));
  const std::vector<std::string> paths = {Path("damaged.png"), Path("missing.png"),
                                          Path("folder.png")};
  std::string plainLog;
  {
    ScopedRecordingServices services;
    Image image;
    for (const std::string& path : paths) EXPECT_FALSE(DecodeImageFile(path, &image)) << path;
    plainLog = services.debugOutput.DebugText();
  }
  ASSERT_FALSE(plainLog.empty());

  ScopedRecordingServices services;
  PrefetchImageFiles(paths);
  WaitForPrefetchedImages();
  EXPECT_EQ(services.debugOutput.DebugText(), "");
  Image image;
  for (const std::string& path : paths) EXPECT_FALSE(DecodeImageFile(path, &image)) << path;
  EXPECT_EQ(services.debugOutput.DebugText(), plainLog);
}

}  // namespace
}  // namespace Orka::Platform
