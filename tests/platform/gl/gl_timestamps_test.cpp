// GPU time stamps on the GL device (a ring of GL_TIMESTAMP queries) and on
// the recording device: stamps come back in order, later than they were
// placed, without the collector waiting, and all of them in the end; the
// ring grows while the GPU lags behind.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/platform/gl/gl_fixture.h"
#include "platform/gl/gl_timestamps.h"
#include "platform/recording/recording_device.h"

namespace Orka::Platform::Testing {
namespace {

using GLTimestampsTest = GLDeviceTest;

// Ids 1..count in order, with times that never step back.
void ExpectInOrder(const std::vector<GpuStamp>& stamps, uint64_t count) {
  ASSERT_EQ(stamps.size(), count);
  for (uint64_t i = 0; i < count; ++i) {
    EXPECT_EQ(stamps[i].id, i + 1);
    if (i > 0) {
      EXPECT_GE(stamps[i].nanoseconds, stamps[i - 1].nanoseconds) << "stamp " << i + 1;
    }
  }
}

TEST_F(GLTimestampsTest, StampsAroundDrawsComeBackInOrderAndAllOfThemWithoutWaiting) {
  GpuTimestamps* stamps = device_->GetGpuTimestamps();
  if (!stamps) GTEST_SKIP() << "this GL has no GL_TIMESTAMP counter";
  EXPECT_EQ(device_->GetGpuTimestamps(), stamps);  // made once

  device_->BeginScene();
  std::vector<uint64_t> ids{stamps->Place()};
  for (int i = 0; i < 20; ++i) {
    DrawQuad(Quad(0, 0, float(kWidth), float(kHeight), 0xFF00FF00 + uint32_t(i)));
    ids.push_back(stamps->Place());
  }
  device_->EndScene();
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], i + 1);

  // Collecting without waiting hands out only what is back, in order;
  // polled long enough, everything is.
  std::vector<GpuStamp> arrived;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (arrived.size() < ids.size() && std::chrono::steady_clock::now() < deadline)
    stamps->Collect(&arrived, false);
  ExpectInOrder(arrived, ids.size());
  // Nothing more to hand out.
  stamps->Collect(&arrived, false);
  stamps->Collect(&arrived, true);
  EXPECT_EQ(arrived.size(), ids.size());
}

TEST_F(GLTimestampsTest, TheRingGrowsWhileStampsWaitAndKeepsTheirOrder) {
  auto* stamps = static_cast<GLTimestamps*>(device_->GetGpuTimestamps());
  if (!stamps) GTEST_SKIP() << "this GL has no GL_TIMESTAMP counter";
  const uint32_t initial = stamps->QueryObjects();
  // Half the ring taken and given back first, so that the pending stamps
  // wrap around its end when it has to grow.
  std::vector<GpuStamp> arrived;
  for (uint32_t i = 0; i < initial / 2; ++i) stamps->Place();
  stamps->Collect(&arrived, true);
  arrived.clear();

  const uint64_t count = uint64_t{initial} * 3;
  const uint64_t first = initial / 2 + 1;
  for (uint64_t i = 0; i < count; ++i) {
    if (i % 50 == 0) DrawQuad(Quad(0, 0, 8, 8, 0xFFFF0000));
    EXPECT_EQ(stamps->Place(), first + i);
  }
  EXPECT_GE(stamps->QueryObjects(), count);
  EXPECT_EQ(stamps->Pending(), count);
  stamps->Collect(&arrived, true);
  ASSERT_EQ(arrived.size(), count);
  for (uint64_t i = 0; i < count; ++i) {
    ASSERT_EQ(arrived[i].id, first + i);
    if (i > 0) {
      EXPECT_GE(arrived[i].nanoseconds, arrived[i - 1].nanoseconds);
    }
  }
  EXPECT_EQ(stamps->Pending(), 0u);
}

TEST(RecordingTimestampsTest, StampsComeBackScenesLaterWithTheDrawsBeforeThemAsTheirTime) {
  RecordingDevice device;
  GpuTimestamps* stamps = device.GetGpuTimestamps();
  ASSERT_NE(stamps, nullptr);
  device.Timestamps().SetLatency(2);
  const ScreenVertex v[3] = {};
  std::vector<GpuStamp> arrived;

  device.BeginScene();
  EXPECT_EQ(stamps->Place(), 1u);
  device.SetFvf(kFvfScreenVertex);
  device.DrawPrimitiveUP(PrimitiveType::kTriangleList, 1, v, sizeof v[0]);
  device.DrawPrimitiveUP(PrimitiveType::kTriangleList, 1, v, sizeof v[0]);
  EXPECT_EQ(stamps->Place(), 2u);
  device.EndScene();
  stamps->Collect(&arrived, false);
  EXPECT_TRUE(arrived.empty());

  device.BeginScene();
  device.EndScene();
  stamps->Collect(&arrived, false);
  EXPECT_TRUE(arrived.empty());
  device.BeginScene();  // the second scene after them
  stamps->Collect(&arrived, false);
  ASSERT_EQ(arrived.size(), 2u);
  EXPECT_EQ(arrived[0].nanoseconds, 0u);
  EXPECT_EQ(arrived[1].nanoseconds, 2 * RecordingTimestamps::kDrawNanoseconds);
  EXPECT_EQ(device.CountOf(CallKind::kPlaceTimestamp), 2u);

  // Waiting takes every stamp at once; without support there are none.
  stamps->Place();
  stamps->Collect(&arrived, true);
  EXPECT_EQ(arrived.size(), 3u);
  device.SetGpuTimestampsSupported(false);
  EXPECT_EQ(device.GetGpuTimestamps(), nullptr);
}

}  // namespace
}  // namespace Orka::Platform::Testing
