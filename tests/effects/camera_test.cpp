// The look-at camera: the world spin, the view and projection matrices as
// a left-handed look-at and perspective give them, and the eye and view
// direction the shaders light with.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/effect_camera.h"
#include "engine/matrix.h"
#include "scene_effect_fixture.h"

namespace Mosa::Testing {
namespace {

using Orka::Math::TVector3;

void ExpectNear(const Platform::Matrix& actual, const Platform::Matrix& expected) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << "element " << r + 1 << "," << c + 1;
}

class CameraTest : public SceneEffectTest {
 protected:
  void SetVector(const char* name, TVector3<float> value) {
    Params<TVector3<float>>(camera).SetValue(name, value);
  }
  void SetFloat(const char* name, float value) {
    Params<float>(camera).SetValue(name, value);
  }

  CEffectCamera camera;
};

TEST_F(CameraTest, DefaultCameraMatchesTheLeftHandedFormulas) {
  camera.Render(0.0);
  // Eye (0, 1, -12) looking at (0, 2, 0), up Y: zaxis = normalise(0, 1, 12).
  const float len = std::sqrt(145.0f);
  const float zy = 1.0f / len, zz = 12.0f / len;
  // xaxis = normalise(up x zaxis) = (1, 0, 0); yaxis = zaxis x xaxis.
  const float yy = zz, yz = -zy;
  const float eyeY = 1.0f, eyeZ = -12.0f;
  const Platform::Matrix view{{{1, 0, 0, 0},
                               {0, yy, zy, 0},
                               {0, yz, zz, 0},
                               {0, -(yy * eyeY + yz * eyeZ), -(zy * eyeY + zz * eyeZ), 1}}};
  ExpectNear(engine.View(), view);

  // Perspective: yScale = cot(fov / 2), xScale = yScale / aspect, z from
  // near 1 to far 100 onto 0..1.
  const float yScale = 1.0f / std::tan(0.7853982f / 2), xScale = yScale / (4.0f / 3.0f);
  const float q = 100.0f / (100.0f - 1.0f);
  const Platform::Matrix projection{
      {{xScale, 0, 0, 0}, {0, yScale, 0, 0}, {0, 0, q, 1}, {0, 0, -q * 1.0f, 0}}};
  ExpectNear(engine.Projection(), projection);
  ExpectNear(engine.World(), Platform::Matrix::Identity());
}

TEST_F(CameraTest, EyeAndUnnormalisedDirectionComeFromPositionAndLookAt) {
  SetVector("Position", {3, 4, -5});
  SetVector("LookAt", {1, 8, 2});
  camera.Render(0.0);
  EXPECT_EQ(engine.Eye(), (Platform::Vector4{3, 4, -5, 0}));
  EXPECT_EQ(engine.Direction(), (Platform::Vector4{-2, 4, 7, 0}));
  // The eye maps to the view's origin and the target onto its +z axis.
  const auto eye = Orka::Math::Transform({3, 4, -5, 1}, engine.View());
  EXPECT_NEAR(eye.x, 0, 1e-5);
  EXPECT_NEAR(eye.y, 0, 1e-5);
  EXPECT_NEAR(eye.z, 0, 1e-5);
  const auto target = Orka::Math::Transform({1, 8, 2, 1}, engine.View());
  EXPECT_NEAR(target.x, 0, 1e-5);
  EXPECT_NEAR(target.y, 0, 1e-5);
  EXPECT_NEAR(target.z, std::sqrt(4.0f + 16 + 49), 1e-4);
}

TEST_F(CameraTest, ProjectionFollowsItsParameters) {
  SetFloat("fov", 1.0f);
  SetFloat("Aspect", 2.0f);
  SetFloat("Znear", 0.5f);
  SetFloat("Zfar", 50.0f);
  camera.Render(0.0);
  ExpectNear(engine.Projection(), Orka::Math::MatrixPerspectiveFovLH(1.0f, 2.0f, 0.5f, 50.0f));
  // A point on the near plane lands at depth 0, one on the far plane at 1.
  for (const auto& [z, depth] : {std::pair{0.5f, 0.0f}, std::pair{50.0f, 1.0f}}) {
    const auto p = Orka::Math::Transform({0, 0, z, 1}, engine.Projection());
    EXPECT_NEAR(p.z / p.w, depth, 1e-5) << "z " << z;
  }
}

TEST_F(CameraTest, TheWorldTurnsOneRadianPerSecondAboutY) {
  camera.Render(2.0);
  ExpectNear(engine.World(), Orka::Math::MatrixRotationY(2.0f));
  EXPECT_NEAR(engine.World().m[0][0], std::cos(2.0f), 1e-6);
}

TEST_F(CameraTest, DeclaresItsParametersInDocumentOrder) {
  const auto& vectors = Params<TVector3<float>>(camera).variables;
  ASSERT_EQ(vectors.size(), 3u);
  EXPECT_EQ(vectors[0].GetName(), "Position");
  EXPECT_EQ(vectors[1].GetName(), "LookAt");
  EXPECT_EQ(vectors[2].GetName(), "UpVector");
  const auto& floats = Params<float>(camera).variables;
  ASSERT_EQ(floats.size(), 4u);
  const char* names[] = {"Znear", "Zfar", "Aspect", "fov"};
  const float defaults[] = {1.0f, 100.0f, 1.3333334f, 0.7853982f};
  for (size_t i = 0; i < floats.size(); ++i) {
    EXPECT_EQ(floats[i].GetName(), names[i]);
    EXPECT_EQ(floats[i].GetStoredValue(), defaults[i]);
  }
  EXPECT_EQ(Params<bool>(camera).GetValue("IsLookAtCamera"), true);
}

}  // namespace
}  // namespace Mosa::Testing
