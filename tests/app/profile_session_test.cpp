// `--profile FILE.csv` as a user meets it: the built mosa renders a small
// demo offline and headless, and the CSV file holds one line per group and
// effect of every frame, in order, with GPU times; the summary ends the
// run on standard error, whether the frame limit or the demo's end stops
// it; a profile file that cannot be written stops the run before it starts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/demo_document.h"
#include "effects/effect_camera.h"
#include "effects/effect_clear_screen.h"
#include "effects/effect_draw_visual.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

template <class Effect>
void AddEffect(CGroup& group, const std::string& name, double end, int32_t layer) {
  auto* effect = new Effect;
  effect->name = name;
  effect->start = 0.0;
  effect->end = end;
  effect->layer = layer;
  group.effects.emplace_back(effect);
}

// "main" of the given length: a depth clear and a camera throughout, and a
// rectangle over the picture until 0.3 s.
bool SaveProfiledDemo(const std::string& path, double length) {
  Orka::Platform::ScopedRecordingServices services;  // keeps the trace lines quiet
  CDemo demo;
  CGroup& main = *demo.FindGroup("main");
  main.length = length;
  AddEffect<CEffectClearScreen>(main, "depth", 100.0, 0);
  AddEffect<CEffectDrawVisual>(main, "picture", 0.3, 1);
  AddEffect<CEffectCamera>(main, "camera", 100.0, 2);
  return SaveDemo(path, demo);
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

struct CsvLine {
  uint64_t frame;
  double demoTime;
  std::string group, effect, className;
  double run, render, post;
  std::string gpu;
};

// The lines after the header; the header itself goes to *header.
std::vector<CsvLine> ReadCsv(const std::string& path, std::string* header) {
  std::ifstream file(path);
  std::getline(file, *header);
  std::vector<CsvLine> lines;
  for (std::string text; std::getline(file, text);) {
    const std::vector<std::string> f = Split(text);
    EXPECT_EQ(f.size(), 9u) << text;
    if (f.size() != 9) continue;
    lines.push_back({std::stoull(f[0]), std::stod(f[1]), f[2], f[3], f[4], std::stod(f[5]),
                     std::stod(f[6]), std::stod(f[7]), f[8]});
  }
  return lines;
}

class ProfileSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(MosaProgram())) GTEST_SKIP() << "no " << MosaProgram() << " built";
  }

  ChildOutcome Render(double length, std::vector<std::string> extra) {
    EXPECT_TRUE(SaveProfiledDemo(folder.File("demo.dem"), length));
    std::vector<std::string> args = {MosaProgram(), "--dir", folder.Path(), "--offscreen",
                                     "--size", "160x120", "--render", folder.File("out"),
                                     "--fps", "30"};
    args.insert(args.end(), extra.begin(), extra.end());
    ChildOptions options;
    options.timeoutSeconds = 180.0;
    return RunChild(args, options);
  }

  TempFolder folder;
};

TEST_F(ProfileSessionTest, EveryFrameHasALinePerGroupAndEffectInOrderWithGpuTimes) {
  const ChildOutcome outcome = Render(60.0, {"--frames", "20", "--profile", folder.File("p.csv")});
  ASSERT_FALSE(outcome.timedOut);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

  std::string header;
  const std::vector<CsvLine> lines = ReadCsv(folder.File("p.csv"), &header);
  EXPECT_EQ(header,
            "frame,demo_time,group,effect,class,cpu_run_us,cpu_render_us,cpu_post_us,gpu_us");

  // Frames 0 to 19, consecutive; in each the group first, then the effects
  // in layer order; the picture only while its window holds the time
  // (frame 9 is at 0.3 s, frame 10 past it).
  std::map<uint64_t, std::vector<std::string>> byFrame;
  for (const CsvLine& line : lines) {
    byFrame[line.frame].push_back(line.effect.empty() ? line.className : line.effect);
    EXPECT_EQ(line.group, "main");
    EXPECT_NEAR(line.demoTime, std::floor(line.frame * 1000.0 / 30.0) / 1000.0, 1e-9);
    EXPECT_GE(line.run, 0.0);
    EXPECT_GE(line.render, 0.0);
    EXPECT_GE(line.post, 0.0);
    // The GPU time came back for every line.
    ASSERT_FALSE(line.gpu.empty()) << "frame " << line.frame << " " << line.effect;
    EXPECT_GE(std::stod(line.gpu), 0.0);
  }
  ASSERT_EQ(byFrame.size(), 20u);
  EXPECT_EQ(byFrame.begin()->first, 0u);
  EXPECT_EQ(byFrame.rbegin()->first, 19u);
  for (const auto& [frame, subjects] : byFrame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    if (frame <= 9)
      EXPECT_THAT(subjects, ElementsAre("CGroup", "depth", "picture", "camera"));
    else
      EXPECT_THAT(subjects, ElementsAre("CGroup", "depth", "camera"));
  }
  // Lines of one frame stay together, frames in order.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i].frame, lines[i - 1].frame);
  const auto picture = std::find_if(lines.begin(), lines.end(),
                                    [](const CsvLine& l) { return l.effect == "picture"; });
  ASSERT_NE(picture, lines.end());
  EXPECT_EQ(picture->className, "Mosa::CEffectDrawVisual");

  // The summary on standard error, after the render's own last line.
  EXPECT_THAT(outcome.err, HasSubstr("Profile of 20 frames"));
  EXPECT_THAT(outcome.err, HasSubstr("The 3 most expensive effects, by mean CPU + GPU time:"));
  EXPECT_THAT(outcome.err, HasSubstr("Frames over 16.6 ms (CPU or GPU): "));
  EXPECT_THAT(outcome.err, HasSubstr("Profile: " + std::to_string(lines.size()) + " rows in \"" +
                                     folder.File("p.csv") + "\""));
  EXPECT_LT(outcome.err.find("Rendered 20 frames"), outcome.err.find("Profile of 20 frames"));
}

TEST_F(ProfileSessionTest, ADemoThatEndsByItselfStillWritesEveryFrameAndTheSummary) {
  // 0.2 s at 30 frames/s: frames 0 to 6, then the player ends the process.
  const ChildOutcome outcome = Render(0.2, {"--profile", folder.File("p.csv")});
  ASSERT_FALSE(outcome.timedOut);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  std::string header;
  const std::vector<CsvLine> lines = ReadCsv(folder.File("p.csv"), &header);
  std::set<uint64_t> frames;
  for (const CsvLine& line : lines) {
    frames.insert(line.frame);
    EXPECT_FALSE(line.gpu.empty()) << "frame " << line.frame << " " << line.effect;
  }
  EXPECT_EQ(frames, (std::set<uint64_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(lines.size(), 7u * 4u);
  EXPECT_THAT(outcome.err, HasSubstr("Profile of 7 frames"));
}

TEST_F(ProfileSessionTest, AProfileThatCannotBeWrittenStopsTheRunBeforeItStarts) {
  const std::string profile = folder.File("no such folder/p.csv");
  const ChildOutcome outcome = Render(60.0, {"--frames", "5", "--profile", profile});
  ASSERT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_THAT(outcome.err, HasSubstr("Cannot write the profile to \"" + profile +
                                     "\": No such file or directory"));
  EXPECT_FALSE(std::filesystem::exists(folder.File("out/frame_00000.png")));
}

}  // namespace
}  // namespace Mosa::Testing
