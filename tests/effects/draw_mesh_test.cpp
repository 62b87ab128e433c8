// The mesh effect: placed by its parameters, or by the mesh's track, or
// left where earlier effects put the world; nothing for an unknown mesh.
#include <gtest/gtest.h>

#include "effects/effect_camera.h"
#include "effects/effect_draw_mesh.h"
#include "engine/matrix.h"
#include "scene_effect_fixture.h"

namespace Mosa::Testing {
namespace {

using Orka::Math::TVector3;

// Checks which world matrix a mesh is drawn with and what the effect leaves in the engine. Tests
// register a mesh, set the placement through Place where it matters, render at a chosen time and
// read the device log back. The log grows from render to render, so a test that renders again
// clears it first, because DrawnWorld expects exactly one draw.
class DrawMeshTest : public SceneEffectTest {
 protected:
  DrawMeshTest() { Params<std::string>(drawMesh).SetValue("mesh_id", "cube"); }

  void Place(int parametric, TVector3<float> position, TVector3<float> yawPitchRoll) {
    Params<int>(drawMesh).SetValue("parametric_position", parametric);
    auto& vectors = Params<TVector3<float>>(drawMesh);
    vectors.SetValue("position", position);
    vectors.SetValue("yawpitchroll", yawPitchRoll);
  }

  // The world matrix of the only draw since the log was cleared.
  Platform::Matrix DrawnWorld() {
    const auto draws = device.Draws();
    EXPECT_EQ(draws.size(), 1u);
    // EXPECT_EQ does not stop the test, so an empty log must not be indexed; the failure is
    // already recorded by then.
    return draws.empty() ? Platform::Matrix::Identity() : draws[0].draw.world;
  }

  CEffectDrawMesh drawMesh;
};

std::vector<Platform::Matrix> Track(size_t length) {
  std::vector<Platform::Matrix> track;
  // Matrix i moves by i along x, so the x translation of a draw tells which track entry placed it.
  for (size_t i = 0; i < length; ++i) track.push_back(Orka::Math::MatrixTranslation(i, 0, 0));
  return track;
}

TEST_F(DrawMeshTest, ParametricPlacementRotatesThenTranslatesAndIgnoresTheTrack) {
  AddMesh("cube", OneTriangle(), Track(40));
  Place(1, {1, 2, 3}, {0.5f, 0.25f, 0.1f});
  drawMesh.Render(2.5);
  const Platform::Matrix world = DrawnWorld();
  const Platform::Matrix rotation = Orka::Math::MatrixRotationYawPitchRoll(0.5f, 0.25f, 0.1f);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(world.m[r][c], rotation.m[r][c], 1e-6);
  // The last row holds the position unrotated, which shows that the rotation comes first;
  // translating first would have turned (1, 2, 3) as well. The track would have given (35, 0, 0)
  // here.
  EXPECT_EQ(world.m[3][0], 1.0f);
  EXPECT_EQ(world.m[3][1], 2.0f);
  EXPECT_EQ(world.m[3][2], 3.0f);
  EXPECT_EQ(world.m[3][3], 1.0f);
  EXPECT_EQ(engine.World(), world);
}

TEST_F(DrawMeshTest, OtherwiseTheTrackPlacesTheMesh) {
  AddMesh("cube", OneTriangle(), Track(40));
  // Of the values tried in this file, 1 alone selects the parameters. Place still sets a position
  // and a yaw, so using them by mistake would show.
  for (int parametric : {0, 2, -1}) {
    device.ClearLog();
    Place(parametric, {1, 2, 3}, {0.5f, 0, 0});
    drawMesh.Render(2.5);  // frame 75 of a 40-matrix track: 35
    EXPECT_EQ(DrawnWorld(), Orka::Math::MatrixTranslation(35, 0, 0)) << parametric;
  }
}

TEST_F(DrawMeshTest, WithoutATrackTheWorldOfEarlierEffectsStays) {
  AddMesh("cube");
  CEffectCamera camera;
  camera.Render(2.0);  // two seconds of spin
  drawMesh.Render(0.0);
  EXPECT_EQ(DrawnWorld(), Orka::Math::MatrixRotationY(2.0f));

  // A parametric mesh on a later layer replaces the camera's spin.
  device.ClearLog();
  // Zero position and angles make an identity placement, so a placement multiplied onto the old
  // world would still show the 2 radian spin.
  Place(1, {0, 0, 0}, {0, 0, 0});
  drawMesh.Render(0.0);
  EXPECT_EQ(DrawnWorld(), Platform::Matrix::Identity());
}

TEST_F(DrawMeshTest, AnUnknownMeshDrawsNothingAndChangesNoState) {
  AddMesh("other");
  Place(1, {1, 2, 3}, {0.5f, 0, 0});
  // This world differs from the (1, 2, 3) placement, so a world written before the mesh lookup
  // fails would be noticed.
  engine.SetWorldTranslation(4, 5, 6);
  device.ClearLog();
  drawMesh.Render(0.0);
  EXPECT_EQ(drawMesh.GetMesh(), nullptr);
  EXPECT_TRUE(device.Calls().empty());
  EXPECT_EQ(engine.World(), Orka::Math::MatrixTranslation(4, 5, 6));
}

TEST_F(DrawMeshTest, RemembersTheMeshItFound) {
  CMosaMesh* cube = AddMesh("cube");
  drawMesh.Render(0.0);
  EXPECT_EQ(drawMesh.GetMesh(), cube);
  const auto draws = device.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].primitive, Platform::PrimitiveType::kTriangleList);
  EXPECT_EQ(draws[0].primitiveCount, 1u);
}

}  // namespace
}  // namespace Mosa::Testing
