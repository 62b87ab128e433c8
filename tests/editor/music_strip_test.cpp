// The music under the timeline: the beat trace against what the music
// effect writes into "v1" while it plays the same file, the reading on a
// worker while the timeline draws on, the caching per file, and what the
// strip draws where.
#include "editor/music_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "editor/effect_control.h"
#include "editor/group_editor_panel.h"
#include "effects/effect_bass.h"
#include "platform/audio.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "tests/editor/widget_test_support.h"
#include "tests/support/test_music.h"

namespace Mosa::Testing {
namespace {

namespace Platform = Orka::Platform;
using Clock = std::chrono::steady_clock;

Clock::time_point Deadline() { return Clock::now() + std::chrono::seconds(60); }

// --- The beat trace ----------------------------------------------------------

// The effect plays the file at the trace's step as offline rendering plays
// it: the output's clock moves one step after each frame, with no latency.
TEST(MusicAnalysisTest, TheBeatTraceIsWhatTheEffectWritesIntoV1AtTheSameFixedStep) {
  if (!HaveProgram("sox")) GTEST_SKIP() << "sox is missing";
  TempFolder folder;
  // 0.3 s of the beat band's tone and 0.2 s of silence, twelve times: 6 s,
  // so that the history wraps (frame 300) while the music plays.
  const std::string file = folder.File("beats.wav");
  ASSERT_TRUE(MakeSynth(file, 0.3,
                        {"sine", "17226.5625", "vol", "0.7", "pad", "0", "0.2", "repeat", "11"}));

  const MusicOverview overview = AnalyseMusic(file, {});
  ASSERT_FALSE(overview.Empty());
  EXPECT_DOUBLE_EQ(overview.seconds, 6.0);
  EXPECT_DOUBLE_EQ(overview.bucketSeconds, 0.01);
  EXPECT_EQ(overview.low.size(), 600u);
  EXPECT_DOUBLE_EQ(overview.step, kMusicBeatStep);
  ASSERT_EQ(overview.beat.size(), 361u);  // 0 to 6 s in steps of 1/60

  Platform::ScopedRecordingServices services;
  CEffectBass::ResetSharedState();
  auto output = std::make_unique<Platform::NullAudioOutput>();
  Platform::NullAudioOutput* clock = output.get();
  Platform::AudioMixer mixer(std::move(output));
  mixer.SetFixedStep(true);
  Platform::SetAudio(&mixer);
  {
    CEffectBass effect;
    static_cast<Orka::Patterns::CParametrizableAgregation<std::string>&>(effect).SetValue(
        "FileName", file);
    effect.Init();
    ASSERT_NE(effect.GetStream(), 0u);
    auto& floats = static_cast<Orka::Patterns::CParametrizableAgregation<float>&>(effect);
    int beats = 0;
    for (size_t k = 0; k < overview.beat.size(); ++k) {
      effect.Render(static_cast<double>(k) * kMusicBeatStep);
      const float v1 = floats.GetValue("v1");
      // The first frame only marks the start: "v1" keeps its stored 1.
      if (k == 0)
        EXPECT_EQ(v1, 1.0f);
      else
        ASSERT_NEAR(overview.beat[k], v1, 1e-6f) << "frame " << k;
      if (k > 0 && overview.beat[k] > overview.beat[k - 1]) ++beats;
      clock->Advance(kMusicBeatStep);
    }
    EXPECT_GT(beats, 150) << "the trace rises while the tone sounds";
    // 360 frames updated the beat (all but the first): the history wrapped once.
    EXPECT_EQ(CEffectBass::GetSharedState().beat.historyIndex, 60);
  }
  Platform::SetAudio(nullptr);
  CEffectBass::ResetSharedState();
  EXPECT_TRUE(services.debugOutput.debug.empty()) << services.debugOutput.DebugText();
}

// --- The strip in the timeline ----------------------------------------------

// A music of 2 s: a second at half of full scale with the beat value at 2,
// then a second of silence with the beat at 0.
MusicOverview TwoSecondMusic() {
  MusicOverview music;
  music.seconds = 2.0;
  music.bucketSeconds = 0.01;
  music.step = 0.1;
  for (int b = 0; b < 200; ++b) {
    music.low.push_back(b < 100 ? -0.5f : 0.0f);
    music.high.push_back(b < 100 ? 0.5f : 0.0f);
  }
  for (int k = 0; k <= 20; ++k) music.beat.push_back(k < 10 ? 2.0f : 0.0f);
  return music;
}

// A line drawn in a batch of one colour, in pixels.
std::vector<DrawnLine> BatchedLines(const Platform::RecordingDevice& device, Platform::Color color,
                                    size_t* firstCall = nullptr) {
  std::vector<DrawnLine> lines;
  size_t index = 0;
  for (const Platform::RecordedCall& call : device.Draws()) {
    ++index;
    if (call.primitive != Platform::PrimitiveType::kLineList) continue;
    const std::vector<Platform::ScreenVertex> v = call.ScreenVertices();
    if (v.empty() || v[0].diffuse != color) continue;
    if (firstCall && lines.empty()) *firstCall = index - 1;
    for (size_t i = 0; i + 1 < v.size(); i += 2)
      lines.push_back(DrawnLine{v[i].x + 0.5f, v[i].y + 0.5f, v[i + 1].x + 0.5f,
                                v[i + 1].y + 0.5f, v[i].diffuse});
  }
  return lines;
}

class MusicStripTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    musicFile = folder.File("music.wav");
    std::ofstream(musicFile) << "read by the test's own analyser";
    panel->musicStrip.overviews.SetAnalyser(
        [this](const std::string& path, std::stop_token) {
          ++analysed;
          lastPath = path;
          return TwoSecondMusic();
        });
  }

  // A music effect on musicFile in group from start to end, as a document
  // puts it there (the audio is never touched: nothing plays here).
  CEffectBass* AddMusic(CGroup& group, double start, double end, const std::string& file) {
    auto* music = new CEffectBass;
    music->name = "music";
    music->start = start;
    music->end = end;
    static_cast<Orka::Patterns::CParametrizableAgregation<std::string>&>(*music).SetValue(
        "FileName", file);
    group.effects.emplace_back(music);
    return music;
  }

  // Draws until the strip's reading of file is done, then once more.
  void DrawWithTheMusicRead(const std::string& file) {
    Draw({panel});
    ASSERT_TRUE(panel->musicStrip.overviews.WaitUntilDone(file, Deadline()));
    Draw({panel});
  }

  std::vector<DrawnLine> Waveform(size_t* firstCall = nullptr) {
    return BatchedLines(Device(), CMusicStrip::kWaveformColor, firstCall);
  }
  std::vector<DrawnLine> Beat() { return BatchedLines(Device(), CMusicStrip::kBeatColor); }
  // The group time at a pixel column.
  double TimeAt(float pixelX) const { return panel->XToTime(pixelX / 1024.0f); }

  TempFolder folder;
  std::string musicFile;
  int analysed = 0;  // read on the worker only before WaitUntilDone returns
  std::string lastPath;
};

TEST_F(MusicStripTest, TheWaveformAndBeatSitAtTheTimesTheMusicPlaysAndLoop) {
  // From 9.5 s, no whole number of the music's 2 s: a strip placed by the
  // group's time instead of the music's would show at other times.
  AddMusic(*main, 9.5, 14.5, musicFile);
  panel->ShowGroup(nullptr);
  panel->ShowGroup(main);
  DrawWithTheMusicRead(musicFile);
  EXPECT_EQ(lastPath, musicFile);

  const float top = kStrip.top * 768.0f, bottom = kStrip.bottom * 768.0f;
  const float middle = 0.5f * (top + bottom), half = 0.5f * (bottom - top);
  const float startX = panel->TimeToX(9.5) * 1024.0f, endX = panel->TimeToX(14.5) * 1024.0f;

  size_t waveformCall = 0;
  const std::vector<DrawnLine> waveform = Waveform(&waveformCall);
  ASSERT_FALSE(waveform.empty());
  // The pixel column of the effect's start (lines sit at column middles)
  // holds the music's first bucket.
  EXPECT_NEAR(waveform.front().x1, startX, 0.5f);
  EXPECT_NEAR(waveform.front().y1, middle - 0.5f * half, 0.01f);
  EXPECT_NEAR(waveform.front().y2, middle + 0.5f * half, 0.01f);
  // One column a pixel, all within the effect's window and the strip.
  EXPECT_NEAR(static_cast<float>(waveform.size()), endX - startX, 1.0f);
  for (const DrawnLine& line : waveform) {
    EXPECT_TRUE(line.Vertical());
    EXPECT_GE(line.x1, startX - 0.5f);
    EXPECT_LE(line.x1, endX + 0.5f);
    EXPECT_GE(line.y1, top);
    EXPECT_LE(line.y2, bottom);
    // Sounding and silent seconds, again from 11.5 s and 13.5 s: the music
    // loops.
    const double t = TimeAt(line.x1);
    const double inMusic = std::fmod(t - 9.5, 2.0);
    if (inMusic > 0.1 && inMusic < 0.9) {
      EXPECT_NEAR(line.y2 - line.y1, half, 0.01f) << t;
    } else if (inMusic > 1.1 && inMusic < 1.9) {
      EXPECT_LT(line.y2 - line.y1, 1.5f) << t;
      EXPECT_NEAR(0.5f * (line.y1 + line.y2), middle, 0.01f) << t;
    }
  }

  // The beat trace joins the columns: at 2 of 4 in the sounding seconds
  // (halfway up the strip), at the bottom in the silent ones.
  const std::vector<DrawnLine> beat = Beat();
  ASSERT_EQ(beat.size() + 1, waveform.size());
  for (const DrawnLine& line : beat) {
    EXPECT_NEAR(line.x2 - line.x1, 1.0f, 1e-3f);
    const double inMusic = std::fmod(TimeAt(line.x2) - 9.5, 2.0);
    if (inMusic > 0.2 && inMusic < 0.9) {
      EXPECT_NEAR(line.y2, middle, 0.01f);
    } else if (inMusic > 1.2 && inMusic < 1.9) {
      EXPECT_NEAR(line.y2, bottom, 0.01f);
    }
  }

  // Behind the rest: drawn before the layer lines and the effect's box.
  const auto& draws = Device().Draws();
  for (size_t i = 0; i < waveformCall; ++i)
    EXPECT_NE(draws[i].primitive, Platform::PrimitiveType::kLineList) << "a line before the music";
  const std::vector<DrawnRect> rects = DrawnRects(Device());
  EXPECT_EQ(rects.size(), 1u + 2u) << "the background, then the box's frame and face after";

  // Zoomed in (6 s to 54 s shown), the effect's start moves along the axis
  // and the music with it.
  panel->OnControlLeftDown(CGroupEditorPanel::kZoomInId, 0.0f, 0.0f);
  Draw({panel});
  const float zoomedStartX = panel->TimeToX(9.5) * 1024.0f;
  ASSERT_NE(zoomedStartX, startX);
  const std::vector<DrawnLine> zoomed = Waveform();
  ASSERT_FALSE(zoomed.empty());
  EXPECT_NEAR(zoomed.front().x1, zoomedStartX, 0.5f);
}

// The worker holds its reading until the test lets it go: the frames
// before that draw the timeline without the music.
TEST_F(MusicStripTest, TheTimelineDrawsOnWhileTheMusicIsReadAndShowsItAfter) {
  std::mutex mutex;
  std::condition_variable_any released;
  bool go = false;
  panel->musicStrip.overviews.SetAnalyser(
      [&](const std::string&, std::stop_token stop) {
        std::unique_lock lock(mutex);
        if (!released.wait(lock, stop, [&] { return go; })) return MusicOverview{};
        return TwoSecondMusic();
      });
  AddMusic(*main, 0.0, 60.0, musicFile);

  for (int frame = 0; frame < 3; ++frame) {
    Draw({panel});
    EXPECT_TRUE(Waveform().empty()) << frame;
    EXPECT_FALSE(DrawnLines(Device()).empty()) << "the timeline draws on: " << frame;
  }
  EXPECT_EQ(panel->musicStrip.overviews.Started(), 1) << "one reading, however many frames";
  {
    std::lock_guard lock(mutex);
    go = true;
  }
  released.notify_all();
  ASSERT_TRUE(panel->musicStrip.overviews.WaitUntilDone(musicFile, Deadline()));
  Draw({panel});
  EXPECT_FALSE(Waveform().empty());
  EXPECT_FALSE(Beat().empty());
}

TEST_F(MusicStripTest, EachFileIsReadOnceUntilItChangesAndGroupsWithoutMusicShowNone) {
  AddMusic(*main, 0.0, 30.0, musicFile);
  CGroup* other = demo.AddGroup("other");
  DrawWithTheMusicRead(musicFile);
  EXPECT_FALSE(Waveform().empty());

  // A group without a music effect draws none, main's neither.
  panel->ShowGroup(other);
  Draw({panel});
  EXPECT_TRUE(Waveform().empty());
  EXPECT_TRUE(Beat().empty());

  // Back to main: shown at once from what was read.
  panel->ShowGroup(main);
  Draw({panel});
  EXPECT_FALSE(Waveform().empty());
  EXPECT_EQ(panel->musicStrip.overviews.Started(), 1);
  // A second music effect on the same file in another group reads nothing.
  AddMusic(*other, 1.0, 2.0, musicFile);
  panel->ShowGroup(other);
  Draw({panel});
  EXPECT_FALSE(Waveform().empty());
  EXPECT_EQ(panel->musicStrip.overviews.Started(), 1);

  // The file changed on disk: read again.
  std::ofstream(musicFile, std::ios::app) << " and more";
  Draw({panel});
  EXPECT_EQ(panel->musicStrip.overviews.Started(), 2);
  ASSERT_TRUE(panel->musicStrip.overviews.WaitUntilDone(musicFile, Deadline()));
  EXPECT_EQ(analysed, 2);
}

TEST_F(MusicStripTest, MusicThatCannotBeReadDrawsNothing) {
  // No file at all: nothing is read, nothing said, nothing drawn.
  AddMusic(*main, 0.0, 30.0, folder.File("missing.mp3"));
  Draw({panel});
  Draw({panel});
  EXPECT_EQ(panel->musicStrip.overviews.Started(), 0);
  EXPECT_TRUE(Waveform().empty());
  EXPECT_TRUE(services.debugOutput.debug.empty());

  // A file no decoder reads, through the real reading.
  panel->musicStrip.overviews.SetAnalyser(AnalyseMusic);
  main->effects.clear();
  AddMusic(*main, 0.0, 30.0, musicFile);
  DrawWithTheMusicRead(musicFile);
  EXPECT_TRUE(Waveform().empty());
  EXPECT_TRUE(Beat().empty());
  ASSERT_EQ(services.debugOutput.debug.size(), 1u);
  EXPECT_EQ(services.debugOutput.debug[0], "ERROR: music file " + musicFile + " cannot be decoded\n");
}

}  // namespace
}  // namespace Mosa::Testing

namespace Mosa::Testing {
namespace {

TEST_F(MusicStripTest, WithShiftHeldADraggedEdgeSnapsToABeatOfTheGroupsMusic) {
  // One beat a pass, at 0.5 s of the 2 s music: a rise of "v1" through 2.
  panel->musicStrip.overviews.SetAnalyser([](const std::string&, std::stop_token) {
    MusicOverview music = TwoSecondMusic();
    for (size_t k = 0; k < music.beat.size(); ++k) music.beat[k] = k == 5 ? 3.0f : 0.0f;
    return music;
  });
  AddMusic(*main, 10.0, 20.0, musicFile);
  IEffect* effect = AddLoggingEffect(*main, "e", 0.0, 5.0, 3);
  panel->ShowGroup(nullptr);
  panel->ShowGroup(main);
  DrawWithTheMusicRead(musicFile);
  EXPECT_EQ(panel->musicStrip.Beats(*main),
            (std::vector<double>{10.5, 12.5, 14.5, 16.5, 18.5}));

  const auto dragRightEdgeTo = [&](double t) {
    CEffectControl* box = nullptr;
    for (auto* child : panel->children)
      if (auto* b = dynamic_cast<CEffectControl*>(child); b && b->effect == effect) box = b;
    ASSERT_NE(box, nullptr);
    MoveTo(box->right - 0.002f, RowMiddle(3));
    Press();
    MoveTo(panel->TimeToX(t), RowMiddle(3));
    Lift();
  };
  framework.Send(Platform::WindowMessage::Kind::kKeyDown, Platform::VK::kShift);
  dragRightEdgeTo(12.3);  // about 2 pixels short of the beat
  EXPECT_EQ(effect->end, 12.5);
  framework.Send(Platform::WindowMessage::Kind::kKeyUp, Platform::VK::kShift);
  dragRightEdgeTo(12.3);
  EXPECT_NEAR(effect->end, 12.3, 0.05);
  EXPECT_NE(effect->end, 12.5);
}

}  // namespace
}  // namespace Mosa::Testing
