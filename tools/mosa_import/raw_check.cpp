// Checks of glTF and OBJ files before the model library reads them.
#include "tools/mosa_import/raw_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "objects/scene_impl.h"
#include "platform/regular_file.h"
#include "tools/mosa_import/model_files.h"

namespace Mosa::Import {
namespace {

using Json = nlohmann::json;

// The library's own DOM builder, stopped where lists and objects nest
// deeper than kMaxJsonNesting.
class NestingLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;
  explicit NestingLimitedBuilder(Json& root) : Base(root, false) {}

  bool start_object(std::size_t size) { return Deeper() && Base::start_object(size); }
  bool start_array(std::size_t size) { return Deeper() && Base::start_array(size); }
  bool end_object() { return --depth_, Base::end_object(); }
  bool end_array() { return --depth_, Base::end_array(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    error = "its JSON does not read (at byte " + std::to_string(position) + "): " + e.what();
    return false;
  }

  std::string error;

 private:
  bool Deeper() {
    if (++depth_ <= kMaxJsonNesting) return true;
    error = "its JSON nests lists and objects more than " + std::to_string(kMaxJsonNesting) +
            " deep";
    return false;
  }
  size_t depth_ = 0;
};

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
  Json root;
  NestingLimitedBuilder builder(root);
  if (!Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                       true, true)) {
    *error = builder.error.empty() ? "its JSON does not read" : builder.error;
    return std::nullopt;
  }
  return root;
}

uint32_t Le32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = (value << 8) | static_cast<uint8_t>(bytes[at + k]);
  return value;
}

// A whole number of at least zero, or nothing.
std::optional<uint64_t> Count(const Json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto field = object.find(name);
  if (field == object.end()) return std::nullopt;
  if (field->is_number_unsigned()) return field->get<uint64_t>();
  if (field->is_number_integer() && field->get<int64_t>() >= 0) return field->get<int64_t>();
  if (field->is_number_float()) {
    const double value = field->get<double>();
    if (value >= 0 && value < 1.8e19 && value == static_cast<double>(static_cast<uint64_t>(value)))
      return static_cast<uint64_t>(value);
  }
  return std::nullopt;
}

const Json& List(const Json& root, const char* name) {
  static const Json empty = Json::array();
  if (!root.is_object()) return empty;
  const auto field = root.find(name);
  return field != root.end() && field->is_array() ? *field : empty;
}

std::string Bytes(uint64_t count) { return std::to_string(count) + " bytes"; }

// The bytes a data URI's base64 text decodes to, at most.
uint64_t DataUriBytes(const std::string& uri) {
  const size_t comma = uri.find(',');
  if (comma == std::string::npos) return 0;
  const std::string_view head(uri.data(), comma);
  const uint64_t text = uri.size() - comma - 1;
  if (head.size() >= 7 && head.substr(head.size() - 7) == ";base64") return text / 4 * 3 + 3;
  return text;
}

// Each buffer's length: declared no longer than what holds it.
bool CheckBuffers(const Json& root, std::optional<uint64_t> binaryChunk, const std::string& folder,
                  std::vector<uint64_t>* lengths, std::string* refusal) {
  const Json& buffers = List(root, "buffers");
  for (size_t b = 0; b < buffers.size(); ++b) {
    const Json& buffer = buffers[b];
    const std::string named = "buffer " + std::to_string(b);
    const std::optional<uint64_t> length = Count(buffer, "byteLength");
    if (!length) return *refusal = named + " has no byteLength", false;
    if (*length > kModelFile.maxBytes) {
      return *refusal = named + " declares " + Bytes(*length) + ", more than the " +
                        Bytes(kModelFile.maxBytes) + " a model file may hold",
             false;
    }
    const auto uri = buffer.find("uri");
    if (uri == buffer.end() || !uri->is_string()) {
      const uint64_t holds = b == 0 && binaryChunk ? *binaryChunk : 0;
      if (*length > holds) {
        return *refusal = named + " declares " + Bytes(*length) + " but its binary chunk holds " +
                          Bytes(holds),
               false;
      }
    } else {
      const std::string name = uri->get<std::string>();
      if (name.rfind("data:", 0) == 0) {
        if (*length > DataUriBytes(name)) {
          return *refusal = named + " declares " + Bytes(*length) + " but its data URI holds " +
                            Bytes(DataUriBytes(name)),
                 false;
        }
      } else if (!folder.empty()) {
        const std::string path = (std::filesystem::path(folder) / name).string();
        struct stat st {};
        // A missing file is the library's to report; the kind of file is
        // checked again when it is opened.
        if (::stat(path.c_str(), &st) == 0) {
          if (!S_ISREG(st.st_mode)) {
            return *refusal = named + " names " + path + ", which is not a regular file", false;
          }
          if (st.st_size >= 0 && static_cast<uint64_t>(st.st_size) > kModelFile.maxBytes) {
            return *refusal = named + " names " + path + " of " + Bytes(st.st_size) +
                              ", more than the " + Bytes(kModelFile.maxBytes) +
                              " a model file may hold",
                   false;
          }
          if (*length > static_cast<uint64_t>(st.st_size)) {
            return *refusal = named + " declares " + Bytes(*length) + " but " + path +
                              " holds " + Bytes(st.st_size),
                   false;
          }
        }
      }
    }
    lengths->push_back(*length);
  }
  return true;
}

// Buffer views within their buffers; accessors within their views.
bool CheckViewsAndAccessors(const Json& root, const std::vector<uint64_t>& buffers,
                            std::string* refusal) {
  const Json& views = List(root, "bufferViews");
  std::vector<uint64_t> viewLengths;
  for (size_t v = 0; v < views.size(); ++v) {
    const std::string named = "buffer view " + std::to_string(v);
    const auto buffer = Count(views[v], "buffer");
    const auto length = Count(views[v], "byteLength");
    const uint64_t offset = Count(views[v], "byteOffset").value_or(0);
    if (!buffer || *buffer >= buffers.size()) return *refusal = named + " names no buffer", false;
    if (!length || offset > buffers[*buffer] || *length > buffers[*buffer] - offset) {
      return *refusal = named + " reaches past the end of buffer " + std::to_string(*buffer), false;
    }
    viewLengths.push_back(*length);
  }
  const Json& accessors = List(root, "accessors");
  for (size_t a = 0; a < accessors.size(); ++a) {
    const Json& accessor = accessors[a];
    const std::string named = "accessor " + std::to_string(a);
    const uint64_t count = Count(accessor, "count").value_or(0);
    uint64_t component = 4;
    switch (Count(accessor, "componentType").value_or(5126)) {
      case 5120: case 5121: component = 1; break;
      case 5122: case 5123: component = 2; break;
      default: component = 4; break;
    }
    uint64_t components = 1;
    if (accessor.is_object() && accessor.contains("type") && accessor["type"].is_string()) {
      const std::string type = accessor["type"].get<std::string>();
      if (type == "VEC2") components = 2;
      else if (type == "VEC3") components = 3;
      else if (type == "VEC4" || type == "MAT2") components = 4;
      else if (type == "MAT3") components = 9;
      else if (type == "MAT4") components = 16;
    }
    const uint64_t element = component * components;
    if (count > kModelFile.maxBytes / element) {
      return *refusal = named + " holds " + std::to_string(count) + " elements, more than a " +
                        "model file may hold",
             false;
    }
    const auto view = Count(accessor, "bufferView");
    if (!view) continue;  // zeros (or sparse values), bounded above
    if (*view >= viewLengths.size()) return *refusal = named + " names no buffer view", false;
    const uint64_t stride = std::max(element, Count(views[*view], "byteStride").value_or(0));
    const uint64_t offset = Count(accessor, "byteOffset").value_or(0);
    const uint64_t reach = count == 0 ? 0 : offset + stride * (count - 1) + element;
    if (reach > viewLengths[*view]) {
      return *refusal = named + " reaches past the end of buffer view " + std::to_string(*view),
             false;
    }
  }
  return true;
}

// The node hierarchy: a tree (no cycle, no node with two parents) of at
// most kMaxNodeDepth levels; and the triangles of the meshes it shows.
bool CheckNodes(const Json& root, std::optional<uint64_t>* triangles, std::string* refusal) {
  const Json& nodes = List(root, "nodes");
  const size_t count = nodes.size();
  std::vector<int64_t> parent(count, -1);
  for (size_t n = 0; n < count; ++n) {
    for (const Json& child : List(nodes[n], "children")) {
      if (!child.is_number_integer() || child.get<int64_t>() < 0 ||
          static_cast<uint64_t>(child.get<int64_t>()) >= count) {
        return *refusal = "node " + std::to_string(n) + " has a child that is no node", false;
      }
      const size_t c = static_cast<size_t>(child.get<int64_t>());
      if (parent[c] >= 0 || c == n) {
        return *refusal = "node " + std::to_string(c) + " is a child of more than one node", false;
      }
      parent[c] = static_cast<int64_t>(n);
    }
  }
  // Depths from the roots down, without recursion; a node never reached
  // sits on a cycle.
  std::vector<size_t> depth(count, 0);
  std::vector<size_t> open;
  for (size_t n = 0; n < count; ++n) {
    if (parent[n] < 0) depth[n] = 1, open.push_back(n);
  }
  size_t reached = 0, deepest = 0;
  while (!open.empty()) {
    const size_t n = open.back();
    open.pop_back();
    ++reached;
    deepest = std::max(deepest, depth[n]);
    if (depth[n] > kMaxNodeDepth) {
      return *refusal = "its node hierarchy is more than " + std::to_string(kMaxNodeDepth) +
                        " levels deep; at most " + std::to_string(kMaxNodeDepth) + " convert",
             false;
    }
    for (const Json& child : List(nodes[n], "children")) {
      const size_t c = static_cast<size_t>(child.get<int64_t>());
      depth[c] = depth[n] + 1;
      open.push_back(c);
    }
  }
  if (reached != count) return *refusal = "its nodes form a cycle", false;

  // Triangles: every node's mesh, each primitive's indices (or vertices).
  const Json& meshes = List(root, "meshes");
  const Json& accessors = List(root, "accessors");
  auto accessorCount = [&](const Json& index) -> uint64_t {
    if (!index.is_number_integer() || index.get<int64_t>() < 0 ||
        static_cast<uint64_t>(index.get<int64_t>()) >= accessors.size())
      return 0;
    return Count(accessors[static_cast<size_t>(index.get<int64_t>())], "count").value_or(0);
  };
  auto isAccessor = [&](const Json& index) {
    return index.is_number_integer() && index.get<int64_t>() >= 0 &&
           static_cast<uint64_t>(index.get<int64_t>()) < accessors.size();
  };
  std::vector<uint64_t> meshTriangles(meshes.size(), 0);
  for (size_t m = 0; m < meshes.size(); ++m) {
    const Json& primitives = List(meshes[m], "primitives");
    for (size_t p = 0; p < primitives.size(); ++p) {
      const Json& primitive = primitives[p];
      // Assimp 5.2 counts the faces of a primitive from its vertices
      // without looking whether it has any: a primitive without positions
      // or a strip of fewer corners than one face makes it allocate for
      // billions of faces.
      const std::string named = "mesh " + std::to_string(m) + ", primitive " + std::to_string(p);
      const auto attributes = primitive.find("attributes");
      if (attributes == primitive.end() || !attributes->is_object() ||
          !attributes->contains("POSITION") || !isAccessor((*attributes)["POSITION"])) {
        return *refusal = named + " has no positions", false;
      }
      for (const auto& [name, index] : attributes->items()) {
        if (!isAccessor(index)) return *refusal = named + ": " + name + " names no accessor", false;
      }
      const bool indexed = primitive.contains("indices");
      if (indexed && !isAccessor(primitive["indices"])) {
        return *refusal = named + ": its indices name no accessor", false;
      }
      const uint64_t corners =
          accessorCount(indexed ? primitive["indices"] : (*attributes)["POSITION"]);
      const uint64_t mode = Count(primitive, "mode").value_or(4);
      const uint64_t fewest = mode == 0 ? 0 : mode <= 3 ? 2 : 3;
      if (mode > 6) return *refusal = named + " has no known mode", false;
      if (corners < fewest) {
        return *refusal = named + " has " + std::to_string(corners) + " corners, fewer than one " +
                          (mode <= 3 ? "line" : "triangle") + " needs",
               false;
      }
      switch (mode) {
        case 4: meshTriangles[m] += corners / 3; break;
        case 5: case 6: meshTriangles[m] += corners > 2 ? corners - 2 : 0; break;
        default: break;
      }
    }
  }
  uint64_t total = 0;
  for (size_t n = 0; n < count; ++n) {
    const auto mesh = Count(nodes[n], "mesh");
    if (mesh && *mesh < meshTriangles.size()) total += meshTriangles[*mesh];
  }
  *triangles = total;
  return true;
}

// Animations: every channel names a sampler and a node, every sampler
// two accessors. Assimp 5.2 follows a channel without a node into a null
// pointer.
bool CheckAnimations(const Json& root, std::string* refusal) {
  const size_t nodes = List(root, "nodes").size();
  const size_t accessors = List(root, "accessors").size();
  const Json& animations = List(root, "animations");
  for (size_t a = 0; a < animations.size(); ++a) {
    const std::string named = "animation " + std::to_string(a);
    const Json& samplers = List(animations[a], "samplers");
    for (size_t s = 0; s < samplers.size(); ++s) {
      const auto input = Count(samplers[s], "input");
      const auto output = Count(samplers[s], "output");
      if (!input || !output || *input >= accessors || *output >= accessors) {
        return *refusal = named + ": sampler " + std::to_string(s) + " names no accessor", false;
      }
    }
    const Json& channels = List(animations[a], "channels");
    for (size_t c = 0; c < channels.size(); ++c) {
      const Json& channel = channels[c];
      const auto sampler = Count(channel, "sampler");
      if (!sampler || *sampler >= samplers.size()) {
        return *refusal = named + ": channel " + std::to_string(c) + " names no sampler", false;
      }
      const auto target = channel.find("target");
      const auto node = target != channel.end() ? Count(*target, "node") : std::nullopt;
      if (!node || *node >= nodes) {
        return *refusal = named + ": channel " + std::to_string(c) + " moves no node", false;
      }
    }
  }
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

RawCheck CheckGltf(std::string_view bytes, const std::string& folder) {
  RawCheck check;
  std::string_view text = bytes;
  std::optional<uint64_t> binaryChunk;
  if (bytes.size() >= 4 && bytes.substr(0, 4) == "glTF") {
    // The binary form: a header, a JSON chunk and an optional binary one,
    // each no longer than what is left of the file.
    if (bytes.size() < 20) return {"its binary header is cut short", {}};
    const uint64_t jsonLength = Le32(bytes, 12);
    if (Le32(bytes, 16) != 0x4E4F534A || jsonLength > bytes.size() - 20) {
      return {"its JSON chunk reaches past the end of the file", {}};
    }
    text = bytes.substr(20, jsonLength);
    const size_t next = 20 + ((jsonLength + 3) & ~uint64_t{3});
    if (next + 8 <= bytes.size()) {
      const uint64_t binLength = Le32(bytes, next);
      if (binLength > bytes.size() - next - 8) {
        return {"its binary chunk reaches past the end of the file", {}};
      }
      binaryChunk = binLength;
    }
  }
  std::optional<Json> root = ParseJson(text, &check.refusal);
  if (!root) return check;
  if (!root->is_object()) return {"its JSON is no object", {}};
  std::vector<uint64_t> buffers;
  if (!CheckBuffers(*root, binaryChunk, folder, &buffers, &check.refusal) ||
      !CheckViewsAndAccessors(*root, buffers, &check.refusal) ||
      !CheckNodes(*root, &check.triangles, &check.refusal) ||
      !CheckAnimations(*root, &check.refusal)) {
    return check;
  }
  return check;
}

RawCheck CheckObjFaces(std::string_view bytes) {
  // "f a b c d" is a polygon of four corners: two triangles.
  uint64_t triangles = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line.size() < first + 2 || line[first] != 'f' ||
        (line[first + 1] != ' ' && line[first + 1] != '\t'))
      continue;
    uint64_t corners = 0;
    bool inWord = false;
    for (size_t k = first + 1; k < line.size(); ++k) {
      const bool space = line[k] == ' ' || line[k] == '\t' || line[k] == '\r';
      if (!space && !inWord) ++corners;
      inWord = !space;
    }
    if (corners >= 3) triangles += corners - 2;
  }
  return {"", triangles};
}

RawCheck CheckModelFile(const std::string& path) {
  std::string refused;
  bool missing = false;
  Orka::Platform::RegularFile file = OpenModelFile(path, &refused, &missing);
  if (!file.IsOpen()) return {refused, {}};
  // The kind by the name, or by the content as Assimp finds it: the
  // binary glTF's magic, a JSON object.
  const std::string extension = Lower(std::filesystem::path(path).extension().string());
  char head[64] = {};
  const ssize_t got = ::pread(file.Descriptor(), head, sizeof head, 0);
  const std::string_view start(head, got > 0 ? static_cast<size_t>(got) : 0);
  const size_t first = start.find_first_not_of(" \t\r\n");
  const bool gltf = extension == ".gltf" || extension == ".glb" || start.rfind("glTF", 0) == 0 ||
                    (first != std::string_view::npos && start[first] == '{');
  if (!gltf && extension != ".obj") return {};
  std::optional<std::string> bytes = file.ReadAll();
  if (!bytes) return {"it cannot be read", {}};
  if (!gltf) return CheckObjFaces(*bytes);
  return CheckGltf(*bytes, std::filesystem::path(path).parent_path().string());
}

std::optional<std::string> SceneTooLarge(uint64_t triangles, uint64_t otherBytes) {
  const uint64_t limit = Orka::Objects::kSceneFile.maxBytes;
  const uint64_t bytes = triangles * kSceneBytesPerTriangle + otherBytes;
  if (triangles <= limit / kSceneBytesPerTriangle && bytes <= limit) return std::nullopt;
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  return "its scene would hold " + std::to_string(triangles) + " triangles, about " +
         std::to_string(bytes / kMiB) + " MiB, more than the " + std::to_string(limit / kMiB) +
         " MiB a scene file may hold (about " +
         std::to_string((limit - std::min(limit, otherBytes)) / kSceneBytesPerTriangle) +
         " triangles): thin the model in the modelling program, or split it";
}

}  // namespace Mosa::Import
