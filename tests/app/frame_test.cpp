// One frame: the clear, the pre-render, the scene around the application's
// frame render and the frame statistics, and a failed scene begin.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/frame_glue.h"
#include "tests/app/app_test_support.h"

namespace Orka::Testing {
namespace {

using ::testing::ElementsAre;
using Platform::CallKind;

class FrameTest : public AppFixture {
 protected:
  void SetUp() override {
    Start();
    Device().ClearLog();
    log.clear();
    // Which device calls had been made when the application rendered.
    app->onFrameRender = [this] { kindsAtRender = Device().Kinds(); };
  }
  std::vector<CallKind> kindsAtRender;
};

TEST_F(FrameTest, ClearsBeginsRendersAndEnds) {
  framework.frameStats = "59.94 fps";
  framework.Frame(2.5);

  EXPECT_THAT(Device().Kinds(),
              ElementsAre(CallKind::kClear, CallKind::kBeginScene, CallKind::kEndScene));
  const Platform::RecordedCall clear = Device().CallsOf(CallKind::kClear).at(0);
  EXPECT_EQ(clear.clearFlags, Platform::kClearTarget | Platform::kClearZBuffer);
  EXPECT_EQ(clear.color, 0x000000FFu);
  EXPECT_EQ(clear.z, 1.0f);
  EXPECT_EQ(clear.stencil, 0u);

  // Pre-render comes before the scene begins, render inside it.
  EXPECT_THAT(log, ElementsAre("app.prerender 2.500000", "app.render 2.500000 59.94 fps"));
  EXPECT_THAT(kindsAtRender, ElementsAre(CallKind::kClear, CallKind::kBeginScene));
  EXPECT_FALSE(Device().InScene());
}

TEST_F(FrameTest, AFailedSceneBeginEndsTheFrameWithItsError) {
  Device().InjectFailure(CallKind::kBeginScene, -42);
  EXPECT_EQ(App::RenderFrame(&Device(), 1.0, 0.0f), -42);
  EXPECT_THAT(Device().Kinds(), ElementsAre(CallKind::kClear, CallKind::kBeginScene));
  EXPECT_THAT(log, ElementsAre("app.prerender 1.000000"));
}

TEST_F(FrameTest, TheFrameReturnsTheEndOfScene) {
  EXPECT_EQ(App::RenderFrame(&Device(), 1.0, 0.0f), Platform::kOk);
  Device().InjectFailure(CallKind::kEndScene, -3);
  EXPECT_EQ(App::RenderFrame(&Device(), 1.0, 0.0f), -3);
}

TEST_F(FrameTest, MainLoopFramesRunThroughTheGlue) {
  framework.framesToRun = 3;
  framework.MainLoop();
  EXPECT_EQ(Device().CountOf(CallKind::kBeginScene), 3u);
  EXPECT_EQ(Device().CountOf(CallKind::kEndScene), 3u);
}

TEST(FrameWithoutApplicationTest, DoesNothing) {
  Platform::RecordingDevice device;
  EXPECT_EQ(App::RenderFrame(&device, 0.0, 0.0f), Platform::kFail);
  EXPECT_TRUE(device.Calls().empty());
}

}  // namespace
}  // namespace Orka::Testing
