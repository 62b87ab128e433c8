// The scene camera: its tracks read at every activation and played at 30
// matrices per second, looping; the fixed camera without a track; and what
// a missing or broken file leaves in use.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "effects/effect_3d_shape.h"
#include "platform/file_watch.h"
#include "platform/files/recording_file_watch.h"
#include "engine/matrix.h"
#include "objects/object_io.h"
#include "scene_effect_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/refused_files.h"

namespace Mosa::Testing {
namespace {

// Writes a scene file with a camera of the given track lengths: matrix i
// of the projection track is Filled(i + 1), of the view track
// Filled(-(i + 1)).
std::string SceneBytes(size_t projections, size_t views) {
  Orka::Objects::CScene scene;
  for (size_t i = 0; i < projections; ++i) scene.cameraProjection->push_back(Filled(i + 1.0f));
  for (size_t i = 0; i < views; ++i) scene.cameraView->push_back(Filled(-(i + 1.0f)));
  std::ostringstream bytes(std::ios::binary);
  EXPECT_TRUE(Orka::WriteAttributedObject(bytes, scene));
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class Effect3DShapeTest : public SceneEffectTest {
 protected:
  void UseFile(const std::string& name) {
    Params<std::string>(shape).SetValue("filename", folder.File(name));
  }
  void ExpectFallbackCamera() {
    EXPECT_EQ(engine.Projection(),
              Orka::Math::MatrixPerspectiveFovLH(1.5f, 1.3f, 0.0f, 1000.0f));
    // From (0, 0, -10) towards the origin: only a translation by +10 in z.
    Platform::Matrix view = Platform::Matrix::Identity();
    view.m[3][2] = 10.0f;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(engine.View().m[r][c], view.m[r][c], 1e-6);
  }

  TempFolder folder;
  CEffect3DShape shape;
};

TEST_F(Effect3DShapeTest, PlaysTheTrackAtThirtyMatricesPerSecondAndLoops) {
  WriteFile(folder.File("camera.ksc"), SceneBytes(90, 90));
  UseFile("camera.ksc");
  shape.Activate();
  ASSERT_EQ(shape.GetProjectionTrack().size(), 90u);

  struct Case {
    double t;
    float matrix;  // index + 1
  } cases[] = {{0.0, 1}, {0.04, 2}, {1.0, 31}, {2.99, 90}, {3.0, 1}, {3.5, 16}, {6.5, 16}};
  for (const Case& c : cases) {
    shape.Render(c.t);
    EXPECT_EQ(engine.Projection(), Filled(c.matrix)) << "t " << c.t;
    EXPECT_EQ(engine.View(), Filled(-c.matrix)) << "t " << c.t;
  }
}

TEST_F(Effect3DShapeTest, TheEyeIsTheViewTranslationRowAndTheRestOfTheCameraStays) {
  WriteFile(folder.File("camera.ksc"), SceneBytes(1, 1));
  UseFile("camera.ksc");
  shape.Activate();
  engine.Eye() = {7, 7, 7, 5};
  engine.Direction() = {1, 2, 3, 4};
  shape.Render(0.0);
  EXPECT_EQ(engine.Eye(), (Platform::Vector4{-1, -1, -1, 5}));
  EXPECT_EQ(engine.Direction(), (Platform::Vector4{1, 2, 3, 4}));
}

TEST_F(Effect3DShapeTest, AMissingFileSaysSoAndUsesTheFixedCamera) {
  UseFile("absent.ksc");
  shape.Activate();
  // The effect's own line names no file; the line before it does.
  ASSERT_EQ(DebugLines().size(), 2u);
  EXPECT_EQ(DebugLines()[0], "ERROR: scene file " + folder.File("absent.ksc") +
                                 " cannot be opened: No such file or directory\n");
  EXPECT_EQ(DebugLines()[1], "Error, file doens't exist\n");
  engine.Eye() = {1, 2, 3, 4};
  shape.Render(1.0);
  ExpectFallbackCamera();
  // The eye is the fixed view's translation row.
  EXPECT_EQ(engine.Eye(), (Platform::Vector4{0, 0, 10, 4}));
}

TEST_F(Effect3DShapeTest, ASceneWithoutCameraUsesTheFixedCamera) {
  WriteFile(folder.File("still.ksc"), SceneBytes(0, 0));
  UseFile("still.ksc");
  shape.Activate();
  EXPECT_TRUE(DebugLines().empty());
  shape.Render(2.0);
  ExpectFallbackCamera();
}

TEST_F(Effect3DShapeTest, EachActivationReadsTheFileAgain) {
  const std::string path = folder.File("camera.ksc");
  WriteFile(path, SceneBytes(3, 3));
  UseFile("camera.ksc");
  shape.Activate();
  WriteFile(path, SceneBytes(5, 5));
  shape.Activate();
  EXPECT_EQ(shape.GetProjectionTrack().size(), 5u);

  // A file that went away leaves the last camera in use.
  std::filesystem::remove(path);
  shape.Activate();
  EXPECT_EQ(DebugLines().back(), "Error, file doens't exist\n");
  shape.Render(4.5 / 30);
  EXPECT_EQ(engine.Projection(), Filled(5));
}

TEST_F(Effect3DShapeTest, AFileThatEndsEarlyLeavesTheLastCameraInUse) {
  const std::string path = folder.File("camera.ksc");
  WriteFile(path, SceneBytes(4, 4));
  UseFile("camera.ksc");
  shape.Activate();
  const std::string whole = SceneBytes(8, 8);
  WriteFile(path, whole.substr(0, whole.size() - 10));  // the last view is cut
  shape.Activate();
  ASSERT_FALSE(DebugLines().empty());
  EXPECT_NE(DebugLines().back().find("is not a complete scene"), std::string::npos);
  EXPECT_EQ(shape.GetProjectionTrack().size(), 4u);
  EXPECT_EQ(shape.GetViewTrack().size(), 4u);
}

// The file changes on disk while the camera plays: the next frame plays the
// new camera at the same local time; a half-written file leaves the last.
TEST_F(Effect3DShapeTest, AFileChangedOnDiskPlaysItsNewCameraAtTheSameTime) {
  const auto watch = Platform::CreateSystemFileWatch();
  ASSERT_NE(watch, nullptr);
  Platform::ScopedFileWatch scope(*watch);
  const std::string path = folder.File("camera.ksc");
  WriteFile(path, SceneBytes(4, 4));
  UseFile("camera.ksc");
  shape.Activate();
  shape.Render(2.5 / 30);
  EXPECT_EQ(engine.Projection(), Filled(3));

  WriteFile(path + ".new", SceneBytes(8, 8));
  std::filesystem::rename(path + ".new", path);
  Platform::TakeFileChanges();
  shape.Render(5.5 / 30);
  EXPECT_EQ(shape.GetProjectionTrack().size(), 8u);
  EXPECT_EQ(engine.Projection(), Filled(6));

  const std::string whole = SceneBytes(2, 2);
  WriteFile(path, whole.substr(0, whole.size() - 10));
  Platform::TakeFileChanges();
  shape.Render(5.5 / 30);
  EXPECT_EQ(shape.GetProjectionTrack().size(), 8u);
  EXPECT_EQ(engine.Projection(), Filled(6));
}

// A FIFO (holding a whole scene), /dev/urandom and a file too large for a
// scene are refused before a byte is read: the reason, then the message of
// a file that cannot be opened, and the camera of the last good read stays.
TEST_F(Effect3DShapeTest, NoRegularSceneFileIsRefusedWithTheReason) {
  WriteFile(folder.File("camera.ksc"), SceneBytes(4, 4));
  UseFile("camera.ksc");
  shape.Activate();
  RefusedFiles refused(folder.Path(), ".ksc", SceneBytes(7, 7), Orka::Objects::kSceneFile,
                       "/dev/urandom");
  ASSERT_TRUE(refused.Ready());
  for (const RefusedFile& c : refused.Cases()) {
    SCOPED_TRACE(c.name);
    services.debugOutput.debug.clear();
    Params<std::string>(shape).SetValue("filename", c.path);
    shape.Activate();
    EXPECT_EQ(DebugLines(), (std::vector<std::string>{c.line, "Error, file doens't exist\n"}));
    EXPECT_EQ(shape.GetProjectionTrack().size(), 4u);
    EXPECT_EQ(shape.GetViewTrack().size(), 4u);
  }
}

TEST_F(Effect3DShapeTest, AShorterViewTrackLoopsOnItsOwnLength) {
  WriteFile(folder.File("camera.ksc"), SceneBytes(6, 2));
  UseFile("camera.ksc");
  shape.Activate();
  shape.Render(1.5 / 30);  // frame 1: both tracks have it
  EXPECT_EQ(engine.Projection(), Filled(2));
  EXPECT_EQ(engine.View(), Filled(-2));
  shape.Render(5.5 / 30);  // frame 5: the view track has 2 matrices
  EXPECT_EQ(engine.Projection(), Filled(6));
  EXPECT_EQ(engine.View(), Filled(-2));
}

TEST_F(Effect3DShapeTest, DefaultsToTheSampleSceneName) {
  CEffect3DShape fresh;
  EXPECT_EQ(Params<std::string>(fresh).GetValue("filename"), "quartz.ksc");
  // Before any read the tracks are empty.
  EXPECT_TRUE(fresh.GetProjectionTrack().empty());
  EXPECT_TRUE(fresh.GetViewTrack().empty());
}

}  // namespace
}  // namespace Mosa::Testing
