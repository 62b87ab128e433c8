// File textures made again when their image file changes on disk: every
// way of saving, a half-written file that keeps the last picture until the
// complete one arrives, a removed file written anew, and textures of other
// files left alone; on the OpenGL device, the drawn picture.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/texture.h"
#include "engine_fixture.h"
#include "platform/file_watch.h"
#include "platform/files/recording_file_watch.h"
#include "platform/image/image_file.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_engine.h"

namespace {

namespace fs = std::filesystem;
using Orka::Platform::RecordingTexture;
using Orka::Zef::CTexture;
using Texels = std::vector<uint32_t>;

// Four texels fill a 2 x 2 image. Each picture is a single opaque colour, so it compares equal
// whatever order the rows are stored in.
const Texels kRed(4, 0xFFFF0000u);
const Texels kGreen(4, 0xFF00FF00u);
const Texels kBlue(4, 0xFF0000FFu);

// One loaded texture of a real file, watched by the system's file watch. The base class is built
// first, so engine and device exist before the texture is requested.
class TextureReloadTest : public engine_test::RecordingEngineTest {
 protected:
  TextureReloadTest() : watch_(Orka::Platform::CreateSystemFileWatch()), scope_(*watch_) {
    image_ = folder_.File("picture.png");
    EXPECT_TRUE(Orka::Platform::WritePngFile(image_, 2, 2, kRed));
    texture_ = engine.GetTexture(image_);
    // The base's device reset ran before this texture existed, and a request loads nothing, so the
    // first load is done by hand.
    texture_->OnResetDevice();
  }
  // Lets go of the holder taken in the constructor. This runs before the base destructor destroys
  // the cached textures, while the pointer is still valid.
  ~TextureReloadTest() override { texture_->Discard(); }

  // What the next frame does first.
  void NextFrame() { Orka::Zef::ReloadChangedTextures(Orka::Platform::TakeFileChanges()); }

  // Gives an empty list when nothing is loaded, which equals none of the four-texel pictures, so a
  // lost texture fails the comparison instead of crashing.
  Texels Picture() const {
    const auto* texture = static_cast<const RecordingTexture*>(texture_->GetDeviceTexture());
    return texture ? texture->Texels(0) : Texels{};
  }

  Mosa::Testing::TempFolder folder_;
  std::unique_ptr<Orka::Platform::FileWatch> watch_;
  // Declared after the watch it refers to: members are destroyed in reverse order, so the scope
  // ends first.
  Orka::Platform::ScopedFileWatch scope_;
  std::string image_;
  CTexture* texture_ = nullptr;
};

TEST_F(TextureReloadTest, TheNextFrameShowsThePictureSavedInAnyWay) {
  ASSERT_EQ(Picture(), kRed);
  // In the same folder as the image, because a rename cannot cross file systems.
  const std::string beside = folder_.File(".picture.png.tmp");
  struct Case {
    const char* how;
    Texels picture;
    bool renamed;
  } cases[] = {{"written in place", kGreen, false}, {"renamed over", kBlue, true}};
  // Both cases work on the same texture, going red, green, blue. Each picture must differ from the
  // one before, or the check ahead of the frame would fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(Orka::Platform::WritePngFile(c.renamed ? beside : image_, 2, 2, c.picture));
    if (c.renamed) fs::rename(beside, image_);
    EXPECT_NE(Picture(), c.picture);  // not before the frame
    NextFrame();
    EXPECT_EQ(Picture(), c.picture);
  }
}

TEST_F(TextureReloadTest, AFileThatDoesNotLoadKeepsTheLastPictureUntilACompleteOneArrives) {
  // Half written: the start of a PNG.
  std::ifstream whole(image_, std::ios::binary);
  // The whole file is read before the next statement truncates it. The first 20 bytes end inside
  // the PNG header chunk, so the signature is right but no image data follows.
  const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
  std::ofstream(image_, std::ios::binary | std::ios::trunc) << bytes.substr(0, 20);
  // Drops the line of the constructor's load, so the search below sees only what this frame wrote.
  services.debugOutput.debug.clear();
  NextFrame();
  EXPECT_EQ(Picture(), kRed);
  EXPECT_NE(services.debugOutput.DebugText().find("ERROR: texture file " + image_ +
                                                  " does not load; the last picture stays\n"),
            std::string::npos);

  // Removed, then written anew.
  fs::remove(image_);
  NextFrame();
  EXPECT_EQ(Picture(), kRed);
  ASSERT_TRUE(Orka::Platform::WritePngFile(image_, 2, 2, kGreen));
  NextFrame();
  EXPECT_EQ(Picture(), kGreen);
}

TEST_F(TextureReloadTest, OnlyTexturesOfChangedFilesLoadAgain) {
  const std::string other = folder_.File("other.png");
  ASSERT_TRUE(Orka::Platform::WritePngFile(other, 2, 2, kBlue));
  CTexture* untouched = engine.GetTexture(other);
  untouched->OnResetDevice();
  // Counted after both textures have loaded, so the one extra load expected below is that of the
  // changed file; reloading both would add two.
  const auto loads = device.CountOf(Orka::Platform::CallKind::kCreateTextureFromFile);
  ASSERT_TRUE(Orka::Platform::WritePngFile(image_, 2, 2, kGreen));
  NextFrame();
  EXPECT_EQ(device.CountOf(Orka::Platform::CallKind::kCreateTextureFromFile), loads + 1);
  EXPECT_EQ(Picture(), kGreen);
  untouched->Discard();
}

// On the OpenGL device: the texture drawn over the picture shows the image
// file saved since the last frame.
TEST(TextureReloadGLTest, TheDrawnPictureIsTheFileSavedSinceTheLastFrame) {
  Orka::Platform::ScopedRecordingServices services;
  Orka::Testing::HeadlessEngine gl;
  if (!gl.Start(8, 8)) GTEST_SKIP() << "no headless OpenGL device: " << gl.Error();
  const auto watch = Orka::Platform::CreateSystemFileWatch();
  ASSERT_NE(watch, nullptr);
  Orka::Platform::ScopedFileWatch scope(*watch);
  Mosa::Testing::TempFolder folder;
  const std::string image = folder.File("picture.png");
  ASSERT_TRUE(Orka::Platform::WritePngFile(image, 2, 2, kRed));
  CTexture* texture = gl.Engine()->GetTexture(image);
  texture->OnResetDevice();
  // Reloads before the scene opens, so the draw already uses the new picture. Checks are EXPECT
  // because ASSERT cannot return from a lambda that yields a value.
  auto frame = [&] {
    Orka::Zef::ReloadChangedTextures(Orka::Platform::TakeFileChanges());
    // Black is neither of the pictures' colours, so a draw that left no mark would show up as a
    // mismatch.
    gl.Device()->Clear(Orka::Platform::kClearTarget | Orka::Platform::kClearZBuffer, 0xFF000000,
                       1.0f, 0);
    EXPECT_TRUE(Orka::Platform::Succeeded(gl.Device()->BeginScene()));
    gl.Engine()->SetTexture(texture);
    gl.Engine()->DrawScreenRect(Orka::Zef::CRect{0.0f, 1.0f, 0.0f, 1.0f}, 0xFFFFFFFF);
    gl.Engine()->SetTexture(nullptr);
    gl.Device()->EndScene();
    std::vector<uint32_t> argb;
    EXPECT_TRUE(Orka::Platform::Succeeded(gl.Device()->ReadBackBuffer(&argb)));
    // Pixel (4, 4) of 8 x 8, index 36. Alpha is forced opaque so that only colour counts; a
    // read-back of the wrong size gives 0, which matches no opaque colour.
    return argb.size() == 64 ? argb[4 * 8 + 4] | 0xFF000000u : 0u;
  };
  EXPECT_EQ(frame(), kRed[0]);
  const std::string beside = folder.File("picture.png.new");
  ASSERT_TRUE(Orka::Platform::WritePngFile(beside, 2, 2, kBlue));
  fs::rename(beside, image);
  EXPECT_EQ(frame(), kBlue[0]);
  // No fixture cleans up here, so the texture and the shared cache are emptied while the device
  // still exists.
  texture->Discard();
  Orka::Zef::DestroyCachedTextures();
}

}  // namespace
