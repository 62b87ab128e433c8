// The effect profiler on the recording device: which rows a frame gets and
// in which order, GPU times that come back frames later and all of them at
// the end, nested groups, and that nothing is timed outside a frame.
#include "demo/effect_profiler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/group.h"
#include "platform/recording/recording_device.h"
#include "tests/support/demo_test_support.h"

namespace Mosa::Testing {
namespace {

using Orka::Platform::CallKind;
using Orka::Platform::RecordingDevice;
using Orka::Platform::RecordingTimestamps;
using ::testing::ElementsAre;

// Draws `draws` triangles on the device in Render and `postDraws` in
// PostRender; renders `nested` (when set) inside its Render, as a
// draw-group effect does. The recording device's GPU clock counts draws,
// so the GPU times say how many draws a span held.
class CDrawingEffect : public CEffect<CDrawingEffect> {
 public:
  static constexpr const char* kClassName = "Mosa::CDrawingEffect";

  void Render(double localTime) override {
    for (int i = 0; i < draws; ++i) Draw();
    if (nested) nested->Render(localTime);
  }
  void PostRender(double) override {
    for (int i = 0; i < postDraws; ++i) Draw();
  }

  RecordingDevice* device = nullptr;
  int draws = 0, postDraws = 0;
  CGroup* nested = nullptr;

 private:
  void Draw() {
    const Orka::Platform::ScreenVertex v[3] = {};
    device->SetFvf(Orka::Platform::kFvfScreenVertex);
    device->DrawPrimitiveUP(Orka::Platform::PrimitiveType::kTriangleList, 1, v, sizeof v[0]);
  }
};

class CollectedFrames : public IProfileSink {
 public:
  void OnProfiledFrame(const ProfileFrame& frame) override { frames.push_back(frame); }
  std::vector<ProfileFrame> frames;
};

// "group/effect class run? gpu": what a row is about, whether its run step
// had a part of its own, and its GPU time in whole microseconds.
std::vector<std::string> Describe(const ProfileFrame& frame) {
  std::vector<std::string> rows;
  for (const ProfileRow& row : frame.rows) {
    rows.push_back(row.subject->group + "/" + row.subject->effect + " " + row.subject->className +
                   " gpu " + (row.HasGpu() ? std::to_string(static_cast<int>(row.gpuUs)) : "-"));
  }
  return rows;
}

class EffectProfilerTest : public DemoModelFixture {
 protected:
  CDrawingEffect* Add(CGroup& group, const std::string& name, int layer, int draws,
                      int postDraws = 0) {
    auto* effect = new CDrawingEffect;
    effect->name = name;
    effect->start = 0.0;
    effect->end = 10.0;
    effect->layer = layer;
    effect->device = &device;
    effect->draws = draws;
    effect->postDraws = postDraws;
    group.effects.emplace_back(effect);
    return effect;
  }

  // One frame as the player makes one: a scene begins, the demo renders.
  void Frame(CGroup& group, uint64_t number, double time) {
    device.BeginScene();
    profiler.BeginFrame(number, time, device.GetGpuTimestamps());
    group.Render(time);
    profiler.EndFrame();
    device.EndScene();
  }

  RecordingDevice device;
  CEffectProfiler profiler;
  CollectedFrames sink;
};

TEST_F(EffectProfilerTest, AFrameHasTheGroupsRowThenItsEffectsInRunOrderWithTheirGpuTimes) {
  CGroup main("main");
  Add(main, "late", 1, 2);
  Add(main, "early", 0, 3, 1);
  Add(main, "idle", 0, 0);
  profiler.AddSink(&sink);
  Frame(main, 0, 1.0);
  profiler.Finish();

  ASSERT_EQ(sink.frames.size(), 1u);
  const ProfileFrame& frame = sink.frames[0];
  EXPECT_EQ(frame.frame, 0u);
  EXPECT_EQ(frame.demoTime, 1.0);
  // Layer 0 runs first: "early" and "idle", then "late"; every GPU span
  // holds exactly the draws made inside it.
  EXPECT_THAT(Describe(frame), ElementsAre("main/ CGroup gpu 6", "main/early Mosa::CDrawingEffect gpu 4",
                                           "main/idle Mosa::CDrawingEffect gpu 0",
                                           "main/late Mosa::CDrawingEffect gpu 2"));
  EXPECT_EQ(frame.gpuUs, 6.0);
  for (const ProfileRow& row : frame.rows) {
    EXPECT_GE(row.runUs, 0.0);
    EXPECT_GE(row.renderUs, 0.0);
    EXPECT_GE(row.postUs, 0.0);
  }
  EXPECT_GE(frame.cpuUs, frame.rows[0].CpuUs());
}

TEST_F(EffectProfilerTest, GpuTimesArriveFramesLaterWithoutWaitingAndAllOfThemAtTheEnd) {
  CGroup main("main");
  Add(main, "quad", 0, 2);
  device.Timestamps().SetLatency(3);
  profiler.AddSink(&sink);

  // A frame's stamps come back three scenes after it: frame k is handed
  // over while frame k + 3 ends, never earlier, in order.
  for (uint64_t k = 0; k < 6; ++k) {
    Frame(main, k, 0.1 * static_cast<double>(k));
    const size_t expected = k >= 3 ? k - 2 : 0;
    ASSERT_EQ(sink.frames.size(), expected) << "after frame " << k;
    EXPECT_EQ(profiler.FramesWaiting(), k + 1 - expected);
  }
  EXPECT_GT(device.Timestamps().Pending(), 0u);

  // The end of the run takes what is still out.
  profiler.Finish();
  EXPECT_EQ(device.Timestamps().Pending(), 0u);
  EXPECT_EQ(profiler.FramesWaiting(), 0u);
  ASSERT_EQ(sink.frames.size(), 6u);
  for (uint64_t k = 0; k < 6; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(sink.frames[k].frame, k);
    EXPECT_THAT(Describe(sink.frames[k]),
                ElementsAre("main/ CGroup gpu 2", "main/quad Mosa::CDrawingEffect gpu 2"));
  }
}

TEST_F(EffectProfilerTest, OutsideAFrameTheGroupRenderTimesNothing) {
  CGroup main("main");
  Add(main, "quad", 0, 1);
  profiler.AddSink(&sink);
  EXPECT_EQ(GetActiveProfiler(), nullptr);
  main.Render(1.0);
  Frame(main, 0, 1.0);
  EXPECT_EQ(GetActiveProfiler(), nullptr);
  main.Render(1.0);
  profiler.Finish();
  // Stamps only inside the frame, and one wherever steps meet with nothing
  // run between them: the frame's, the group's and the run step's start;
  // the run step's end and the post render's start; the post render's,
  // the group's and the frame's end.
  EXPECT_EQ(device.CountOf(CallKind::kPlaceTimestamp), 3u);
  ASSERT_EQ(sink.frames.size(), 1u);
}

TEST_F(EffectProfilerTest, WithoutGpuStampsFramesComeAtOnceWithCpuTimesOnly) {
  CGroup main("main");
  Add(main, "quad", 0, 1);
  device.SetGpuTimestampsSupported(false);
  profiler.AddSink(&sink);
  Frame(main, 7, 0.5);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_FALSE(sink.frames[0].HasGpu());
  EXPECT_THAT(Describe(sink.frames[0]),
              ElementsAre("main/ CGroup gpu -", "main/quad Mosa::CDrawingEffect gpu -"));
  EXPECT_EQ(device.CountOf(CallKind::kPlaceTimestamp), 0u);
}

// Stamps that are refused (a device whose GPU lags too far behind) or
// never come back leave the rows they would have timed without GPU time.
class RefusingTimestamps : public Orka::Platform::GpuTimestamps {
 public:
  uint64_t Place() override { return ++placed % 2 == 0 ? 0 : placed; }
  void Collect(std::vector<Orka::Platform::GpuStamp>* arrived, bool) override {
    for (; collected < placed; ++collected)
      if ((collected + 1) % 2 != 0) arrived->push_back({collected + 1, collected * 1000});
  }
  uint64_t placed = 0, collected = 0;
};

TEST_F(EffectProfilerTest, ARowWithARefusedStampHasNoGpuTime) {
  CGroup main("main");
  Add(main, "first", 0, 1);
  Add(main, "second", 0, 1);
  RefusingTimestamps stamps;
  profiler.AddSink(&sink);
  profiler.BeginFrame(0, 0.0, &stamps);
  main.Render(0.0);
  profiler.EndFrame();
  profiler.Finish();
  ASSERT_EQ(sink.frames.size(), 1u);
  // Every other stamp refused: each effect lost the end of its spans; the
  // group's own span, from the first stamp to the last, came back whole.
  EXPECT_THAT(Describe(sink.frames[0]),
              ElementsAre("main/ CGroup gpu 8", "main/first Mosa::CDrawingEffect gpu -",
                          "main/second Mosa::CDrawingEffect gpu -"));
}

TEST_F(EffectProfilerTest, ANestedGroupsRowsFollowTheEffectThatDrawsItAndRunsAddUp) {
  CGroup main("main"), inner("inner");
  Add(inner, "leaf", 0, 2);
  CDrawingEffect* player = Add(main, "player", 0, 1);
  player->nested = &inner;
  // Drawn twice in the frame: once by the player, once more by a second one.
  CDrawingEffect* again = Add(main, "again", 1, 0);
  again->nested = &inner;
  profiler.AddSink(&sink);
  Frame(main, 0, 1.0);
  profiler.Finish();

  ASSERT_EQ(sink.frames.size(), 1u);
  // The inner group and its effect get one row each, with the sums of both
  // runs; the players' times hold the group they draw.
  EXPECT_THAT(Describe(sink.frames[0]),
              ElementsAre("main/ CGroup gpu 5", "main/player Mosa::CDrawingEffect gpu 3",
                          "inner/ CGroup gpu 4", "inner/leaf Mosa::CDrawingEffect gpu 4",
                          "main/again Mosa::CDrawingEffect gpu 2"));
}

TEST_F(EffectProfilerTest, AnotherDeviceHandsOverTheFramesStillWaitingWithoutGpuTimes) {
  CGroup main("main");
  Add(main, "quad", 0, 1);
  profiler.AddSink(&sink);
  device.Timestamps().SetLatency(5);
  Frame(main, 0, 0.0);
  EXPECT_EQ(sink.frames.size(), 0u);

  RecordingDevice other;
  other.BeginScene();
  profiler.BeginFrame(1, 0.1, other.GetGpuTimestamps());
  main.Render(0.1);
  profiler.EndFrame();
  profiler.Finish();
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_FALSE(sink.frames[0].HasGpu());
  EXPECT_FALSE(sink.frames[0].rows[1].HasGpu());
  EXPECT_EQ(sink.frames[1].frame, 1u);
  EXPECT_TRUE(sink.frames[1].HasGpu());
}

}  // namespace
}  // namespace Mosa::Testing
