// The preview clock on the recording timer: playing, pausing and seeking.
#include "editor/preview_clock.h"

#include <gtest/gtest.h>

#include "platform/services/recording_services.h"

namespace Mosa {
namespace {

class PreviewClockTest : public ::testing::Test {
 protected:
  // Moves the wall clock on and lets the clock read it, as a frame does.
  double Frame(uint32_t milliseconds) {
    services.timer.Advance(milliseconds);
    return clock.Advance();
  }

  Orka::Platform::ScopedRecordingServices services;
  CPreviewClock clock;
};

TEST_F(PreviewClockTest, StandsStillUntilPlayed) {
  services.timer.Set(70000);
  EXPECT_EQ(clock.Advance(), 0.0);
  EXPECT_EQ(Frame(1000), 0.0);
  EXPECT_FALSE(clock.IsPlaying());
  // The clock itself follows the wall clock from its first reading on.
  EXPECT_DOUBLE_EQ(clock.previewClock, 1.0);
}

TEST_F(PreviewClockTest, PlaysPausesAndPlaysOnFromWhereItStopped) {
  clock.Advance();
  clock.Play();
  EXPECT_TRUE(clock.IsPlaying());
  EXPECT_DOUBLE_EQ(Frame(1500), 1.5);
  EXPECT_DOUBLE_EQ(Frame(250), 1.75);

  clock.Pause();
  EXPECT_FALSE(clock.IsPlaying());
  EXPECT_DOUBLE_EQ(clock.pausedTime, 1.75);
  EXPECT_DOUBLE_EQ(Frame(3000), 1.75);

  clock.Play();
  EXPECT_DOUBLE_EQ(clock.PreviewTime(), 1.75);
  EXPECT_DOUBLE_EQ(Frame(500), 2.25);
}

TEST_F(PreviewClockTest, SeeksWhilePlayingAndWhilePaused) {
  clock.Advance();
  clock.Play();
  Frame(2000);
  clock.Seek(10.0);
  EXPECT_DOUBLE_EQ(clock.PreviewTime(), 10.0);
  EXPECT_DOUBLE_EQ(Frame(250), 10.25);

  clock.Pause();
  clock.Seek(3.0);
  EXPECT_DOUBLE_EQ(clock.pausedTime, 3.0);
  EXPECT_DOUBLE_EQ(Frame(1000), 3.0);
  clock.Play();
  EXPECT_DOUBLE_EQ(Frame(1000), 4.0);
}

TEST_F(PreviewClockTest, KeepsCountingWhenTheTimerWraps) {
  services.timer.Set(0xFFFFFF00u);
  clock.Advance();
  clock.Play();
  EXPECT_DOUBLE_EQ(Frame(0x200), 0.512);
}

}  // namespace
}  // namespace Mosa
