// Matrix helpers over glm. glm stores matrices column by column and works
// with column vectors; a row-major matrix for row vectors copied element by
// element into a glm matrix is therefore exactly the column-vector form of
// the same transform (its transpose), so products are taken in reverse
// order and glm's left-handed, zero-to-one depth builders apply directly.
#include "engine/matrix.h"

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace Orka::Math {
namespace {

glm::mat4 ToGlm(const Matrix& m) {
  glm::mat4 g;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) g[r][c] = m.m[r][c];
  return g;
}

Matrix FromGlm(const glm::mat4& g) {
  Matrix m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = g[r][c];
  return m;
}

}  // namespace

Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
  return FromGlm(ToGlm(b) * ToGlm(a));
}

bool MatrixInverse(const Matrix& m, Matrix* out) {
  const glm::mat4 g = ToGlm(m);
  const float det = glm::determinant(g);
  if (det == 0.0f || !std::isfinite(det)) return false;
  *out = FromGlm(glm::inverse(g));
  return true;
}

Matrix MatrixTranspose(const Matrix& m) { return FromGlm(glm::transpose(ToGlm(m))); }

Matrix MatrixTranslation(float x, float y, float z) {
  Matrix m = Matrix::Identity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

Matrix MatrixRotationY(float angle) {
  return FromGlm(glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 1.0f, 0.0f)));
}

Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
  // Column-vector Ry * Rx * Rz applies roll first, then pitch, then yaw.
  const glm::mat4 identity(1.0f);
  return FromGlm(glm::rotate(identity, yaw, glm::vec3(0.0f, 1.0f, 0.0f)) *
                 glm::rotate(identity, pitch, glm::vec3(1.0f, 0.0f, 0.0f)) *
                 glm::rotate(identity, roll, glm::vec3(0.0f, 0.0f, 1.0f)));
}

Matrix MatrixLookAtLH(float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ,
                      float upX, float upY, float upZ) {
  return FromGlm(glm::lookAtLH(glm::vec3(eyeX, eyeY, eyeZ), glm::vec3(atX, atY, atZ),
                               glm::vec3(upX, upY, upZ)));
}

Matrix MatrixLookAtLH(const TVector3<float>& eye, const TVector3<float>& at,
                      const TVector3<float>& up) {
  return MatrixLookAtLH(eye.x, eye.y, eye.z, at.x, at.y, at.z, up.x, up.y, up.z);
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  return FromGlm(glm::perspectiveLH_ZO(fovY, aspect, zn, zf));
}

Matrix MatrixOrthoLH(float width, float height, float zn, float zf) {
  return FromGlm(glm::orthoLH_ZO(-width / 2, width / 2, -height / 2, height / 2, zn, zf));
}

Vector4 Transform(const Vector4& v, const Matrix& m) {
  const glm::vec4 r = ToGlm(m) * glm::vec4(v.x, v.y, v.z, v.w);
  return Vector4{r.x, r.y, r.z, r.w};
}

}  // namespace Orka::Math
