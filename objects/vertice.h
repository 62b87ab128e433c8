// The plain records of the scene file, stored as raw little-endian bytes:
// CVertice (40 bytes), CFace (6 bytes) and the 4x4 matrix (64 bytes, 16
// floats row after row, for row vectors), with the type names the scene
// log gives them.
#pragma once

#include <cstdint>
#include <string>

#include "objects/type_name.h"
#include "platform/device.h"

namespace Orka::Objects {

struct CVertice {
  float x, y, z;     // position
  float nx, ny, nz;  // normal
  float u, v;        // texture coordinates
  // Two further words the exporter writes; kept as raw bits and copied
  // with the record, never interpreted.
  uint32_t extra[2];

  bool operator==(const CVertice&) const = default;
};

// A triangle: three indices into the mesh's vertex array.
struct CFace {
  uint16_t indices[3];

  bool operator==(const CFace&) const = default;
};

using Matrix = Orka::Platform::Matrix;

static_assert(sizeof(CVertice) == 40);
static_assert(sizeof(CFace) == 6);
static_assert(sizeof(Matrix) == 64);

}  // namespace Orka::Objects

namespace Orka {

template <>
struct TypeNameOf<Objects::CVertice> {
  static std::string Make() { return "struct Orka::Objects::CVertice"; }
};
template <>
struct TypeNameOf<Objects::CFace> {
  static std::string Make() { return "struct Orka::Objects::CFace"; }
};
template <>
struct TypeNameOf<Platform::Matrix> {
  static std::string Make() { return "struct D3DXMATRIX"; }
};

}  // namespace Orka
