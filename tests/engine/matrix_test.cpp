// Matrix helpers: each builder moves points where the row-vector,
// left-handed formulas put them (values worked out by hand).
#include "engine/matrix.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Orka::Math::Matrix;
using Orka::Math::Vector4;
namespace M = Orka::Math;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

void ExpectNear(const Vector4& actual, const Vector4& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
  EXPECT_NEAR(actual.w, expected.w, 1e-5f) << what;
}

void ExpectNear(const Matrix& actual, const Matrix& expected) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << "element " << r << "," << c;
}

struct PointCase {
  std::string name;
  Matrix matrix;
  Vector4 point;
  Vector4 expected;
};

TEST(Matrix, BuildersMovePointsWhereTheFormulasPutThem) {
  const std::vector<PointCase> cases = {
      {"translation", M::MatrixTranslation(1, 2, 3), {1, 1, 1, 1}, {2, 3, 4, 1}},
      {"translation leaves directions", M::MatrixTranslation(1, 2, 3), {1, 0, 0, 0}, {1, 0, 0, 0}},
      // Row-vector rotation about Y: x turns towards -z, z towards +x.
      {"rotation y of x", M::MatrixRotationY(kHalfPi), {1, 0, 0, 1}, {0, 0, -1, 1}},
      {"rotation y of z", M::MatrixRotationY(kHalfPi), {0, 0, 1, 1}, {1, 0, 0, 1}},
      {"yaw alone", M::MatrixRotationYawPitchRoll(kHalfPi, 0, 0), {1, 0, 0, 1}, {0, 0, -1, 1}},
      {"pitch alone", M::MatrixRotationYawPitchRoll(0, kHalfPi, 0), {0, 0, 1, 1}, {0, -1, 0, 1}},
      {"roll alone", M::MatrixRotationYawPitchRoll(0, 0, kHalfPi), {1, 0, 0, 1}, {0, 1, 0, 1}},
      // Pitch first takes y to z, then yaw takes z to x; the other order
      // would leave y at z.
      {"pitch then yaw", M::MatrixRotationYawPitchRoll(kHalfPi, kHalfPi, 0), {0, 1, 0, 1},
       {1, 0, 0, 1}},
      // Roll first takes x to y, pitch then takes y to z.
      {"roll then pitch", M::MatrixRotationYawPitchRoll(0, kHalfPi, kHalfPi), {1, 0, 0, 1},
       {0, 0, 1, 1}},
      // Camera at z = -5 looking at the origin: the origin is 5 ahead.
      {"look-at ahead", M::MatrixLookAtLH(0, 0, -5, 0, 0, 0, 0, 1, 0), {1, 2, 0, 1},
       {1, 2, 5, 1}},
      // Camera at x = 5 looking back at the origin: +z of the world is on its
      // right (left-handed).
      {"look-at side", M::MatrixLookAtLH(5, 0, 0, 0, 0, 0, 0, 1, 0), {0, 0, 1, 1},
       {1, 0, 5, 1}},
      // 90 degrees vertical, 4:3: x scales by 0.75; the near plane maps to
      // depth 0 with w = z.
      {"perspective near", M::MatrixPerspectiveFovLH(kHalfPi, 4.0f / 3.0f, 1, 100), {1, 1, 1, 1},
       {0.75f, 1, 0, 1}},
      {"perspective far", M::MatrixPerspectiveFovLH(kHalfPi, 4.0f / 3.0f, 1, 100),
       {0, 0, 100, 1}, {0, 0, 100, 100}},
      // An 8 x 6 box: its corner on the near plane maps to (1, 1, 0), the
      // far plane to depth 1, with no division by depth.
      {"ortho near corner", M::MatrixOrthoLH(8, 6, 2, 12), {4, 3, 2, 1}, {1, 1, 0, 1}},
      {"ortho far", M::MatrixOrthoLH(8, 6, 2, 12), {-2, 0, 12, 1}, {-0.5f, 0, 1, 1}},
  };
  for (const PointCase& c : cases) ExpectNear(M::Transform(c.point, c.matrix), c.expected, c.name);
}

TEST(Matrix, PerspectiveHasTheLeftHandedLayout) {
  // cot(fov/2) = 2 for fov = 2 atan(1/2); aspect 2 halves the x scale.
  const float fov = 2.0f * std::atan(0.5f);
  const Matrix p = M::MatrixPerspectiveFovLH(fov, 2.0f, 1.0f, 11.0f);
  const Matrix expected{{{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1.1f, 1}, {0, 0, -1.1f, 0}}};
  ExpectNear(p, expected);
}

TEST(Matrix, MultiplyAppliesTheLeftOperandFirst) {
  const Matrix rotateThenMove =
      M::MatrixMultiply(M::MatrixRotationY(kHalfPi), M::MatrixTranslation(10, 0, 0));
  ExpectNear(M::Transform({1, 0, 0, 1}, rotateThenMove), {10, 0, -1, 1}, "rotate, then move");
  const Matrix moveThenRotate =
      M::MatrixMultiply(M::MatrixTranslation(10, 0, 0), M::MatrixRotationY(kHalfPi));
  ExpectNear(M::Transform({1, 0, 0, 1}, moveThenRotate), {0, 0, -11, 1}, "move, then rotate");
}

TEST(Matrix, InverseUndoesAndTransposeSwaps) {
  const Matrix m = M::MatrixMultiply(M::MatrixRotationYawPitchRoll(0.3f, -0.7f, 1.1f),
                                     M::MatrixTranslation(4, -2, 9));
  Matrix inverse;
  ASSERT_TRUE(M::MatrixInverse(m, &inverse));
  ExpectNear(M::MatrixMultiply(m, inverse), Matrix::Identity());

  const Matrix t = M::MatrixTranspose(M::MatrixTranslation(1, 2, 3));
  EXPECT_EQ(t.m[0][3], 1.0f);
  EXPECT_EQ(t.m[1][3], 2.0f);
  EXPECT_EQ(t.m[2][3], 3.0f);
  EXPECT_EQ(t.m[3][0], 0.0f);
}

TEST(Matrix, SingularMatrixHasNoInverse) {
  Matrix flat = Matrix::Identity();
  flat.m[1][1] = 0.0f;
  Matrix out = M::MatrixTranslation(7, 7, 7);
  EXPECT_FALSE(M::MatrixInverse(flat, &out));
  EXPECT_EQ(out, M::MatrixTranslation(7, 7, 7));
}

}  // namespace
