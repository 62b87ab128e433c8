// The editor application's playback frame: the clears around the scene,
// the first frame's load, the demo clock, the end of the demo, and the
// demo the application owns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "demo/sync.h"
#include "editor/mosa.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/manual_framework.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Orka::Platform::CallKind;
using Orka::Platform::RecordedCall;
using Orka::Platform::ShownMessageBox;

// Runs the test in a fresh empty folder, so "demo.dem" is absent.
class ScopedEmptyFolder {
 public:
  ScopedEmptyFolder() {
    char pattern[] = "/tmp/mosa_editor_test_XXXXXX";
    folder_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  ~ScopedEmptyFolder() {
    std::filesystem::current_path(previous_);
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  ScopedEmptyFolder(const ScopedEmptyFolder&) = delete;
  ScopedEmptyFolder& operator=(const ScopedEmptyFolder&) = delete;

 private:
  std::filesystem::path folder_, previous_;
};

class MosaTest : public DemoModelFixture {
 protected:
  MosaTest() {
    // The editor application is the demo player here.
    SetDemoPlayer(nullptr);
    framework.windowedOverride = true;
    framework.backBufferWidth = 1280;
    framework.backBufferHeight = 720;
    app = std::make_unique<CMosa>();
    app->Run(true);
    // What the device's first reset told the live resources is set-up; the
    // tests look at what the frames do.
    log.clear();
  }
  ~MosaTest() override { app.reset(); }

  Orka::Platform::RecordingDevice& Device() { return *framework.Recording(); }

  // The first frame: loads the (absent) document.
  void FirstFrame() {
    services.timer.Set(firstMs);
    framework.Frame(0.0);
    services.messageBoxes.shown.clear();
  }
  // A drawn frame at the given timer reading.
  void FrameAt(uint32_t milliseconds) {
    services.timer.Set(milliseconds);
    framework.Frame(0.0);
  }

  static constexpr uint32_t firstMs = 5000;
  ScopedEmptyFolder folder;
  Orka::Testing::ManualFramework framework;
  Orka::Testing::ScopedFramework scoped{&framework};
  std::unique_ptr<CMosa> app;
};

// A viewport set, then target and depth cleared in it to color, depth 1,
// stencil 0.
void ExpectViewportClear(const RecordedCall& setViewport, const RecordedCall& clear,
                         const Orka::Platform::Viewport& viewport, uint32_t color) {
  EXPECT_EQ(setViewport.kind, CallKind::kSetViewport);
  EXPECT_EQ(setViewport.viewport, viewport);
  EXPECT_EQ(clear.kind, CallKind::kClear);
  EXPECT_EQ(clear.clearFlags, Orka::Platform::kClearTarget | Orka::Platform::kClearZBuffer);
  EXPECT_EQ(clear.color, color);
  EXPECT_EQ(clear.z, 1.0f);
  EXPECT_EQ(clear.stencil, 0u);
}

TEST_F(MosaTest, TheFrameEndsTheSceneClearsBothViewportsAndBeginsAgain) {
  FirstFrame();
  Device().ClearLog();
  FrameAt(6000);

  std::vector<RecordedCall> calls = Device().Calls();
  // The frame glue's own clear and begin come first, its end last.
  ASSERT_EQ(calls.size(), 10u);
  EXPECT_EQ(calls[0].kind, CallKind::kClear);
  EXPECT_EQ(calls[1].kind, CallKind::kBeginScene);
  EXPECT_EQ(calls[9].kind, CallKind::kEndScene);

  EXPECT_EQ(calls[2].kind, CallKind::kEndScene);
  EXPECT_EQ(calls[3].kind, CallKind::kSetRenderState);
  EXPECT_EQ(calls[3].state, Orka::Platform::RenderState::kAlphaBlendEnable);
  EXPECT_EQ(calls[3].value, 0u);

  // Black over the whole back buffer, then grey over the 4:3 picture.
  ExpectViewportClear(calls[4], calls[5], Orka::Platform::Viewport{0, 0, 1280, 720, 0.0f, 1.0f},
                      0x00000000u);
  ExpectViewportClear(calls[6], calls[7],
                      Orka::Platform::Viewport{160, 0, 960, 720, 0.0f, 1.0f}, 0xFF969696u);

  EXPECT_EQ(calls[8].kind, CallKind::kBeginScene);
}

TEST_F(MosaTest, TheFirstFrameLoadsTheDocumentAndDrawsNothing) {
  CDemo* before = app->demo.get();
  AddLoggingEffect(*app->demo->FindGroup("main"), "old", 0.0, 100.0);
  services.timer.Set(firstMs);
  framework.Frame(0.0);

  EXPECT_THAT(services.messageBoxes.shown, ElementsAre(ShownMessageBox{"File doesn't exist", "error"}));
  EXPECT_NE(app->demo.get(), before);
  ASSERT_EQ(app->demo->groups.size(), 1u);
  EXPECT_EQ(app->demo->groups[0]->name, "main");
  EXPECT_THAT(log, IsEmpty());
  EXPECT_EQ(services.timer.Reads(), 0);
  // The clears still happen on the loading frame.
  EXPECT_EQ(Device().CountOf(CallKind::kClear), 3u);
}

TEST_F(MosaTest, TheClockStartsAtTheFirstDrawnFrame) {
  FirstFrame();
  FrameAt(7000);
  EXPECT_EQ(app->demoTime, 0.0);
  FrameAt(7250);
  EXPECT_DOUBLE_EQ(app->demoTime, 0.25);
  EXPECT_DOUBLE_EQ(GetDemoTime(), 0.25);
  // Gaps between frames are kept: nothing pauses the clock.
  FrameAt(9000);
  EXPECT_DOUBLE_EQ(app->demoTime, 2.0);
}

TEST_F(MosaTest, TheClockRunsOnAcrossTheWrapOfTheMillisecondCount) {
  FirstFrame();
  CGroup* main = app->demo->FindGroup("main");
  main->length = 1.0;
  FrameAt(0xFFFFFC18u);  // 1000 ms before the count wraps
  FrameAt(0xFFFFFFFFu);
  EXPECT_DOUBLE_EQ(app->demoTime, 0.999);
  FrameAt(0);
  EXPECT_DOUBLE_EQ(app->demoTime, 1.0);
  EXPECT_THAT(services.processExit.codes, IsEmpty());
  // Past the end of "main" after the wrap: the demo is over.
  FrameAt(500);
  EXPECT_DOUBLE_EQ(app->demoTime, 1.5);
  EXPECT_THAT(services.processExit.codes, ElementsAre(0));
}

// A mesh step that only says whether it ran in this frame.
class CMarkedStep : public CMeshModifier<CMarkedStep> {
 public:
  static constexpr const char* kClassName = "Mosa::CMarkedStep";
  Orka::Zef::CMeshGeometry* Apply(const Orka::Zef::CMeshGeometry*) override { return &output; }
};

TEST_F(MosaTest, EveryFrameClearsTheMeshStacksMarksLoadingFrameIncluded) {
  CMosaMesh mesh;
  auto* step = new CMarkedStep;
  mesh.AddModifier(step);
  GetMeshMap().emplace("m", &mesh);
  GetMeshMap().emplace("gone", nullptr);

  step->evaluated = true;
  FirstFrame();
  // The load emptied the map; the stack was reset before it.
  EXPECT_FALSE(step->evaluated);

  GetMeshMap().emplace("m", &mesh);
  step->evaluated = true;
  FrameAt(firstMs);
  EXPECT_FALSE(step->evaluated);
  GetMeshMap().clear();
}

TEST_F(MosaTest, TheFrameAtTheEndOfMainIsDrawnTheNextOneEndsTheProcess) {
  FirstFrame();
  CGroup* main = app->demo->FindGroup("main");
  main->length = 10.0;
  AddLoggingEffect(*main, "e", 0.0, 100.0);

  FrameAt(20000);
  FrameAt(30000);
  EXPECT_THAT(services.processExit.codes, IsEmpty());
  EXPECT_EQ(log.back(), "e.PostRender 10");

  log.clear();
  FrameAt(30001);
  EXPECT_THAT(services.processExit.codes, ElementsAre(0));
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(MosaTest, TheFreshDemoPlaysSixtySeconds) {
  FirstFrame();
  FrameAt(0);
  FrameAt(60000);
  EXPECT_THAT(services.processExit.codes, IsEmpty());
  FrameAt(60034);
  EXPECT_THAT(services.processExit.codes, ElementsAre(0));
}

TEST_F(MosaTest, WithoutMainTheDemoDrawsNothingAndDoesNotEnd) {
  FirstFrame();
  app->demo->groups.clear();
  AddLoggingEffect(*app->demo->AddGroup("other"), "o", 0.0, 1000.0);
  FrameAt(0);
  FrameAt(500000);
  EXPECT_THAT(services.processExit.codes, IsEmpty());
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(MosaTest, TheApplicationIsTheDemoPlayerWhileItLives) {
  EXPECT_EQ(GetDemoPlayer(), app.get());
  EXPECT_EQ(GetCurrentDemo(), app->demo.get());
  EXPECT_EQ(FindCurrentGroup("main"), app->demo->FindGroup("main"));
  app.reset();
  EXPECT_EQ(GetDemoPlayer(), nullptr);
  EXPECT_EQ(GetDemoTime(), 0.0);
}

TEST_F(MosaTest, AddEffectAndFindGroupWorkOnTheCurrentDemo) {
  IEffect* effect = app->AddEffect("Mosa::CLoggingEffect", "glow", "main", 1.0, 2.0, 1);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(app->FindGroup("main")->effects.back().get(), effect);
  EXPECT_EQ(app->AddEffect("Mosa::CLoggingEffect", "x", "nowhere", 1.0, 2.0, 1), nullptr);
}

TEST_F(MosaTest, LoadingEmptiesTheMapsAndKeepsTheReplacedDemoAlive) {
  IEffect* old = app->AddEffect("Mosa::CLoggingEffect", "glow", "main", 1.0, 2.0, 1);
  ASSERT_NE(old, nullptr);
  IMosaModifier* op = CreateOperator("Mosa::CModifierOperate", "op");
  Orka::Patterns::RegisterObject("op", op);

  app->LoadDemo("missing.dem");
  EXPECT_THAT(services.messageBoxes.shown, ElementsAre(ShownMessageBox{"File doesn't exist", "error"}));
  EXPECT_THAT(GetOperatorMap(), IsEmpty());
  // Only the sync tracks, which every load and new demo enter again.
  EXPECT_THAT(Orka::Patterns::RegisteredObjects(),
              ::testing::ElementsAre(::testing::Pair("sync", &GetSync())));
  EXPECT_THAT(app->demo->FindGroup("main")->effects, IsEmpty());
  // Whatever still points at the old demo's effects stays valid.
  EXPECT_EQ(old->name, "glow");
}

TEST_F(MosaTest, AnExistingDocumentLoadsWithoutAMessage) {
  std::ofstream("demo.dem", std::ios::binary) << std::string(54, '\0');
  std::filesystem::create_directory("folder.dem");
  app->LoadDemo("demo.dem");
  EXPECT_THAT(services.messageBoxes.shown, IsEmpty());
  // A folder is no document.
  app->LoadDemo("folder.dem");
  EXPECT_THAT(services.messageBoxes.shown, ElementsAre(ShownMessageBox{"File doesn't exist", "error"}));
}

}  // namespace
}  // namespace Mosa::Testing
