// Engine textures: the cache by exact file name, shared holders, loading at
// reset and releasing at loss, the diagnostic line, and the video frame.
#include "engine/texture.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "patterns/builder.h"
#include "platform/image/image_file.h"
#include "tests/support/refused_files.h"

namespace {

namespace fs = std::filesystem;
using Orka::Platform::CallKind;
using Orka::Zef::CTexture;
using Orka::Zef::FindCachedTexture;

// An engine with a 2 x 2 PNG on disk.
class TextureTest : public engine_test::RecordingEngineTest {
 protected:
  // Process id and test name keep the folders of parallel runs and of different tests apart. The
  // constructor uses EXPECT because ASSERT needs a function returning void.
  TextureTest() {
    dir_ = fs::temp_directory_path() /
           ("mosa_texture_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    image_ = (dir_ / "picture.png").string();
    EXPECT_TRUE(Orka::Platform::WritePngFile(image_, 2, 2,
                                             {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
  }
  ~TextureTest() override {
    // The overload with an error code reports failure without throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::string image_;
};

TEST_F(TextureTest, RequestsShareOneObjectPerExactName) {
  CTexture* first = engine.GetTexture(image_);
  CTexture* second = engine.GetTexture(image_);
  EXPECT_EQ(first, second);
  // Every request adds a holder, even when it returns an existing object, so each one needs its
  // own release.
  EXPECT_EQ(first->GetHolderCount(), 2);
  EXPECT_EQ(first->GetFileName(), image_);

  // Names are compared byte for byte: other letter case, another texture.
  const std::string upper = (dir_ / "PICTURE.png").string();
  // No file of this name was written. The request still succeeds because the file is not touched
  // until a device reset.
  CTexture* other = engine.GetTexture(upper);
  EXPECT_NE(other, first);
  EXPECT_EQ(FindCachedTexture(upper), other);

  // A name without a dot is a plain image name.
  CTexture* plain = engine.GetTexture("noextension");
  EXPECT_NE(plain, nullptr);
  EXPECT_EQ(FindCachedTexture("noextension"), plain);

  // The request itself loads nothing, and a texture has the whole-image frame.
  EXPECT_EQ(device.CountOf(CallKind::kCreateTextureFromFile), 0u);
  EXPECT_EQ(first->GetDeviceTexture(), nullptr);
  EXPECT_EQ(first->GetUExtent(), 1.0f);
  EXPECT_EQ(first->GetVExtent(), 1.0f);
  EXPECT_EQ(first->GetVOrigin(), 0.0f);
}

TEST_F(TextureTest, LoadingWritesTheDiagnosticLine) {
  CTexture* texture = engine.GetTexture(image_);
  services.debugOutput.debug.clear();
  texture->OnResetDevice();

  ASSERT_NE(texture->GetDeviceTexture(), nullptr);
  EXPECT_EQ(texture->GetDeviceTexture()->GetLevelDesc(0).width, 2u);
  // Comparing the whole list also proves that nothing else was written, which is why it is cleared
  // just before the load.
  EXPECT_EQ(services.debugOutput.debug,
            std::vector<std::string>{"Reading texture file " + image_ + "\n"});
  const auto loads = device.CallsOf(CallKind::kCreateTextureFromFile);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].path, image_);
  // Direct3D resources in the default pool do not survive a device loss, which is why file
  // textures are released then and read again at reset.
  EXPECT_EQ(loads[0].pool, Orka::Platform::Pool::kDefault);
}

TEST_F(TextureTest, LastDiscardDestroysTheTextureAndItsEntry) {
  CTexture* texture = engine.GetTexture(image_);
  texture->OnResetDevice();
  // Adds a second holder. The returned pointer is the one already held, so it is not kept.
  engine.GetTexture(image_);
  const int liveBefore = device.LiveTextures();

  // One holder lets go: the other still draws with a loaded texture.
  texture->Discard();
  EXPECT_EQ(FindCachedTexture(image_), texture);
  EXPECT_NE(texture->GetDeviceTexture(), nullptr);
  EXPECT_EQ(device.LiveTextures(), liveBefore);

  // The holder count goes 2, 1 with the discard above, and 0 here. The object is gone after this
  // call, so the checks below use its name and the device's count, not the pointer.
  engine.ReleaseTexture(texture);
  EXPECT_EQ(FindCachedTexture(image_), nullptr);
  EXPECT_EQ(device.LiveTextures(), liveBefore - 1);

  // The next request makes a fresh one.
  CTexture* again = engine.GetTexture(image_);
  // A new object may get the old one's address, so freshness is shown by a single holder and no
  // loaded picture rather than by comparing pointers.
  EXPECT_EQ(again->GetHolderCount(), 1);
  EXPECT_EQ(again->GetDeviceTexture(), nullptr);
}

TEST_F(TextureTest, LossReleasesAndResetReloadsFromTheFile) {
  CTexture* texture = engine.GetTexture(image_);
  texture->OnResetDevice();
  ASSERT_NE(texture->GetDeviceTexture(), nullptr);

  // Loss drops only the device texture. The object, its holder and its cache entry stay, so the
  // same pointer is used throughout the test.
  Lose();
  EXPECT_EQ(texture->GetDeviceTexture(), nullptr);
  Reset();
  EXPECT_NE(texture->GetDeviceTexture(), nullptr);
  // One load by hand and one by the reset.
  EXPECT_EQ(device.CountOf(CallKind::kCreateTextureFromFile), 2u);

  // The file goes while the device is lost: the texture ends null.
  Lose();
  fs::remove(image_);
  services.debugOutput.debug.clear();
  Reset();
  EXPECT_EQ(texture->GetDeviceTexture(), nullptr);
  // The loading line comes before the attempt, so it appears even when the file cannot be opened.
  // The earlier picture does not come back, as the loss had already released it.
  EXPECT_EQ(services.debugOutput.DebugText(),
            "Reading texture file " + image_ + "\nERROR: image file " + image_ +
                " cannot be opened: No such file or directory\n");
}

TEST_F(TextureTest, UnreadableFileDrawsUntextured) {
  const std::string missing = (dir_ / "missing.jpg").string();
  CTexture* texture = engine.GetTexture(missing);
  texture->OnResetDevice();
  EXPECT_EQ(texture->GetDeviceTexture(), nullptr);

  // A loaded texture is bound first, so that the null found at the end proves the slot was cleared
  // and not merely never filled.
  CTexture* loaded = engine.GetTexture(image_);
  loaded->OnResetDevice();
  engine.SetTexture(loaded);
  ASSERT_NE(device.GetTexture(0), nullptr);
  engine.SetTexture(texture);
  EXPECT_EQ(device.GetTexture(0), nullptr);
}

// The texture cache takes its files through the image reader: a FIFO
// (holding the whole picture), a device or a giant is refused with its
// reason after the loading line, and the texture draws untextured.
TEST_F(TextureTest, NoRegularImageFileIsRefusedWithTheReason) {
  // The picture's own bytes are passed on, so the FIFO's content would decode; the refusal has to
  // come from the kind of file.
  std::ostringstream png;
  png << std::ifstream(image_, std::ios::binary).rdbuf();
  Mosa::Testing::RefusedFiles refused(dir_.string(), ".png", png.str(),
                                      Orka::Platform::kImageFile, "/dev/zero");
  ASSERT_TRUE(refused.Ready());
  for (const Mosa::Testing::RefusedFile& c : refused.Cases()) {
    SCOPED_TRACE(c.name);
    services.debugOutput.debug.clear();
    CTexture* texture = engine.GetTexture(c.path);
    texture->OnResetDevice();
    EXPECT_EQ(texture->GetDeviceTexture(), nullptr);
    // Exactly two lines in this order: the attempt, then the reason. The textures keep their
    // holders and are destroyed by the base fixture.
    EXPECT_EQ(services.debugOutput.debug,
              (std::vector<std::string>{"Reading texture file " + c.path + "\n", c.line}));
  }
}

TEST_F(TextureTest, TexturesWithoutAFileLoadNothing) {
  services.debugOutput.debug.clear();
  CTexture* placeholder = engine.GetPlaceholderTexture();
  placeholder->OnResetDevice();
  EXPECT_EQ(placeholder->GetDeviceTexture(), nullptr);
  EXPECT_TRUE(services.debugOutput.debug.empty());

  // A procedural texture keeps what its owner gave it across loss and reset.
  CTexture procedural;
  // The managed pool fits a texture that must outlast a loss: the procedural texture has no file
  // to be read from again.
  procedural.SetDeviceTexture(device.CreateTexture(4, 4, 1, Orka::Platform::Format::kX8R8G8B8,
                                                   Orka::Platform::Pool::kManaged));
  Lose();
  Reset();
  EXPECT_NE(procedural.GetDeviceTexture(), nullptr);
  // It is its owner's: a discard does not destroy it.
  procedural.Discard();
  EXPECT_NE(procedural.GetDeviceTexture(), nullptr);
}

TEST_F(TextureTest, UnsharedTextureLeavesTheCacheEntryOfItsNameAlone) {
  CTexture* shared = engine.GetTexture("");
  { CTexture unnamed; }
  // Destroying the unshared object must not remove an entry merely because the names match; the
  // lookup would then miss a texture that still has a holder.
  EXPECT_EQ(FindCachedTexture(""), shared);
}

TEST(TextureNames, VideoExtensionsAreExactAndTakenFromTheLastDot) {
  struct Case {
    const char* name;
    bool video;
  };
  // The extension is everything from the last dot on, compared with letter case. "clip.avi.png"
  // gives ".png"; "dir.avi/clip" gives ".avi/clip", which is no extension, so folders need no
  // separate handling; ".mkv" counts although nothing stands before the dot.
  const Case cases[] = {
      {"clip.avi", true},        {"clip.mpeg", true},   {"clip.mpg", true},
      {"clip.asf", true},        {"clip.wmf", true},    {"clip.mkv", true},
      {"clip.AVI", false},       {"clip.avi.png", false}, {"clip.mp4", true},
      {"clip.MP4", false},
      {"clip", false},           {"dir.avi/clip", false}, {".mkv", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Orka::Zef::IsVideoFileName(c.name), c.video) << c.name;
}

TEST(TextureNames, VideoNamesYieldVideoTextures) {
  // No device is needed, because requests only create objects and load nothing.
  engine_test::DeviceFramework framework(nullptr);
  Orka::Zef::CZef engine;
  CTexture* video = engine.GetTexture("movie.avi");
  EXPECT_NE(dynamic_cast<Orka::Zef::CVideoTexture*>(video), nullptr);
  CTexture* image = engine.GetTexture("movie.avi.png");
  EXPECT_EQ(dynamic_cast<Orka::Zef::CVideoTexture*>(image), nullptr);
  // Each texture has one holder, so a discard destroys it and its entry. This test has no fixture
  // to empty the process-wide cache.
  video->Discard();
  image->Discard();
  EXPECT_EQ(FindCachedTexture("movie.avi"), nullptr);
}

TEST(TextureBuilders, MakeEachKindUnderItsRegisteredName) {
  // A builder is registered by being constructed. No engine exists in this test, so the creation
  // by name below depends on these two locals being alive.
  Orka::Patterns::CBuilder<CTexture, CTexture> plain;
  Orka::Patterns::CBuilder<CTexture, Orka::Zef::CVideoTexture> video;
  EXPECT_EQ(plain.GetName(), "Orka::Zef::CTexture");
  EXPECT_EQ(video.GetName(), "Orka::Zef::CVideoTexture");
  std::unique_ptr<CTexture> made(video.Create());
  EXPECT_NE(dynamic_cast<Orka::Zef::CVideoTexture*>(made.get()), nullptr);
  made.reset(Orka::Patterns::IBuilder<CTexture>::CreateByName("Orka::Zef::CTexture"));
  // Needed before the cast: a dynamic_cast of null also gives null, so a failed creation would
  // pass as a plain texture.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(dynamic_cast<Orka::Zef::CVideoTexture*>(made.get()), nullptr);
}

TEST(TextureBuilders, TheEngineRegistersBothKindsWhileItLives) {
  using Registry = Orka::Patterns::IBuilder<CTexture>;
  // Counts the entries instead of searching for one, so a kind registered twice would show as 2.
  const auto countOf = [](const std::string& name) {
    const auto names = Registry::RegisteredNames();
    return std::count(names.begin(), names.end(), name);
  };
  {
    engine_test::DeviceFramework framework(nullptr);
    Orka::Zef::CZef engine;
    EXPECT_EQ(countOf("Orka::Zef::CTexture"), 1);
    EXPECT_EQ(countOf("Orka::Zef::CVideoTexture"), 1);
  }
  // The engine has been destroyed at the end of the block, and its registrations must go with it,
  // or a later engine would add to them.
  EXPECT_EQ(countOf("Orka::Zef::CTexture"), 0);
  EXPECT_EQ(countOf("Orka::Zef::CVideoTexture"), 0);
}

TEST(VideoTextureFrame, PowerOfTwoTexturesHoldTheImageTopLeft) {
  using Orka::Zef::VideoRows;
  struct Case {
    uint32_t width, height;
    bool powerOfTwoOnly;
    VideoRows rows;
    Orka::Zef::VideoTextureLayout expected;
  };
  // Sizes round up to a power of two, with 2 as the smallest: 320 x 240 gives 512 x 256, so u
  // spans 320/512 = 0.625 and v 240/256 = 0.9375. With the bottom row first, v starts at 0.9375
  // and runs back to 0, turning the picture upright. At full size it runs from 0 to -1, which on a
  // repeating texture covers the same rows as 1 to 0.
  const Case cases[] = {
      {320, 240, true, VideoRows::kBottomFirst, {512, 256, 0.625f, -0.9375f, 0.9375f}},
      {256, 128, true, VideoRows::kBottomFirst, {256, 128, 1.0f, -1.0f, 1.0f}},
      {1, 1, true, VideoRows::kBottomFirst, {2, 2, 0.5f, -0.5f, 0.5f}},
      {320, 240, false, VideoRows::kBottomFirst, {320, 240, 1.0f, -1.0f, 0.0f}},
      // Rows copied top row first: v runs down from the top edge at 0.
      {320, 240, true, VideoRows::kTopFirst, {512, 256, 0.625f, 0.9375f, 0.0f}},
      {320, 240, false, VideoRows::kTopFirst, {320, 240, 1.0f, 1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    const auto layout =
        Orka::Zef::ComputeVideoTextureFrame(c.width, c.height, c.powerOfTwoOnly, c.rows);
    EXPECT_EQ(layout.textureWidth, c.expected.textureWidth) << c.width << "x" << c.height;
    EXPECT_EQ(layout.textureHeight, c.expected.textureHeight) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(layout.uExtent, c.expected.uExtent) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(layout.vExtent, c.expected.vExtent) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(layout.vOrigin, c.expected.vOrigin) << c.width << "x" << c.height;
  }
}

}  // namespace
