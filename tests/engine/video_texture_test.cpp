// Video textures: the picture shown for each time under a fixed-step clock,
// playing from the start at every reset, release at loss, and the message
// for each way a video fails to open.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/audio/audio_wav_writer.h"
#include "platform/recording/recording_device.h"
#include "tests/support/test_video.h"

namespace {

namespace fs = std::filesystem;
using Orka::Platform::RecordingTexture;
using Orka::Zef::CTexture;
using Orka::Zef::CVideoTexture;

constexpr uint32_t kWidth = 64, kHeight = 48, kFps = 10;
constexpr uint32_t kBand = 0xFF40C080;  // the top quarter of every frame

// Whether two colours match within the rounding of a lossy codec.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d < -24 || d > 24) return false;
  }
  return true;
}

// An engine on the recording device, with a one-second video of ten
// solid-colour frames at 10 frames per second, and a fixed-step clock.
class VideoTextureTest : public engine_test::RecordingEngineTest {
 protected:
  VideoTextureTest() {
    dir_ = fs::temp_directory_path() /
           ("mosa_video_texture_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    video_ = (dir_ / "clip.mkv").string();
    std::string error;
    EXPECT_TRUE(Orka::Testing::WriteSolidColourVideo(video_, kWidth, kHeight, kFps,
                                                     Orka::Testing::DistinctColours(), &error,
                                                     kBand))
        << error;
    services.timer.fixedStep = true;
  }
  ~VideoTextureTest() override {
    Orka::Zef::DestroyCachedTextures();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The centre texel the texture shows once bound at `milliseconds`.
  uint32_t ShownAt(CTexture* texture, uint32_t milliseconds) {
    services.timer.Set(milliseconds);
    engine.SetTexture(texture);
    auto* device = dynamic_cast<RecordingTexture*>(texture->GetDeviceTexture());
    if (!device) return 0;
    return device->Texels(0)[size_t(kHeight / 2) * kWidth + kWidth / 2];
  }

  fs::path dir_;
  std::string video_;
};

TEST_F(VideoTextureTest, ShowsThePictureDueAtEachTimeOfAFixedStepClock) {
  services.timer.Set(5000);  // the clock does not start with the video
  CTexture* texture = engine.GetTexture(video_);
  ASSERT_NE(dynamic_cast<CVideoTexture*>(texture), nullptr);
  texture->OnResetDevice();
  ASSERT_NE(texture->GetDeviceTexture(), nullptr);
  EXPECT_TRUE(services.messageBoxes.shown.empty());

  // The video's size, one level, X8R8G8B8, top row first.
  const Orka::Platform::SurfaceDesc desc = texture->GetDeviceTexture()->GetLevelDesc(0);
  EXPECT_EQ(desc, (Orka::Platform::SurfaceDesc{Orka::Platform::Format::kX8R8G8B8, kWidth, kHeight}));
  EXPECT_EQ(texture->GetDeviceTexture()->GetLevelCount(), 1u);
  EXPECT_FLOAT_EQ(texture->GetUExtent(), 1.0f);
  EXPECT_FLOAT_EQ(texture->GetVExtent(), 1.0f);
  EXPECT_FLOAT_EQ(texture->GetVOrigin(), 0.0f);

  struct Case {
    uint32_t milliseconds;  // since the reset
    size_t frame;
  };
  const Case cases[] = {
      {0, 0}, {99, 0}, {100, 1}, {133, 1}, {250, 2}, {251, 2},
      {600, 6}, {999, 9}, {1500, 9}, {60000, 9},  // the last picture stays
  };
  const auto& colours = Orka::Testing::DistinctColours();
  for (const Case& c : cases) {
    const uint32_t shown = ShownAt(texture, 5000 + c.milliseconds);
    EXPECT_TRUE(Near(shown, colours[c.frame]))
        << c.milliseconds << " ms: shown " << std::hex << shown << ", frame " << std::dec
        << c.frame << " is " << std::hex << colours[c.frame];
    EXPECT_EQ(shown >> 24, 0xFFu) << "opaque";
  }
  // The top row of the picture is the texture's first row.
  const auto& texels =
      dynamic_cast<RecordingTexture*>(texture->GetDeviceTexture())->Texels(0);
  EXPECT_TRUE(Near(texels[kWidth / 2], kBand)) << std::hex << texels[kWidth / 2];
  EXPECT_TRUE(Near(texels[(kHeight - 1) * kWidth + kWidth / 2], colours[9]));
}

TEST_F(VideoTextureTest, PlaysFromTheStartAtEveryResetAndReleasesAtLoss) {
  CTexture* texture = engine.GetTexture(video_);
  texture->OnResetDevice();
  const auto& colours = Orka::Testing::DistinctColours();
  EXPECT_TRUE(Near(ShownAt(texture, 700), colours[7]));

  Lose();
  EXPECT_EQ(texture->GetDeviceTexture(), nullptr);
  engine.SetTexture(texture);  // nothing to show while lost

  services.timer.Set(2000);
  Reset();
  ASSERT_NE(texture->GetDeviceTexture(), nullptr);
  EXPECT_TRUE(Near(ShownAt(texture, 2000), colours[0]));
  EXPECT_TRUE(Near(ShownAt(texture, 2300), colours[3]));
  // Two holders share the one playing video.
  EXPECT_EQ(engine.GetTexture(video_), texture);
}

TEST_F(VideoTextureTest, EveryWayOfFailingToOpenHasItsMessage) {
  const std::string text = (dir_ / "notes.mkv").string();
  std::ofstream(text) << "this is no video\n";
  const std::string sound = (dir_ / "sound.avi").string();
  const std::vector<float> silence(2 * 4410, 0.0f);
  ASSERT_TRUE(Orka::Platform::WriteWavFile(sound, silence.data(), 4410,
                                           Orka::Platform::WavSampleFormat::kPcm16));

  const std::string folder = (dir_ / "folder.mkv").string();
  fs::create_directory(folder);

  struct Case {
    std::string file;
    std::string text;
  };
  const Case cases[] = {
      {(dir_ / "missing.avi").string(), "Could not add source filter to graph!  hr=0x"},
      {text, "Could not add source filter to graph!  hr=0x"},
      {folder, "Could not add source filter to graph!  hr=0x"},
      {sound, "Could not find output pin!  hr=0x"},
  };
  for (const Case& c : cases) {
    services.messageBoxes.shown.clear();
    CTexture* texture = engine.GetTexture(c.file);
    ASSERT_NE(dynamic_cast<CVideoTexture*>(texture), nullptr) << c.file;
    texture->OnResetDevice();
    EXPECT_EQ(texture->GetDeviceTexture(), nullptr) << c.file;
    ASSERT_EQ(services.messageBoxes.shown.size(), 1u) << c.file;
    const auto& shown = services.messageBoxes.shown.front();
    EXPECT_EQ(shown.caption, "DirectShow Texture3D9 Sample");
    EXPECT_EQ(shown.text.rfind(c.text, 0), 0u) << shown.text;
    // The code is a negative error number, in hexadecimal.
    const std::string code = shown.text.substr(c.text.size());
    EXPECT_EQ(code.size(), 8u) << shown.text;
    EXPECT_EQ(code.find_first_not_of("0123456789abcdef"), std::string::npos) << shown.text;
    EXPECT_GE(std::stoul(code, nullptr, 16), 0x80000000ul) << shown.text;
    engine.SetTexture(texture);  // draws untextured
    texture->Discard();
  }
}

TEST_F(VideoTextureTest, AMissingFileIsToldOncePerDeviceReset) {
  const std::string gone = (dir_ / "gone.mpg").string();
  CTexture* texture = engine.GetTexture(gone);
  texture->OnResetDevice();
  ASSERT_EQ(services.messageBoxes.shown.size(), 1u);
  // ENOENT, as FFmpeg codes it: -2.
  EXPECT_EQ(services.messageBoxes.shown.front().text,
            "Could not add source filter to graph!  hr=0xfffffffe");
  // A second holder loading the same texture is not told again...
  EXPECT_EQ(engine.GetTexture(gone), texture);
  texture->OnResetDevice();
  EXPECT_EQ(services.messageBoxes.shown.size(), 1u);
  // ...but the next reset tries again, and finds the file once it is there.
  Lose();
  Reset();
  EXPECT_EQ(services.messageBoxes.shown.size(), 2u);
  Lose();
  std::string error;
  ASSERT_TRUE(Orka::Testing::WriteSolidColourVideo(gone, kWidth, kHeight, kFps,
                                                   Orka::Testing::DistinctColours(), &error));
  Reset();
  EXPECT_EQ(services.messageBoxes.shown.size(), 2u);
  EXPECT_NE(texture->GetDeviceTexture(), nullptr);
}

// Live reload: a video file changed on disk plays anew from its start in
// place of the old one; a file that does not play then leaves the old video
// playing, with a line but no message box; a video whose file was missing
// at the reset plays once the file is there.
TEST_F(VideoTextureTest, AVideoFileChangedOnDiskPlaysTheNewOneFromItsStart) {
  CTexture* texture = engine.GetTexture(video_);
  texture->OnResetDevice();
  const auto& colours = Orka::Testing::DistinctColours();
  ASSERT_TRUE(Near(ShownAt(texture, 700), colours[7]));

  const std::vector<uint32_t> reversed(colours.rbegin(), colours.rend());
  const std::string fresh = (dir_ / "fresh.mkv").string();
  std::string error;
  ASSERT_TRUE(Orka::Testing::WriteSolidColourVideo(fresh, kWidth, kHeight, kFps, reversed, &error))
      << error;
  fs::rename(fresh, video_);  // as an editor saves
  services.timer.Set(1000);
  Orka::Zef::ReloadChangedTextures({video_});
  EXPECT_TRUE(Near(ShownAt(texture, 1000), reversed[0]));
  EXPECT_TRUE(Near(ShownAt(texture, 1300), reversed[3]));

  std::ofstream(video_, std::ios::trunc) << "half a video\n";
  Orka::Zef::ReloadChangedTextures({video_});
  EXPECT_TRUE(Near(ShownAt(texture, 1500), reversed[5])) << "the last video plays on";
  EXPECT_NE(services.debugOutput.DebugText().find("ERROR: video file " + video_ +
                                                  " does not play (Could not add source filter"),
            std::string::npos)
      << services.debugOutput.DebugText();
  EXPECT_TRUE(services.messageBoxes.shown.empty());

  const std::string gone = (dir_ / "gone.mpg").string();
  CTexture* missing = engine.GetTexture(gone);
  missing->OnResetDevice();
  ASSERT_EQ(missing->GetDeviceTexture(), nullptr);
  ASSERT_TRUE(Orka::Testing::WriteSolidColourVideo(gone, kWidth, kHeight, kFps, colours, &error))
      << error;
  services.timer.Set(4000);
  Orka::Zef::ReloadChangedTextures({gone});
  ASSERT_NE(missing->GetDeviceTexture(), nullptr);
  EXPECT_TRUE(Near(ShownAt(missing, 4200), colours[2]));
  EXPECT_EQ(services.messageBoxes.shown.size(), 1u) << "only the reset told of the missing file";
}

}  // namespace
