// The timeline's beat grid: beats and the rows between them in the window,
// bars when beats would crowd, nothing when bars would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/beat_grid.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(BeatGridTest, BeatsAndRowsInTheWindowThenBarsThenNothing) {
  // 120 beats a minute of 4 rows: a beat every 0.5 s, a row every 0.125 s.
  const CSyncRate rate{120.0, 4};
  CBeatGridLines lines = BeatGridLines(0.9, 2.1, rate, 100);
  EXPECT_THAT(lines.beats, ElementsAre(1.0, 1.5, 2.0));
  EXPECT_THAT(lines.rows, ElementsAre(1.125, 1.25, 1.375, 1.625, 1.75, 1.875));
  // Rows that would crowd are left out, beats stay.
  lines = BeatGridLines(0.0, 10.0, rate, 30);
  EXPECT_EQ(lines.beats.size(), 21u);
  EXPECT_THAT(lines.rows, IsEmpty());
  // Beats that would crowd give way to bars of four.
  lines = BeatGridLines(0.0, 10.0, rate, 10);
  EXPECT_THAT(lines.beats, ElementsAre(0.0, 2.0, 4.0, 6.0, 8.0, 10.0));
  EXPECT_THAT(lines.rows, IsEmpty());
  // Too many bars: nothing.
  lines = BeatGridLines(0.0, 1000.0, rate, 10);
  EXPECT_THAT(lines.beats, IsEmpty());
  // A window before 0 starts at 0; an empty or broken window has no lines.
  EXPECT_THAT(BeatGridLines(-1.0, 0.6, rate, 100).beats, ElementsAre(0.0, 0.5));
  EXPECT_THAT(BeatGridLines(2.0, 1.0, rate, 100).beats, IsEmpty());
}

}  // namespace
}  // namespace Mosa::Testing
