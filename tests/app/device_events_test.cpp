// Start-up, device events and shutdown: the framework calls of Run, and the
// order in which resources, the engine and the application hear of device
// creation, reset, loss and destruction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/frame_glue.h"
#include "tests/app/app_test_support.h"

namespace Orka::Testing {
namespace {

using ::testing::ElementsAre;

using DeviceEventsTest = AppFixture;

// Run is called directly because Start discards its result and overrides the windowed flag. The
// exit code must be set beforehand, since Run only returns once MainLoop has; 7 differs from both
// 0 and the -1 of a failed start.
TEST_F(DeviceEventsTest, RunStartsTheFrameworkInOrderAndReturnsItsExitCode) {
  framework.exitCode = 7;
  app = std::make_unique<LoggingApplication>(&log);
  EXPECT_EQ(app->Run(true), 7);
  // ElementsAre pins the whole log, so an extra or reordered framework call fails here. The
  // callbacks have to be set before CreateDevice, or the creation events would find no listener.
  EXPECT_THAT(framework.Log(),
              ElementsAre("SetCallbacks", "SetCursorSettings 0 0", "Init 1 1 1",
                          "CreateWindow Zef 2005 Window", "CreateDevice 0 0 1024 768",
                          "MainLoop"));
  // Full screen hides the device's cursor.
  EXPECT_FALSE(Device().IsCursorShown());
  // The cursor is hidden twice over, once on the device and once through the cursor service, and
  // each must happen exactly once.
  EXPECT_EQ(Device().CountOf(Platform::CallKind::kShowCursor), 1u);
  EXPECT_THAT(services.cursors.shapes, ElementsAre(Platform::CursorShape::kNone));
}

// Asking for a window turns both cursor settings and the second CreateDevice number to 1. Contains
// is enough, as the order of the calls is pinned by the test above.
TEST_F(DeviceEventsTest, RunWindowedKeepsTheCursor) {
  app = std::make_unique<LoggingApplication>(&log);
  app->Run(false);
  EXPECT_THAT(framework.Log(), ::testing::Contains("SetCursorSettings 1 1"));
  EXPECT_THAT(framework.Log(), ::testing::Contains("CreateDevice 0 1 1024 768"));
  EXPECT_EQ(Device().CountOf(Platform::CallKind::kShowCursor), 0u);
  EXPECT_TRUE(services.cursors.shapes.empty());
}

// The request still reaches CreateDevice as full screen (second number 0), but the framework
// overrides it. Cursor hiding therefore has to follow the mode the device ended up in, not the
// argument of Run.
TEST_F(DeviceEventsTest, FullScreenAskedButWindowedByTheFrameworkKeepsTheCursor) {
  framework.windowedOverride = true;
  app = std::make_unique<LoggingApplication>(&log);
  app->Run(true);
  EXPECT_THAT(framework.Log(), ::testing::Contains("CreateDevice 0 0 1024 768"));
  EXPECT_EQ(Device().CountOf(Platform::CallKind::kShowCursor), 0u);
  EXPECT_TRUE(services.cursors.shapes.empty());
}

// The fixture has already installed its framework, so it is taken away again before the
// application is built. Run then gives up with -1 and a debug message, and no device event is
// heard.
TEST_F(DeviceEventsTest, RunWithoutFrameworkFails) {
  Platform::SetFramework(nullptr);
  app = std::make_unique<LoggingApplication>(&log);
  EXPECT_EQ(app->Run(true), -1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(services.debugOutput.DebugText(), "No framework to run on\n");
}

// The suffix from Held() shows when the engine owns the back buffer. It is missing on both
// resource resets and present on app.reset, so the engine takes the buffer after the last resource
// and before the application.
TEST_F(DeviceEventsTest, CreationIsFollowedByTheResetOrder) {
  LoggingResource older("r1", &log), newer("r2", &log);
  Start();
  EXPECT_THAT(log, ElementsAre("app.created", "r1.reset", "r2.reset", "app.reset held"));
  EXPECT_EQ(app->GetDevice(), framework.GetDevice());
}

// The engine writes no entry of its own, so the suffix is the evidence of its step: app.lost still
// has it and r1.reset no longer does.
TEST_F(DeviceEventsTest, LossAndResetKeepTheirOrders) {
  LoggingResource older("r1", &log), newer("r2", &log);
  Start();
  log.clear();
  framework.Resize(800, 600);
  // Lost: resources, application, then the engine lets go of the back
  // buffer; reset: resources, the engine, then the application.
  EXPECT_THAT(log, ElementsAre("r1.lost held", "r2.lost held", "app.lost held", "r1.reset",
                               "r2.reset", "app.reset held"));
}

// The application is destroyed inside the test body because TearDown would be too late: by then
// the local resources are gone and could log nothing.
TEST_F(DeviceEventsTest, DestroyingTheApplicationShutsTheDeviceDown) {
  LoggingResource older("r1", &log), newer("r2", &log);
  Start();
  log.clear();
  app.reset();
  // The application's own overrides are gone by then: only the base part
  // hears the loss.
  EXPECT_THAT(log, ElementsAre("r1.lost held", "r2.lost held", "r1.destroyed", "r2.destroyed"));
  // The destructor itself shuts the framework down and clears both global pointers.
  EXPECT_EQ(framework.Log().back(), "Shutdown");
  EXPECT_EQ(App::GetApplication(), nullptr);
  EXPECT_EQ(Zef::GetEngine(), nullptr);
}

TEST_F(DeviceEventsTest, ResourcesCreatedBeforeTheApplicationStillHearEvents) {
  // Resources register by construction, wherever they come from.
  LoggingResource resource("r", &log);
  Start();
  EXPECT_TRUE(Zef::CZefResource::GetResourceList().Contains(&resource));
  log.clear();
  // Shutting down the framework directly leaves the application alive, so app.lost is logged here,
  // unlike when its destructor starts the shutdown.
  framework.Shutdown();
  EXPECT_THAT(log, ElementsAre("r.lost held", "app.lost held", "r.destroyed"));
}

// The first resource deletes its neighbour while the reset walk is under way. The walk must notice
// that the entry is gone and still go on to the last one.
TEST_F(DeviceEventsTest, AResourceDestroyedDuringAWalkIsSkipped) {
  LoggingResource first("first", &log);
  auto doomed = std::make_unique<LoggingResource>("doomed", &log);
  LoggingResource last("last", &log);
  // The address is kept for the lookup at the end, when the unique_ptr is already null.
  const Zef::CZefResource* doomedResource = doomed.get();
  first.onEvent = [&] { doomed.reset(); };
  Start();
  EXPECT_THAT(log, ElementsAre("app.created", "first.reset", "last.reset", "app.reset held"));
  EXPECT_FALSE(Zef::CZefResource::GetResourceList().Contains(doomedResource));
  EXPECT_TRUE(Zef::CZefResource::GetResourceList().Contains(&last));
}

// The new resource joins the list in the middle of the reset walk, which must not reach it. The
// maker's action runs only once, so the later events create no second one.
TEST_F(DeviceEventsTest, AResourceCreatedDuringAWalkWaitsForTheNextEvent) {
  LoggingResource maker("maker", &log);
  std::unique_ptr<LoggingResource> made;
  maker.onEvent = [&] { made = std::make_unique<LoggingResource>("made", &log); };
  Start();
  EXPECT_THAT(log, ElementsAre("app.created", "maker.reset", "app.reset held"));
  log.clear();
  // The size is unchanged, yet a full loss and reset still follow, and this time the new resource
  // is heard after its maker.
  framework.Resize(1024, 768);
  EXPECT_THAT(log, ElementsAre("maker.lost held", "made.lost held", "app.lost held",
                               "maker.reset", "made.reset", "app.reset held"));
}

// Note moves the action into a local before calling it and touches no member afterwards. That lets
// the resource delete itself from within its own handler without destroying the function that is
// running.
TEST_F(DeviceEventsTest, AResourceDestroyingItselfDuringAWalkIsSafe) {
  LoggingResource before("before", &log);
  auto self = std::make_unique<LoggingResource>("self", &log);
  LoggingResource after("after", &log);
  self->onEvent = [&] { self.reset(); };
  Start();
  EXPECT_THAT(log, ElementsAre("app.created", "before.reset", "self.reset", "after.reset",
                               "app.reset held"));
}

// At 1600x900 the 4:3 picture is 900 * 4 / 3 = 1200 wide, leaving (1600 - 1200) / 2 = 200 on each
// side. CRect lists left, right, top, bottom, hence 200, 1400, 0, 900, while a Viewport holds
// position and size.
TEST_F(DeviceEventsTest, EngineResetSetsViewportsAndRectangles) {
  Start(true, 1600, 900);
  EXPECT_EQ(app->GetFullViewport(), (Platform::Viewport{0, 0, 1600, 900, 0.0f, 1.0f}));
  EXPECT_EQ(app->GetFullRect(), (Zef::CRect{0, 1600, 0, 900}));
  EXPECT_EQ(app->GetPictureViewport(), (Platform::Viewport{200, 0, 1200, 900, 0.0f, 1.0f}));
  EXPECT_EQ(app->GetPictureRect(), (Zef::CRect{200, 1400, 0, 900}));
  EXPECT_EQ(app->GetBackBufferDesc().width, 1600u);
  // The picture viewport is the device's viewport after a reset.
  EXPECT_EQ(Device().GetViewport(), app->GetPictureViewport());
  EXPECT_TRUE(app->HoldsBackBuffer());
  framework.Shutdown();
  EXPECT_FALSE(app->HoldsBackBuffer());
}

// Default caps are accepted, so the blending flag is the only capability changed before the
// refusal.
TEST(DeviceAcceptanceTest, NeedsPostPixelShaderBlending) {
  Platform::DeviceCaps caps;
  EXPECT_TRUE(App::IsDeviceAcceptable(caps, Platform::Format::kX8R8G8B8,
                                      Platform::Format::kX8R8G8B8, true));
  caps.postPixelShaderBlending = false;
  EXPECT_FALSE(App::IsDeviceAcceptable(caps, Platform::Format::kX8R8G8B8,
                                       Platform::Format::kX8R8G8B8, false));
}

// The inner scope ends the application before the log is checked, so its destruction must stay
// silent too when no device was ever made.
TEST(DeviceAcceptanceTest, AnUnacceptableDeviceIsNeverCreated) {
  EventLog log;
  ManualFramework framework;
  framework.caps.postPixelShaderBlending = false;
  ScopedFramework scoped(&framework);
  {
    LoggingApplication app(&log);
    app.Run(true);
    EXPECT_EQ(app.GetDevice(), nullptr);
  }
  EXPECT_TRUE(log.empty());
}

TEST(DeviceSettingsTest, BehaviourFlagsFollowTheCaps) {
  using namespace Platform;
  struct Case {
    bool hardwareTL;
    uint32_t vertexShader;
    bool pure;
    uint32_t expected;
  };
  // Hardware processing needs both transform and light support and a vertex shader version of at
  // least 1.1: 0x0101 passes, 0x0100 falls back to software. The last two rows offer a pure device
  // but do not get the flag, as it is only added to hardware processing.
  const Case cases[] = {
      {true, 0x0300, true,
       kBehaviorHardwareVertexProcessing | kBehaviorPureDevice | kBehaviorMultithreaded},
      {true, 0x0101, false, kBehaviorHardwareVertexProcessing | kBehaviorMultithreaded},
      {true, 0x0100, true, kBehaviorSoftwareVertexProcessing | kBehaviorMultithreaded},
      {false, 0x0300, true, kBehaviorSoftwareVertexProcessing | kBehaviorMultithreaded},
  };
  for (const Case& c : cases) {
    DeviceCaps caps;
    caps.hardwareTransformAndLight = c.hardwareTL;
    caps.vertexShaderVersion = c.vertexShader;
    caps.pureDevice = c.pure;
    DeviceSettings settings;
    settings.behaviorFlags = 0xFFFF0000;  // replaced, not added to
    EXPECT_TRUE(App::ModifyDeviceSettings(&settings, caps));
    EXPECT_EQ(settings.behaviorFlags, c.expected)
        << "hardware T&L " << c.hardwareTL << ", vs " << std::hex << c.vertexShader;
  }
}

}  // namespace
}  // namespace Orka::Testing
