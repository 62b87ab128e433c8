// Matrix helpers in the conventions the content is authored in: row vectors
// (v' = v * M, so A * B applies A first), left-handed coordinates, depth
// from 0 at the near plane to 1 at the far plane. Effects build their world,
// view and projection transforms with these; the engine combines them for
// the shaders.
#pragma once

#include "patterns/vector3.h"
#include "platform/device.h"

namespace Orka::Math {

using Orka::Platform::Matrix;
using Orka::Platform::Vector4;

// a * b: the transform that applies a, then b.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);

// False (and *out untouched) when m is singular.
bool MatrixInverse(const Matrix& m, Matrix* out);

Matrix MatrixTranspose(const Matrix& m);

Matrix MatrixTranslation(float x, float y, float z);

// Rotation about the Y axis by angle radians (x turns towards -z).
Matrix MatrixRotationY(float angle);

// Roll about Z, then pitch about X, then yaw about Y.
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);

// View transform of a camera at (eyeX, eyeY, eyeZ) looking at (atX, atY,
// atZ) with the given up direction: the camera looks along +z, x to its
// right, y up.
Matrix MatrixLookAtLH(float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ,
                      float upX, float upY, float upZ);
Matrix MatrixLookAtLH(const TVector3<float>& eye, const TVector3<float>& at,
                      const TVector3<float>& up);

// Perspective projection with vertical field of view fovY (radians), aspect
// width / height, near and far planes zn and zf (z maps to 0 and 1).
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf);

// Orthographic projection of a view volume width x height wide and high,
// centred on the view axis, with near and far planes zn and zf (z maps to
// 0 and 1).
Matrix MatrixOrthoLH(float width, float height, float zn, float zf);

// The row vector v times m, without dividing by w.
Vector4 Transform(const Vector4& v, const Matrix& m);

}  // namespace Orka::Math
