// The wall-and-crate scene: its glTF file and its checker picture.
#include "tests/support/wall_and_crate.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/image/image_file.h"

namespace Mosa::Testing {

// Builds a small glTF 2.0 scene as one JSON string, and the checker picture its wall uses. Gltf()
// passes the arrays of a wall, a box and two animation tracks to a GltfBuffer, which packs them
// into one block of bytes and returns accessor numbers for the JSON to refer to. The geometry is
// embedded as base64, but the picture is only named by a relative path, so WriteChecker has to put
// it there separately. MosaImportProgram just joins the binary directory and the importer's file
// name.
std::string MosaImportProgram() { return std::string(MOSA_BINARY_DIR) + "/mosa-import"; }

namespace WallAndCrate {
namespace {

std::string Base64(const std::string& bytes) {
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t chunk = 0;
    // Missing bytes count as zero, so the chunk always has 24 bits. The uint8_t cast keeps a byte
    // above 127 from being sign-extended over the earlier ones. The single byte "M" (77) comes out
    // as "TQ==".
    for (size_t k = 0; k < 3; ++k) chunk = chunk << 8 | (k < n ? uint8_t(bytes[i + k]) : 0);
    // n bytes make n + 1 digits; '=' pads the group to four.
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(chunk >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// glTF's binary data: one buffer (embedded as base64), one view and one
// accessor per array.
class GltfBuffer {
 public:
  // An accessor of floats in groups of `type` ("SCALAR", "VEC2", ...).
  int Floats(const std::vector<float>& values, const std::string& type, int components) {
    // Start values lie outside the scene's range, so the first element replaces both. The length
    // of values must be a multiple of components.
    std::vector<float> low(components, 1e30f), high(components, -1e30f);
    for (size_t i = 0; i < values.size(); ++i) {
      // The remainder picks the component: in a VEC3 array, value 4 is the y of the second
      // element.
      low[i % components] = std::min(low[i % components], values[i]);
      high[i % components] = std::max(high[i % components], values[i]);
    }
    const int view = View(values.data(), values.size() * sizeof(float));
    std::ostringstream a;
    // The count is in elements, not floats: the wall's 12 position floats make 4.
    a << "{\"bufferView\":" << view
      << ",\"componentType\":5126,\"count\":" << values.size() / components << ",\"type\":\""
      << type << "\",\"min\":" << List(low) << ",\"max\":" << List(high) << "}";
    accessors_.push_back(a.str());
    // Accessors are numbered in order of creation, with Floats and Indices sharing one sequence.
    return static_cast<int>(accessors_.size()) - 1;
  }
  int Indices(const std::vector<uint16_t>& values) {
    const int view = View(values.data(), values.size() * sizeof(uint16_t));
    accessors_.push_back("{\"bufferView\":" + std::to_string(view) +
                         ",\"componentType\":5123,\"count\":" + std::to_string(values.size()) +
                         ",\"type\":\"SCALAR\"}");
    return static_cast<int>(accessors_.size()) - 1;
  }
  // The "accessors", "bufferViews" and "buffers" members.
  std::string Json() const {
    // byteLength is the size of the raw bytes, before base64 makes them longer.
    return "\"accessors\":[" + Join(accessors_) + "],\"bufferViews\":[" + Join(views_) +
           "],\"buffers\":[{\"byteLength\":" + std::to_string(bytes_.size()) +
           ",\"uri\":\"data:application/octet-stream;base64," + Base64(bytes_) + "\"}]";
  }

 private:
  // Appends one array and returns its view number. Padding to a multiple of 4 comes first, so
  // floats stay aligned after an index array: after 6 bytes of indices the next view starts at 8.
  // The padding belongs to no view.
  int View(const void* data, size_t size) {
    while (bytes_.size() % 4) bytes_ += '\0';
    // The offset must be taken after the padding and before the append.
    views_.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(bytes_.size()) +
                     ",\"byteLength\":" + std::to_string(size) + "}");
    bytes_.append(static_cast<const char*>(data), size);
    return static_cast<int>(views_.size()) - 1;
  }
  static std::string List(const std::vector<float>& values) {
    std::ostringstream s;
    s << "[";
    for (size_t i = 0; i < values.size(); ++i) s << (i ? "," : "") << values[i];
    s << "]";
    return s.str();
  }
  static std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
    return out;
  }

  // Only ever appended to, so offsets already written into views_ stay valid.
  std::string bytes_;
  std::vector<std::string> views_, accessors_;
};

struct MeshData {
  // Flat arrays: three floats per vertex for positions and normals, two for uvs. The box leaves
  // uvs empty, and its primitive names no TEXCOORD_0.
  std::vector<float> positions, normals, uvs;
  std::vector<uint16_t> indices;
};

// A wall facing +z (towards the camera): x from -3 to -1, y from -1 to 1,
// at z = 0, wound counter-clockwise as seen from the camera.
MeshData Wall() {
  // Corners run lower left, lower right, upper right, upper left; the two triangles share the
  // diagonal from corner 0 to corner 2.
  return MeshData{{-3, -1, 0, -1, -1, 0, -1, 1, 0, -3, 1, 0},
                  {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
                  // glTF puts v = 0 at the top of the picture.
                  {0, 1, 1, 1, 1, 0, 0, 0},
                  {0, 1, 2, 0, 2, 3}};
}

// A box of half size h around its node's origin: four corners and two
// triangles a side, each side wound counter-clockwise seen from outside.
MeshData Box(float h) {
  MeshData box;
  struct Side {
    float n[3], u[3], v[3];  // u x v = n
  };
  // The order of u and v matters: swapping them in a row would reverse u x v and turn that side's
  // winding inwards.
  const Side sides[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (const Side& s : sides) {
    // Number of the side's first vertex: 0, 4, up to 20. Sides do not share corners, because each
    // needs its own normal.
    const auto first = static_cast<uint16_t>(box.positions.size() / 3);
    // Walks round the side's corners in the u, v plane, counter-clockwise when seen from the tip
    // of n.
    for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
      for (int k = 0; k < 3; ++k) {
        // For the +x side with h = 0.7, the first corner (a = b = -1) is (0.7, -0.7, -0.7).
        box.positions.push_back(h * (s.n[k] + a * s.u[k] + b * s.v[k]));
        box.normals.push_back(s.n[k]);
      }
    }
    // The same two-triangle split as the wall's; the second side adds 4, 5, 6, 4, 6, 7.
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) box.indices.push_back(first + i);
  }
  return box;
}

// The box's turn at 0 s: 90 degrees about +y.
constexpr float kSqrtHalf = 0.70710678f;

}  // namespace

std::string Gltf(float cameraX) {
  GltfBuffer buffer;
  const MeshData wall = Wall(), box = Box(0.7f);
  const int wallPositions = buffer.Floats(wall.positions, "VEC3", 3);
  const int wallNormals = buffer.Floats(wall.normals, "VEC3", 3);
  const int wallUvs = buffer.Floats(wall.uvs, "VEC2", 2);
  const int wallIndices = buffer.Indices(wall.indices);
  const int boxPositions = buffer.Floats(box.positions, "VEC3", 3);
  const int boxNormals = buffer.Floats(box.normals, "VEC3", 3);
  const int boxIndices = buffer.Indices(box.indices);
  // Key times in seconds, one for each position in cameraPath: the camera moves 2 units along +x
  // by 0.5 s and is back at 1 s.
  const int cameraTimes = buffer.Floats({0, 0.5f, 1}, "SCALAR", 1);
  const int cameraPath =
      buffer.Floats({cameraX, 1, 10, cameraX + 2, 1, 10, cameraX, 1, 10}, "VEC3", 3);
  const int boxTimes = buffer.Floats({0, 1}, "SCALAR", 1);
  // Quaternions in x, y, z, w order: 90 degrees about +y at 0 s, then 180 degrees at 1 s. The
  // first key equals the Crate node's own rotation, so the resting pose and the start of the
  // animation agree.
  const int boxTurn = buffer.Floats({0, kSqrtHalf, 0, kSqrtHalf, 0, 1, 0, 0}, "VEC4", 4);
  auto n = [](int i) { return std::to_string(i); };
  // The camera node's resting place, the same as the first key of its path; cameraX 1.5 gives
  // [1.5,1,10].
  std::ostringstream cameraStart;
  cameraStart << "[" << cameraX << ",1,10]";
  // Nodes, meshes and materials are referred to by position: node 1 is the crate and node 2 the
  // camera, which the animation channels target. Reordering a list means changing those numbers
  // too.
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1,2]}],"
         "\"nodes\":[{\"name\":\"Wall\",\"mesh\":0},"
         "{\"name\":\"Crate\",\"mesh\":1,\"translation\":[2,0,-3],"
         "\"rotation\":[0,0.70710678,0,0.70710678]},"
         "{\"name\":\"Cam\",\"camera\":0,\"translation\":" +
         cameraStart.str() +
         "}],"
         "\"cameras\":[{\"type\":\"perspective\",\"perspective\":{\"yfov\":0.8,"
         "\"aspectRatio\":1.5,\"znear\":0.5,\"zfar\":50}}],"
         "\"meshes\":[{\"name\":\"WallMesh\",\"primitives\":[{\"attributes\":{\"POSITION\":" +
         n(wallPositions) + ",\"NORMAL\":" + n(wallNormals) + ",\"TEXCOORD_0\":" + n(wallUvs) +
         "},\"indices\":" + n(wallIndices) +
         ",\"material\":0}]},"
         "{\"name\":\"CrateMesh\",\"primitives\":[{\"attributes\":{\"POSITION\":" +
         n(boxPositions) + ",\"NORMAL\":" + n(boxNormals) + "},\"indices\":" + n(boxIndices) +
         ",\"material\":1}]}],"
         "\"materials\":[{\"name\":\"Checker\",\"pbrMetallicRoughness\":{\"baseColorTexture\":"
         "{\"index\":0}}},{\"name\":\"Plain\"}],"
         "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"textures/checker.png\"}],"
         "\"animations\":[{\"channels\":["
         "{\"sampler\":0,\"target\":{\"node\":2,\"path\":\"translation\"}},"
         "{\"sampler\":1,\"target\":{\"node\":1,\"path\":\"rotation\"}}],"
         "\"samplers\":[{\"input\":" +
         n(cameraTimes) + ",\"output\":" + n(cameraPath) + "},{\"input\":" + n(boxTimes) +
         ",\"output\":" + n(boxTurn) + "}]}]," + buffer.Json() + "}";
}

bool WriteChecker(const std::string& path) {
  // Squares of 16 texels, four each way. The top left one is red (0 + 0 is even) and its right
  // neighbour, from x = 16, is yellow.
  std::vector<uint32_t> texels(64 * 64);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) texels[y * 64 + x] = ((x / 16 + y / 16) % 2) ? kYellow : kRed;
  return Orka::Platform::WritePngFile(path, 64, 64, texels);
}

}  // namespace WallAndCrate
}  // namespace Mosa::Testing
