// A texture object whose file modifier names a video, drawn over the whole
// picture on the OpenGL device, headless, under a fixed-step clock as an
// offline render runs it: each frame shows the video's picture of its time,
// the right way up; and the player's own offline render of such a demo,
// the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/demo_document.h"
#include "effects/effect_draw_visual.h"
#include "generators/texture.h"
#include "generators/texture_modifier_file.h"
#include "gl_effects_fixture.h"
#include "platform/image/image_file.h"
#include "platform/output/png_sequence.h"
#include "platform/output/video_probe.h"
#include "scene_effect_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_video.h"

namespace Mosa::Testing {
namespace {

// Plays a short clip of solid colours through a file modifier and compares single pixels with the
// colours the clip was written with. One test draws in this process: it sets the clock, renders
// the demo, reads the back buffer and samples it. The other saves a demo document and starts the
// player as a child process, twice to write picture files and once to capture a video, then
// decodes what came out. A band of its own colour along the top of the clip shows that the picture
// is not upside down.
constexpr uint32_t kWidth = 160, kHeight = 120;
constexpr uint32_t kBand = 0xFF40C080;

// Compares the three colour bytes and ignores alpha, as the loop stops before shift 24. Each may
// differ by up to 24: 0x40 against 0x58 passes, against 0x59 fails. The bytes are turned into int
// first, because an unsigned difference would wrap instead of going negative.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d < -24 || d > 24) return false;
  }
  return true;
}

class VideoTextureGLTest : public GLEffectsTest {
 protected:
  VideoTextureGLTest() : GLEffectsTest(kWidth, kHeight) {}

  void SetUp() override {
    ResetDemoModel();
    GLEffectsTest::SetUp();
    player_.demo = &demo_;
    // Time then comes from the values Render sets and not from how long the test takes.
    services_.timer.fixedStep = true;
  }

  void TearDown() override {
    // Effects go first, then the textures they name, and both before the base class tears down.
    // Left to their destructors these members would outlive TearDown.
    demo_.groups.clear();
    textures_.clear();
    ResetDemoModel();
    GLEffectsTest::TearDown();
  }

  // The picture of "main" at the timer's `milliseconds`, top row first.
  std::vector<uint32_t> Render(uint32_t milliseconds) {
    // The timer and the demo are given the same moment, one in milliseconds and the other in
    // seconds; they must agree, or the clip and the effect would be at different times.
    services_.timer.Set(milliseconds);
    BeginFrame(0xFF000000);
    demo_.Render(milliseconds / 1000.0);
    device_->EndScene();
    std::vector<uint32_t> argb;
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. After
    // a failure the caller's check of the size stops the test.
    EXPECT_TRUE(Orka::Platform::Succeeded(device_->ReadBackBuffer(&argb)));
    return argb;
  }

  TempFolder folder_;
  CDemo demo_;
  std::vector<std::unique_ptr<CTexture>> textures_;
};

TEST_F(VideoTextureGLTest, AFileModifierNamingAVideoDrawsThePictureOfTheTime) {
  const std::string video = folder_.File("clip.avi");
  std::string error;
  ASSERT_TRUE(Orka::Testing::WriteSolidColourVideo(video, 64, 48, 10,
                                                   Orka::Testing::DistinctColours(), &error,
                                                   kBand))
      << error;
  auto texture = std::make_unique<CTexture>();
  texture->name = "clip";
  auto* file = new CTextureModifierFile;
  Params<std::string>(*file).SetValue("filename", video);
  texture->AddModifier(file);
  textures_.push_back(std::move(texture));

  auto* effect = new CEffectDrawVisual;
  effect->name = "visual";
  // Well past the last moment sampled, 2000 ms, so the effect is active in every case.
  effect->end = 60.0;
  Params<std::string>(*effect).SetValue("texture", "clip");
  demo_.groups.front()->effects.emplace_back(effect);

  const auto& colours = Orka::Testing::DistinctColours();
  struct Case {
    uint32_t milliseconds;
    size_t frame;
  };
  // At 10 pictures per second the index is the time divided by 100, rounded down: 433 ms gives 4.
  // At 2000 ms the clip is over and its last picture stays.
  for (const Case& c : {Case{0, 0}, Case{33, 0}, Case{433, 4}, Case{800, 8}, Case{2000, 9}}) {
    const std::vector<uint32_t> picture = Render(c.milliseconds);
    ASSERT_EQ(picture.size(), size_t(kWidth) * kHeight);
    // Row 4 lies inside the band. The other sample, at row 80 and column 80, lies well below it in
    // the changing colour.
    const uint32_t top = picture[4 * kWidth + kWidth / 2];
    const uint32_t middle = picture[(kHeight * 2 / 3) * kWidth + kWidth / 2];
    EXPECT_TRUE(Near(top, kBand)) << c.milliseconds << " ms: top " << std::hex << top;
    EXPECT_TRUE(Near(middle, colours[c.frame]))
        << c.milliseconds << " ms: " << std::hex << middle << " for " << colours[c.frame];
    // With this variable set to a directory, each picture is also written there, as video_433.png
    // for example, to be looked at by eye.
    if (const char* keep = std::getenv("MOSA_KEEP_VIDEO_FRAMES"))
      Orka::Platform::WritePngFile(std::string(keep) + "/video_" +
                                       std::to_string(c.milliseconds) + ".png",
                                   kWidth, kHeight, picture);
  }
  // Checked once at the end, so it covers loading the clip and all the frames.
  EXPECT_TRUE(services_.messageBoxes.shown.empty());
}

}  // namespace
}  // namespace Mosa::Testing

namespace Mosa::Testing {
namespace {

// The player rendering a demo whose one visual shows a video, twice: every
// frame the same in both runs, and frame k showing the video's picture of
// its time (a 10 frames per second video rendered at 20). A capture of the
// same demo shows the same pictures, within what H.264 changes.
TEST(VideoTextureProgramTest, RenderedVideoTexturesAreTheSameOnEveryRun) {
  if (!std::filesystem::exists(MosaProgram())) GTEST_SKIP() << "no mosa built";
  TempFolder work;
  std::string error;
  ASSERT_TRUE(Orka::Testing::WriteSolidColourVideo(work.File("clip.mkv"), 64, 48, 10,
                                                   Orka::Testing::DistinctColours(), &error,
                                                   kBand))
      << error;
  ResetDemoModel();
  {
    // The model lives in this block alone. The player gets nothing from it but the saved document.
    CDemo demo;
    CGroup* main = demo.FindGroup("main");
    ASSERT_NE(main, nullptr);
    // One second at 20 frames per second makes the 20 frames expected below.
    main->length = 1.0;
    CTexture texture;
    texture.name = "clip";
    auto* file = new CTextureModifierFile;
    // A bare file name: the clip lies beside the document in the directory passed as --dir.
    Params<std::string>(*file).SetValue("filename", "clip.mkv");
    texture.AddModifier(file);
    GetTextureMap()["clip"] = &texture;
    auto* effect = new CEffectDrawVisual;
    effect->name = "visual";
    effect->end = 1.0;
    Params<std::string>(*effect).SetValue("texture", "clip");
    main->effects.emplace_back(effect);
    ASSERT_TRUE(SaveDemo(work.File(kDemoDocumentName), demo));
    // The map holds the address of a local texture, so the entry must go before the block ends.
    GetTextureMap().clear();
  }
  ResetDemoModel();

  constexpr uint32_t kFps = 20;
  for (const char* out : {"first", "second"}) {
    ChildOptions options;
    // Without DISPLAY the player cannot lean on an X server that happens to be running.
    options.unsetEnv = {"DISPLAY"};
    const ChildOutcome outcome =
        RunChild({MosaProgram(), "--dir", work.Path(), "--offscreen", "--size", "160x120",
                  "--render", work.File(out), "--fps", std::to_string(kFps)},
                 options);
    ASSERT_FALSE(outcome.timedOut);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("DirectShow"), std::string::npos) << outcome.err;
  }
  const auto& colours = Orka::Testing::DistinctColours();
  uint64_t frames = 0;
  // Counts up to the first frame number with no file in the first run; the count is used again for
  // the capture.
  for (;; ++frames) {
    const std::string name = Orka::Platform::OfflineFrameName(frames);
    if (!std::filesystem::exists(work.File("first/" + name))) break;
    Orka::Platform::Image first, second;
    ASSERT_TRUE(Orka::Platform::DecodeImageFile(work.File("first/" + name), &first)) << name;
    ASSERT_TRUE(Orka::Platform::DecodeImageFile(work.File("second/" + name), &second)) << name;
    // Two renders must match bit for bit; the tolerance is kept for comparisons with the clip's
    // colours and the capture.
    EXPECT_EQ(first.argb, second.argb) << name;
    ASSERT_EQ(first.argb.size(), size_t(kWidth) * kHeight);
    const uint32_t middle = first.argb[(kHeight * 2 / 3) * kWidth + kWidth / 2];
    // Two rendered frames share one picture of the clip: frame 7, at 350 ms, is due picture 3.
    // Past the end the last colour is held.
    const size_t due = std::min<size_t>(frames / 2, colours.size() - 1);
    EXPECT_TRUE(Near(middle, colours[due])) << name << ": " << std::hex << middle;
    EXPECT_TRUE(Near(first.argb[4 * kWidth + kWidth / 2], kBand)) << name;
  }
  // Without this the loop above would pass even if no frame had been written.
  EXPECT_GE(frames, 20u);

  const std::string video = work.File("captured.mp4");
  ChildOptions options;
  options.unsetEnv = {"DISPLAY"};
  const ChildOutcome captured =
      RunChild({MosaProgram(), "--dir", work.Path(), "--offscreen", "--size", "160x120",
                "--capture", video, "--fps", std::to_string(kFps)},
               options);
  ASSERT_FALSE(captured.timedOut);
  ASSERT_EQ(captured.exitCode, 0) << captured.err;
  EXPECT_EQ(captured.err.find("DirectShow"), std::string::npos) << captured.err;
  Orka::Platform::VideoFileInfo info;
  ASSERT_TRUE(Orka::Platform::ProbeVideoFile(video, &info));
  // The capture must hold exactly as many pictures as the render wrote, which also lets both be
  // walked with one index.
  EXPECT_EQ(uint64_t(info.videoFrames), frames);
  for (uint64_t k = 0; k < frames; ++k) {
    const std::string name = Orka::Platform::OfflineFrameName(k);
    Orka::Platform::Image rendered, fromVideo;
    ASSERT_TRUE(Orka::Platform::DecodeImageFile(work.File("first/" + name), &rendered)) << name;
    ASSERT_TRUE(Orka::Platform::DecodeVideoPicture(video, k, &fromVideo)) << k;
    // Must come before the sample below, which uses one index for both pictures.
    ASSERT_EQ(fromVideo.argb.size(), rendered.argb.size());
    const size_t middle = (kHeight * 2 / 3) * kWidth + kWidth / 2;
    EXPECT_TRUE(Near(fromVideo.argb[middle], rendered.argb[middle]))
        << "captured frame " << k << ": " << std::hex << fromVideo.argb[middle] << " against "
        << rendered.argb[middle];
  }
}

}  // namespace
}  // namespace Mosa::Testing
