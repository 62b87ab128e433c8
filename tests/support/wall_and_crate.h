// A small scene for the tests of the model converter and of what becomes
// of its output: a glTF file written as glTF JSON (its buffer embedded),
// with a wall textured with textures/checker.png, a box turning beside it
// and a camera moving over one second; and the checker picture.
#pragma once

#include <cstdint>
#include <string>

namespace Mosa::Testing {

// The built converter of this build.
std::string MosaImportProgram();

namespace WallAndCrate {

// The camera: yfov 0.8, aspect 1.5, near 0.5, far 50, at (cameraX, 1, 10)
// looking down -z; over 1 s it moves to x = cameraX + 2 at 0.5 s and back.
constexpr float kYFov = 0.8f, kNear = 0.5f, kFar = 50.0f;

// The glTF file: node "Wall" (a quad facing the camera, x from -3 to -1,
// y from -1 to 1, at z = 0, material "Checker" with the base-colour
// picture textures/checker.png), node "Crate" (a box of half size 0.7 and
// no texture at (2, 0, -3), turned 90 degrees about +y at 0 s, 180 at 1 s)
// and node "Cam" with the camera above.
std::string Gltf(float cameraX = 0.0f);

// The checker picture: 64 x 64 texels in red and yellow squares of 16.
constexpr uint32_t kRed = 0xFFE02020, kYellow = 0xFFF0D040;
bool WriteChecker(const std::string& path);

}  // namespace WallAndCrate
}  // namespace Mosa::Testing
