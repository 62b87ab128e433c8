// The profile's CSV file (its columns, quoting, unknown GPU times, a file
// that cannot be written) and the summary's figures and lines.
#include "demo/profile_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Binary mode keeps a carriage return in the line, so a wrong line ending makes the comparison
// fail. A file that cannot be opened gives an empty list.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The row keeps the subject's address, so the subject must outlive it and a temporary must not be
// passed. Times are in microseconds, and a negative GPU time means unknown.
ProfileRow Row(const ProfileSubject& subject, double run, double render, double post,
               double gpu) {
  ProfileRow row;
  row.subject = &subject;
  row.runUs = run;
  row.renderUs = render;
  row.postUs = post;
  row.gpuUs = gpu;
  return row;
}

// The frame's CPU and GPU times are set apart from the rows and are not computed from their sum.
ProfileFrame Frame(uint64_t number, double time, double cpu, double gpu,
                   std::vector<ProfileRow> rows) {
  ProfileFrame frame;
  frame.frame = number;
  frame.demoTime = time;
  frame.cpuUs = cpu;
  frame.gpuUs = gpu;
  frame.rows = std::move(rows);
  return frame;
}

// An empty effect name together with kGroupClass marks the row of a whole group.
const ProfileSubject kMain{"main", "", kGroupClass};
const ProfileSubject kBars{"main", "bars", "Mosa::CEffectFrozenBars"};
// The comma and the quotation marks force the CSV writer to quote and escape these fields.
const ProfileSubject kOdd{"a,b", "say \"hi\"", "Mosa::CEffectFlicker"};

// Quotation marks inside a field are doubled, and the GPU time -1 becomes an empty last field
// after the comma. The demo time gets six decimals, so 0.0333333 turns into 0.033333; the
// microsecond columns get three. The frame's own totals have no column.
TEST(ProfileCsvTest, OneLinePerRowUnderTheHeaderWithQuotedFieldsAndEmptyUnknownGpuTimes) {
  TempFolder folder;
  CProfileCsv csv;
  std::string error;
  ASSERT_TRUE(csv.Open(folder.File("p.csv"), &error)) << error;
  csv.OnProfiledFrame(Frame(0, 0.0, 10.0, 5.0,
                            {Row(kMain, 1.0, 7.5, 0.25, 5.0), Row(kBars, 0.5, 6.0, 0.125, 4.5)}));
  csv.OnProfiledFrame(Frame(1, 0.0333333, 10.0, -1.0, {Row(kOdd, 0.0, 2.0, 0.0, -1.0)}));
  // The file has to be closed before it is read back, since rows may still sit in a buffer. The
  // count covers the 2 + 1 rows and not the header.
  ASSERT_TRUE(csv.Close(&error)) << error;
  EXPECT_EQ(csv.RowsWritten(), 3u);
  EXPECT_THAT(Lines(folder.File("p.csv")),
              ElementsAre("frame,demo_time,group,effect,class,cpu_run_us,cpu_render_us,"
                          "cpu_post_us,gpu_us",
                          "0,0.000000,main,,CGroup,1.000,7.500,0.250,5.000",
                          "0,0.000000,main,bars,Mosa::CEffectFrozenBars,0.500,6.000,0.125,4.500",
                          "1,0.033333,\"a,b\",\"say \"\"hi\"\"\",Mosa::CEffectFlicker,0.000,"
                          "2.000,0.000,"));
}

TEST(ProfileCsvTest, AFileThatCannotBeWrittenIsRefusedWithTheReason) {
  TempFolder folder;
  // The first path lies in a folder that does not exist, the second is itself a folder. The reason
  // after the colon depends on the system, so only the text before it is checked.
  const std::string cases[] = {folder.File("missing/p.csv"), folder.Path()};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    CProfileCsv csv;
    std::string error;
    EXPECT_FALSE(csv.Open(path, &error));
    EXPECT_THAT(error, HasSubstr("Cannot write the profile to \"" + path + "\": "));
  }
}

// This Linux device can be opened, but writes to it fail for lack of space. One short row may stay
// buffered until the file is flushed, so Close has to report the failure.
TEST(ProfileCsvTest, AFullDiskIsAFailureOfClose) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  CProfileCsv csv;
  std::string error;
  ASSERT_TRUE(csv.Open("/dev/full", &error)) << error;
  csv.OnProfiledFrame(Frame(0, 0.0, 1.0, 1.0, {Row(kBars, 0.0, 1.0, 0.0, 1.0)}));
  EXPECT_FALSE(csv.Close(&error));
  EXPECT_THAT(error, HasSubstr("Cannot write the profile to \"/dev/full\": "));
}

// The summary identifies subjects by address, so they are declared before it and outlive it.
TEST(ProfileSummaryTest, RanksEffectsByMeanCostAndCountsTheFramesOverBudget) {
  const ProfileSubject light{"main", "light", "Mosa::CEffectCamera"};
  const ProfileSubject heavyGpu{"main", "heavy", "Mosa::CEffectDrawMesh"};
  CProfileSummary summary;
  // Frame 1 misses the budget on the CPU, frame 2 on the GPU.
  summary.OnProfiledFrame(Frame(0, 0.0, 2000.0, 1000.0,
                                {Row(kMain, 1.0, 1500.0, 1.0, 900.0),
                                 Row(light, 0.0, 400.0, 0.0, 0.0),
                                 Row(heavyGpu, 0.0, 100.0, 0.0, 800.0)}));
  summary.OnProfiledFrame(Frame(1, 0.5, 17000.0, 3000.0,
                                {Row(kMain, 1.0, 16000.0, 1.0, 2900.0),
                                 Row(light, 0.0, 600.0, 0.0, -1.0),
                                 Row(heavyGpu, 0.0, 100.0, 0.0, 2400.0)}));
  summary.OnProfiledFrame(Frame(2, 1.0, 3000.0, 20000.0,
                                {Row(kMain, 1.0, 2500.0, 1.0, 19000.0),
                                 Row(heavyGpu, 0.0, 300.0, 0.0, 18000.0)}));

  EXPECT_EQ(summary.Frames(), 3u);
  EXPECT_EQ(summary.FramesOverBudget(), 2u);
  ASSERT_EQ(summary.WorstFrames().size(), 3u);
  // Frame 2 leads with 20 ms on the GPU, ahead of frame 1 with 17 ms on the CPU.
  EXPECT_EQ(summary.WorstFrames()[0].frame, 2u);
  EXPECT_EQ(summary.WorstFrames()[1].frame, 1u);

  // "light" ran in two frames, with a GPU time in one of them.
  const CProfileSummary::Figures& lightFigures = summary.BySubject().at(&light);
  // The frame without "light" does not count as zero: its CPU mean is (400 + 600) / 2 = 500.
  EXPECT_EQ(lightFigures.frames, 2u);
  EXPECT_DOUBLE_EQ(lightFigures.CpuMean(), 500.0);
  EXPECT_DOUBLE_EQ(lightFigures.cpuMax, 600.0);
  // The -1 of frame 1 is left out of the GPU figures, while the 0.0 of frame 0 is a real
  // measurement, so the mean is 0 over one frame.
  EXPECT_EQ(lightFigures.gpuFrames, 1u);
  EXPECT_DOUBLE_EQ(lightFigures.GpuMean(), 0.0);

  // The dearer effect first, then the group, then the frames: worst first.
  const std::string text = summary.Text();
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 12u) << text;
  EXPECT_THAT(lines[0], HasSubstr("Profile of 3 frames"));
  EXPECT_EQ(lines[1], "The 2 most expensive effects, by mean CPU + GPU time:");
  EXPECT_THAT(lines[2], HasSubstr("effect  group  class"));
  EXPECT_THAT(lines[3], ::testing::StartsWith("  heavy   main   Mosa::CEffectDrawMesh"));
  // The table is in milliseconds. The CPU mean is (100 + 100 + 300) / 3 = 166.7 us, shown as
  // 0.167, and the GPU mean (800 + 2400 + 18000) / 3 = 7066.7 us, shown as 7.067. Together they
  // far exceed the 0.5 of "light".
  EXPECT_THAT(lines[3], HasSubstr("3      0.167    0.300      7.067   18.000"));
  EXPECT_THAT(lines[4], ::testing::StartsWith("  light   main   Mosa::CEffectCamera"));
  EXPECT_THAT(lines[4], HasSubstr("2      0.500    0.600      0.000    0.000"));
  EXPECT_EQ(lines[5], "Groups:");
  EXPECT_THAT(lines[6], ::testing::StartsWith("  main "));
  EXPECT_EQ(lines[7], "Frames over 16.6 ms (CPU or GPU): 2 of 3");
  EXPECT_EQ(lines[8], "The slowest frames:");
  EXPECT_EQ(lines[9], "  frame 2 at 1.000 s: CPU 3.000 ms, GPU 20.000 ms");
  EXPECT_EQ(lines[10], "  frame 1 at 0.500 s: CPU 17.000 ms, GPU 3.000 ms");
  EXPECT_EQ(lines[11], "  frame 0 at 0.000 s: CPU 2.000 ms, GPU 1.000 ms");
}

// The twelve effects cost 0 to 1100 us of CPU time, so e11 down to e2 make the list while e1 and
// e0 drop out.
TEST(ProfileSummaryTest, KeepsTheTenDearestEffectsAndShowsUnknownGpuTimesAsADash) {
  std::vector<ProfileSubject> subjects;
  for (int i = 0; i < 12; ++i)
    subjects.push_back({"g", "e" + std::to_string(i), "Mosa::CEffectFlicker"});
  std::vector<ProfileRow> rows;
  // The rows take addresses into subjects, so that vector must be complete first; further growth
  // could move its elements and leave the pointers dangling.
  for (int i = 0; i < 12; ++i) rows.push_back(Row(subjects[i], 0.0, 100.0 * i, 0.0, -1.0));
  CProfileSummary summary;
  summary.OnProfiledFrame(Frame(0, 0.0, 100.0, -1.0, rows));
  const std::string text = summary.Text();
  EXPECT_THAT(text, HasSubstr("The 10 most expensive effects"));
  EXPECT_THAT(text, HasSubstr("  e11 "));
  EXPECT_THAT(text, HasSubstr("  e2 "));
  // The space after the name keeps "e1" from matching "e10" or "e11".
  EXPECT_THAT(text, ::testing::Not(HasSubstr("  e1 ")));
  // With a single frame the mean equals the maximum: 1100 us is 1.100 ms for e11.
  EXPECT_THAT(text, HasSubstr("1.100    1.100          -        -"));
  EXPECT_THAT(text, HasSubstr("  frame 0 at 0.000 s: CPU 0.100 ms, GPU -"));
  // An unknown GPU time does not put a frame over budget; its CPU time of 0.1 ms alone decides.
  EXPECT_THAT(text, HasSubstr("Frames over 16.6 ms (CPU or GPU): 0 of 1"));
}

}  // namespace
}  // namespace Mosa::Testing
