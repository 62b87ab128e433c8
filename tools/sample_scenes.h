// The sample demo's scene files, made in code: the models (a chamfered box,
// a plain box, a quartz crystal, a sting, a faceted column, a subdivided
// plane) as triangle lists with outward normals, their animation tracks,
// and the camera tracks, all at 30 matrices per second. The scenes are
// written with the scene classes' own writer, so the files are exactly
// what the scene reader expects.
#pragma once

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "engine/matrix.h"
#include "objects/object_io.h"
#include "objects/scene_impl.h"

namespace Mosa::Sample {

using Orka::Objects::CFace;
using Orka::Objects::CModel;
using Orka::Objects::CScene;
using Orka::Objects::CVertice;
using Orka::Objects::kFramesPerSecond;
using Orka::Objects::Matrix;

struct Point {
  float x = 0, y = 0, z = 0;
};

inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point operator*(Point a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point Cross(Point a, Point b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Point Normalized(Point a) {
  const float length = std::sqrt(Dot(a, a));
  return length > 0 ? a * (1.0f / length) : Point{0, 1, 0};
}

struct TexCoord {
  float u = 0, v = 0;
};

// Collects triangles into the vertex array the scene file stores (drawn as
// a plain triangle list) and the matching face list.
class MeshBuilder {
 public:
  // A flat-shaded triangle of a convex solid around centre: its normal is
  // turned to point away from the centre, whatever the corner order.
  void FlatTriangle(Point a, Point b, Point c, TexCoord ta, TexCoord tb, TexCoord tc,
                    Point centre = {}) {
    Point normal = Normalized(Cross(b - a, c - a));
    const Point middle = (a + b + c) * (1.0f / 3.0f);
    if (Dot(normal, middle - centre) < 0) normal = normal * -1.0f;
    Triangle(a, b, c, normal, normal, normal, ta, tb, tc);
  }

  // A quad a b c d (corners in cyclic order) as two flat triangles.
  void FlatQuad(Point a, Point b, Point c, Point d, TexCoord ta, TexCoord tb, TexCoord tc,
                TexCoord td, Point centre = {}) {
    FlatTriangle(a, b, c, ta, tb, tc, centre);
    FlatTriangle(a, c, d, ta, tc, td, centre);
  }

  // A triangle with a normal of its own at every corner.
  void Triangle(Point a, Point b, Point c, Point na, Point nb, Point nc, TexCoord ta,
                TexCoord tb, TexCoord tc) {
    const auto index = static_cast<uint16_t>(vertices_.size());
    vertices_.push_back(Vertex(a, na, ta));
    vertices_.push_back(Vertex(b, nb, tb));
    vertices_.push_back(Vertex(c, nc, tc));
    faces_.push_back(CFace{{index, static_cast<uint16_t>(index + 1), static_cast<uint16_t>(index + 2)}});
  }

  const std::vector<CVertice>& Vertices() const { return vertices_; }
  const std::vector<CFace>& Faces() const { return faces_; }

 private:
  static CVertice Vertex(Point p, Point n, TexCoord t) {
    return CVertice{p.x, p.y, p.z, n.x, n.y, n.z, t.u, t.v, {0, 0}};
  }

  std::vector<CVertice> vertices_;
  std::vector<CFace> faces_;
};

// A box of half extents (hx, hy, hz) whose twelve edges are cut by a
// chamfer of width c: six faces, twelve edge strips, eight corner
// triangles. c = 0 gives a plain box.
inline MeshBuilder ChamferBox(float hx, float hy, float hz, float c) {
  MeshBuilder mesh;
  const float half[3] = {hx, hy, hz};
  // Texture coordinates: the two coordinates across a face mapped to 0..1.
  auto uv = [&](const float p[3], int i, int j) {
    return TexCoord{0.5f + 0.5f * p[i] / half[i], 0.5f - 0.5f * p[j] / half[j]};
  };
  auto point = [](const float p[3]) { return Point{p[0], p[1], p[2]}; };

  for (int axis = 0; axis < 3; ++axis) {
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    for (float s : {-1.0f, 1.0f}) {
      // The face: the axis at its full extent, the others inside the chamfer.
      float corner[4][3];
      const float signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
      for (int k = 0; k < 4; ++k) {
        corner[k][axis] = s * half[axis];
        corner[k][i] = signs[k][0] * (half[i] - c);
        corner[k][j] = signs[k][1] * (half[j] - c);
      }
      mesh.FlatQuad(point(corner[0]), point(corner[1]), point(corner[2]), point(corner[3]),
                    uv(corner[0], i, j), uv(corner[1], i, j), uv(corner[2], i, j),
                    uv(corner[3], i, j));
    }
  }
  if (c <= 0) return mesh;

  // Edge strips between the faces of axes a and b, along the third axis k.
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      const int k = 3 - a - b;
      for (float sa : {-1.0f, 1.0f}) {
        for (float sb : {-1.0f, 1.0f}) {
          float q[4][3];
          const float along[4] = {1, 1, -1, -1};
          for (int n = 0; n < 4; ++n) {
            const bool onA = n == 0 || n == 3;
            q[n][a] = sa * (onA ? half[a] : half[a] - c);
            q[n][b] = sb * (onA ? half[b] - c : half[b]);
            q[n][k] = along[n] * (half[k] - c);
          }
          mesh.FlatQuad(point(q[0]), point(q[1]), point(q[2]), point(q[3]), uv(q[0], a, k),
                        uv(q[1], a, k), uv(q[2], a, k), uv(q[3], a, k));
        }
      }
    }
  }
  // Corner triangles.
  for (float sx : {-1.0f, 1.0f}) {
    for (float sy : {-1.0f, 1.0f}) {
      for (float sz : {-1.0f, 1.0f}) {
        const Point a{sx * hx, sy * (hy - c), sz * (hz - c)};
        const Point b{sx * (hx - c), sy * hy, sz * (hz - c)};
        const Point d{sx * (hx - c), sy * (hy - c), sz * hz};
        mesh.FlatTriangle(a, b, d, {0, 0}, {1, 0}, {0.5f, 1});
      }
    }
  }
  return mesh;
}

// A quartz crystal standing on the Y axis: a hexagonal prism of the given
// radius between -height/2 and height/2 with a pyramid tip at both ends.
inline MeshBuilder Crystal(float radius, float height, float tip) {
  MeshBuilder mesh;
  constexpr int kSides = 6;
  const float h = height * 0.5f;
  const Point top{0, h + tip, 0}, bottom{0, -h - tip, 0};
  for (int s = 0; s < kSides; ++s) {
    const float a0 = 2.0f * std::numbers::pi_v<float> * s / kSides;
    const float a1 = 2.0f * std::numbers::pi_v<float> * (s + 1) / kSides;
    const Point p0{radius * std::cos(a0), 0, radius * std::sin(a0)};
    const Point p1{radius * std::cos(a1), 0, radius * std::sin(a1)};
    const float u0 = static_cast<float>(s) / kSides, u1 = static_cast<float>(s + 1) / kSides;
    const Point up{0, h, 0};
    mesh.FlatQuad(p0 + up, p1 + up, p1 - up, p0 - up, {u0, 0.2f}, {u1, 0.2f}, {u1, 0.8f},
                  {u0, 0.8f});
    mesh.FlatTriangle(p0 + up, p1 + up, top, {u0, 0.2f}, {u1, 0.2f}, {0.5f * (u0 + u1), 0});
    mesh.FlatTriangle(p0 - up, p1 - up, bottom, {u0, 0.8f}, {u1, 0.8f},
                      {0.5f * (u0 + u1), 1});
  }
  return mesh;
}

// A sting: a slender hexagonal cone pointing along +Y from a short back
// cone, about length long.
inline MeshBuilder Sting(float radius, float length) {
  MeshBuilder mesh;
  constexpr int kSides = 6;
  const Point tip{0, length * 0.75f, 0}, back{0, -length * 0.25f, 0};
  const Point centre{0, 0, 0};
  for (int s = 0; s < kSides; ++s) {
    const float a0 = 2.0f * std::numbers::pi_v<float> * s / kSides;
    const float a1 = 2.0f * std::numbers::pi_v<float> * (s + 1) / kSides;
    const Point p0{radius * std::cos(a0), 0, radius * std::sin(a0)};
    const Point p1{radius * std::cos(a1), 0, radius * std::sin(a1)};
    const float u0 = static_cast<float>(s) / kSides, u1 = static_cast<float>(s + 1) / kSides;
    mesh.FlatTriangle(p0, p1, tip, {u0, 0.5f}, {u1, 0.5f}, {0.5f * (u0 + u1), 0}, centre);
    mesh.FlatTriangle(p0, p1, back, {u0, 0.5f}, {u1, 0.5f}, {0.5f * (u0 + u1), 1}, centre);
  }
  return mesh;
}

// A faceted column along the Z axis (the axis the twist turns about) from
// -length/2 to length/2, in rings so that deformations bend it smoothly;
// the side normals point straight out, the caps are flat.
inline MeshBuilder Column(float radius, float length, int sides, int rings) {
  MeshBuilder mesh;
  const float h = length * 0.5f;
  auto at = [&](int s, int r) {
    const float a = 2.0f * std::numbers::pi_v<float> * s / sides;
    return Point{radius * std::cos(a), radius * std::sin(a), -h + length * r / rings};
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < sides; ++s) {
      const Point a = at(s, r), b = at(s + 1, r), c = at(s + 1, r + 1), d = at(s, r + 1);
      // One normal per facet, straight out from the axis.
      const Point n = Normalized(Point{a.x + b.x, a.y + b.y, 0});
      const float u0 = static_cast<float>(s) / sides, u1 = static_cast<float>(s + 1) / sides;
      const float v0 = static_cast<float>(r) / rings, v1 = static_cast<float>(r + 1) / rings;
      mesh.Triangle(a, b, c, n, n, n, {u0, v0}, {u1, v0}, {u1, v1});
      mesh.Triangle(a, c, d, n, n, n, {u0, v0}, {u1, v1}, {u0, v1});
    }
  }
  for (float end : {-h, h}) {
    const Point middle{0, 0, end};
    for (int s = 0; s < sides; ++s) {
      Point a = at(s, 0), b = at(s + 1, 0);
      a.z = b.z = end;
      mesh.FlatTriangle(a, b, middle, {0, 0}, {1, 0}, {0.5f, 1}, Point{0, 0, 0});
    }
  }
  return mesh;
}

// A square plane in the XZ plane, facing +Y, of cells x cells.
inline MeshBuilder Plane(float size, int cells) {
  MeshBuilder mesh;
  const Point up{0, 1, 0};
  auto at = [&](int i, int j) {
    return Point{size * (static_cast<float>(i) / cells - 0.5f), 0,
                 size * (static_cast<float>(j) / cells - 0.5f)};
  };
  auto uv = [&](int i, int j) {
    return TexCoord{4.0f * i / cells, 4.0f * j / cells};
  };
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      mesh.Triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1), up, up, up, uv(i, j), uv(i, j + 1),
                    uv(i + 1, j + 1));
      mesh.Triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j), up, up, up, uv(i, j),
                    uv(i + 1, j + 1), uv(i + 1, j));
    }
  }
  return mesh;
}

// A track of seconds x 30 matrices, frame i taking matrixAt(i / 30.0).
template <class MatrixAt>
std::vector<Matrix> Track(double seconds, MatrixAt&& matrixAt) {
  const int frames = static_cast<int>(std::lround(seconds * kFramesPerSecond));
  std::vector<Matrix> track;
  track.reserve(frames);
  for (int i = 0; i < frames; ++i) track.push_back(matrixAt(static_cast<double>(i) / kFramesPerSecond));
  return track;
}

inline CModel Model(const std::string& name, const MeshBuilder& mesh, std::vector<Matrix> track,
                    const std::string& texture = "") {
  CModel model;
  model.animation.Value() = std::move(track);
  model.mesh.Value().vertices.Value() = mesh.Vertices();
  model.mesh.Value().faces.Value() = mesh.Faces();
  model.name.Value() = name;
  model.texture.Value() = texture;
  return model;
}

// A camera that circles the origin: eye at the given radius and height,
// turning by turns over seconds, looking at target; perspective of
// vertical field of view fov for a 4:3 picture.
struct OrbitCamera {
  double seconds = 8.0;
  float startRadius = 10.0f, endRadius = 10.0f;
  float height = 3.0f;
  float turns = 0.5f;
  float startAngle = 0.0f;
  Point target{};
  float fov = 0.8f;
};

inline void AddCamera(CScene& scene, const OrbitCamera& camera) {
  scene.cameraProjection.Value() = Track(camera.seconds, [&](double) {
    return Orka::Math::MatrixPerspectiveFovLH(camera.fov, 4.0f / 3.0f, 0.5f, 200.0f);
  });
  scene.cameraView.Value() = Track(camera.seconds, [&](double t) {
    const float f = static_cast<float>(t / camera.seconds);
    // Smooth in and out, so the loop point does not jerk.
    const float eased = f * f * (3.0f - 2.0f * f);
    const float angle =
        camera.startAngle + 2.0f * std::numbers::pi_v<float> * camera.turns * eased;
    const float radius = camera.startRadius + (camera.endRadius - camera.startRadius) * eased;
    return Orka::Math::MatrixLookAtLH(radius * std::sin(angle), camera.height,
                                      -radius * std::cos(angle), camera.target.x,
                                      camera.target.y, camera.target.z, 0, 1, 0);
  });
}

// Writes scene to path with the scene writer; false when the file cannot
// be written whole.
inline bool WriteSceneFile(const std::string& path, CScene& scene) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  if (!Orka::WriteAttributedObject(out, scene)) return false;
  out.close();
  return !out.fail();
}

// The names the demo picks models by.
constexpr const char* kQuartzScene = "quartz.ksc";
constexpr const char* kBoxScene = "box.ksc";
constexpr const char* kQuartzModel = "quartz";
constexpr const char* kStingModel = "sting";
constexpr const char* kColumnModel = "Cylinder01";  // the mesh source's default object
constexpr const char* kChamferBoxModel = "ChamferBox01";
constexpr const char* kBoxModel = "box01";
constexpr const char* kPlaneModel = "Plane01";

// Length of the scenes' tracks, seconds.
constexpr double kSceneSeconds = 7.68;

// "quartz.ksc": the crystal turning and bobbing, the sting, the twisting
// column, and the camera the 3D-shape effect plays: one slow half orbit
// that closes in on the crystal.
inline CScene MakeQuartzScene() {
  CScene scene;
  auto& models = scene.models.Value();
  models.push_back(Model(kQuartzModel, Crystal(0.9f, 2.6f, 0.9f), Track(kSceneSeconds, [](double t) {
                           const float angle = static_cast<float>(t * 0.8);
                           const float bob = 0.25f * static_cast<float>(std::sin(t * 1.7));
                           return Orka::Math::MatrixMultiply(
                               Orka::Math::MatrixRotationYawPitchRoll(angle, 0.0f, 0.18f),
                               Orka::Math::MatrixTranslation(0.0f, bob, 0.0f));
                         }),
                         "rings.png"));
  models.push_back(Model(kStingModel, Sting(0.07f, 0.7f), {}));
  models.push_back(Model(kColumnModel, Column(0.45f, 6.0f, 8, 32), Track(kSceneSeconds, [](double t) {
                           return Orka::Math::MatrixMultiply(
                               Orka::Math::MatrixRotationYawPitchRoll(
                                   static_cast<float>(t * 0.5), 1.5707964f, 0.0f),
                               Orka::Math::MatrixTranslation(3.5f, 0.0f, 2.0f));
                         }),
                         "stripes.png"));
  OrbitCamera camera;
  camera.seconds = kSceneSeconds;
  camera.startRadius = 11.0f;
  camera.endRadius = 6.5f;
  camera.height = 2.2f;
  camera.turns = 0.35f;
  camera.startAngle = -0.6f;
  camera.target = {0.0f, 0.3f, 0.0f};
  camera.fov = 0.85f;
  AddCamera(scene, camera);
  return scene;
}

// "box.ksc": the chamfered bar of the frozen-bars field, the maze block,
// the rippling floor plane, and a high camera over them.
inline CScene MakeBoxScene() {
  CScene scene;
  auto& models = scene.models.Value();
  models.push_back(Model(kChamferBoxModel, ChamferBox(0.42f, 1.6f, 0.42f, 0.1f), Track(kSceneSeconds, [](double t) {
                           return Orka::Math::MatrixRotationYawPitchRoll(
                               static_cast<float>(t * 0.9), static_cast<float>(t * 0.6), 0.0f);
                         }),
                         "checker.png"));
  models.push_back(Model(kBoxModel, ChamferBox(0.5f, 0.5f, 0.5f, 0.06f), {}, "checker.png"));
  models.push_back(Model(kPlaneModel, Plane(26.0f, 48), {}, "grid.png"));
  OrbitCamera camera;
  camera.seconds = kSceneSeconds;
  camera.startRadius = 18.0f;
  camera.endRadius = 14.0f;
  camera.height = 14.0f;
  camera.turns = 0.25f;
  AddCamera(scene, camera);
  return scene;
}

}  // namespace Mosa::Sample
