// What a model file says before the model library reads it. The library
// trusts a file's own counts and nesting: it allocates a glTF buffer of
// the length the file declares, recurses through the node hierarchy and
// through nested JSON, and converts ten million triangles into a scene no
// demo can load. These checks read the file first and refuse such a one
// with a reason, in time and memory linear in the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Mosa::Import {

// Deepest node hierarchy converted: far beyond a skeleton's, well within
// the stack the library's recursion needs.
inline constexpr size_t kMaxNodeDepth = 1000;
// Deepest nesting of lists and objects in a glTF's JSON.
inline constexpr size_t kMaxJsonNesting = 256;

// Bytes of a scene file per triangle: three vertices of 40 bytes (each
// triangle has its own) and a face of three 16-bit indices.
inline constexpr uint64_t kSceneBytesPerTriangle = 3 * 40 + 6;

struct RawCheck {
  std::string refusal;  // empty: the library may read the file
  // Triangles the scene would hold (a mesh counted once for every node
  // that shows it), when the file's format tells before loading.
  std::optional<uint64_t> triangles;
};

// A glTF 2.0 file, text (.gltf) or binary (.glb): the JSON's nesting, the
// node hierarchy (depth, cycles, nodes with two parents), every buffer's
// declared length against what holds it (the binary chunk, the data URI,
// the file it names in folder, and kModelFile's limit), buffer views and
// accessors within their buffers, and the triangle count. An empty
// folder leaves files the glTF names unchecked.
RawCheck CheckGltf(std::string_view bytes, const std::string& folder);

// An OBJ file: its triangles, counted from its faces.
RawCheck CheckObjFaces(std::string_view bytes);

// The model file at path, by its kind: glTF and OBJ files are checked as
// above; other formats pass unchecked. The file is read through the
// regular-file checks; one they refuse is refused here with their reason.
RawCheck CheckModelFile(const std::string& path);

// The refusal of a scene of that many triangles, or nothing when they fit
// in a scene file.
std::optional<std::string> SceneTooLarge(uint64_t triangles, uint64_t otherBytes);

}  // namespace Mosa::Import
