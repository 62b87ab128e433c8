// The JSON form of a demo document's records.
//
// [SECTION] Values: strings, floats, doubles, bytes
// [SECTION] Records to JSON
// [SECTION] Parsing with the line of every value
// [SECTION] JSON to records
#include "tools/mosa_doc/document_json.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Mosa::DocumentText {

namespace {

using Json = nlohmann::ordered_json;
using Orka::Patterns::ParameterBlock;
using Orka::Patterns::VariableRecord;
using Vector3 = Orka::Math::TVector3<float>;

//-----------------------------------------------------------------------------
// [SECTION] Values: strings, floats, doubles, bytes
//-----------------------------------------------------------------------------
// Strings that are valid UTF-8 are JSON strings (a zero byte shows as
// \u0000); any other bytes are {"bytes": "hex digits"}. Finite floats are
// numbers; infinities are "inf" and "-inf", the usual quiet NaN "nan" and
// any other NaN its bits, "0x7fc00001". Bytes that are 0 or 1 in a
// well-made document (bool values, has-source) are false and true, any
// other byte its number.

std::string Hex(const std::string& bytes) {
  // Two lower-case digits per byte, high half first: byte 0xAF gives "af". The loop takes bytes as
  // unsigned char so that a byte from 0x80 up gives an index from 0 to 15 and not a negative one.
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

// The inverse of Hex, which also takes upper-case digits. An empty string gives empty bytes, which
// is not the same as nullopt for text that is no hex.
std::optional<std::string> FromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t at = 0; at < hex.size(); at += 2) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(hex.data() + at, hex.data() + at + 2, value, 16);
    // from_chars stops quietly at the first character that is no digit: "1g" reads as 1 with end
    // one short. Comparing end with the full pair is what refuses it.
    if (ec != std::errc() || end != hex.data() + at + 2) return std::nullopt;
    bytes += static_cast<char>(value);
  }
  return bytes;
}

// The library checks the encoding itself: dump() throws a type_error for a string that is not
// valid UTF-8. Using its own check means a string accepted here can't make the later printing
// throw.
bool IsUtf8(const std::string& text) {
  try {
    (void)Json(text).dump();
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

Json StringJson(const std::string& text) {
  if (IsUtf8(text)) return text;
  // An object with the single field "bytes", which Reader::String recognizes by exactly that
  // shape. Change both together.
  return Json{{"bytes", Hex(text)}};
}

// Zero-padded to the full width of the type, 10 characters for 32 bits and 18 for 64.
// Reader::Special accepts only these lengths, so the padding must stay.
template <class Bits>
std::string BitsText(Bits bits) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*llx", static_cast<int>(sizeof(Bits) * 2),
                static_cast<unsigned long long>(bits));
  return text;
}

template <class Real, class Bits>
Json NonFiniteJson(Real value, Bits quietNan) {
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // A NaN compares unequal to itself, so it is told apart by its bits. Sign and payload count:
  // 0xffc00000 is not the quiet NaN given here and is written as "0xffc00000".
  const Bits bits = std::bit_cast<Bits>(value);
  if (bits == quietNan) return "nan";
  return BitsText(bits);
}

// The shortest decimal that reads back to the same single, as a double
// that JSON prints as that decimal.
Json FloatJson(float value) {
  // JSON has no number for infinities and NaNs, so they leave as strings before any decimal is
  // made. The pattern passed here must be the one Reader::Float passes to Special, or "nan" would
  // come back as other bits.
  if (!std::isfinite(value)) return NonFiniteJson(value, uint32_t{0x7fc00000});
  char text[64];
  // For 0.1f this gives "0.1", which is then read as the double 0.1 and printed as 0.1. Widening
  // the float directly would print 0.10000000149011612.
  const auto result = std::to_chars(text, text + sizeof text, value);
  double shortest = 0.0;
  std::from_chars(text, result.ptr, shortest);
  // Reading back goes decimal to double to float, two roundings, so the result is checked here.
  // Comparing bits rather than values also keeps -0.0 apart from 0.0.
  if (std::bit_cast<uint32_t>(static_cast<float>(shortest)) == std::bit_cast<uint32_t>(value)) {
    return shortest;
  }
  // Widening a float to double is exact, so this fallback reads back to the same float, only with
  // more digits.
  return static_cast<double>(value);
}

Json DoubleJson(double value) {
  if (!std::isfinite(value)) return NonFiniteJson(value, uint64_t{0x7ff8000000000000});
  // No shortening is needed as in FloatJson: the library prints a double with enough digits to
  // read back to the same value.
  return value;
}

Json ByteJson(uint8_t value) {
  // 0 becomes false and 1 becomes true, while 2 stays the number 2, so a byte outside the usual
  // pair survives the round trip. Reader::Byte takes both forms.
  if (value <= 1) return value == 1;
  return value;
}

Json VectorJson(const Vector3& value) {
  return Json::array({FloatJson(value.x), FloatJson(value.y), FloatJson(value.z)});
}

//-----------------------------------------------------------------------------
// [SECTION] Records to JSON
//-----------------------------------------------------------------------------

Json ValueJson(float value) { return FloatJson(value); }
// SetJson picks among these overloads by the type of the set's values. The uint8_t one serves the
// bool sets and gives false and true. A new value type needs an overload here and a matching
// Reader::Value.
Json ValueJson(int32_t value) { return value; }
Json ValueJson(uint8_t value) { return ByteJson(value); }
Json ValueJson(const std::string& value) { return StringJson(value); }
Json ValueJson(const Vector3& value) { return VectorJson(value); }

// One object per variable, with either a value or the reference and source fields. Reader::Set
// enforces the same split, so a field added to one branch has to be accepted there too.
template <class T>
Json SetJson(const std::vector<VariableRecord<T>>& records) {
  Json set = Json::array();
  for (const VariableRecord<T>& record : records) {
    Json variable = {{"name", StringJson(record.name)}};
    if (record.CarriesValue()) {
      // A record that should carry a value but holds none is written with T{}, because the reader
      // refuses such an entry without "value".
      variable["value"] = ValueJson(record.value.value_or(T{}));
    } else {
      // Both names are written as soon as one is set, so a half-filled reference shows its empty
      // half as "" in the text.
      if (!record.objectReference.empty() || !record.variableReference.empty()) {
        variable["object"] = StringJson(record.objectReference);
        variable["variable"] = StringJson(record.variableReference);
      }
      // Zero is left out, and ByteJson keeps other bytes apart: 1 is written as true, 7 as 7.
      if (record.hasSource != 0) variable["source"] = ByteJson(record.hasSource);
    }
    set.push_back(std::move(variable));
  }
  return set;
}

// The five sets by their kind; empty sets are left out.
Json ParametersJson(const ParameterBlock& block) {
  Json parameters = Json::object();
  // Leaving a set out loses nothing, since Reader::Parameters takes a missing kind as an empty
  // set. The kinds appear in the order of the calls below, as ordered_json keeps insertion order.
  auto add = [&](const char* kind, Json set) {
    if (!set.empty()) parameters[kind] = std::move(set);
  };
  add("float", SetJson(block.floats));
  add("int", SetJson(block.ints));
  add("bool", SetJson(block.bools));
  add("string", SetJson(block.strings));
  add("vector", SetJson(block.vectors));
  return parameters;
}

Json StackedObjectsJson(const std::vector<StackedObjectRecord>& objects) {
  Json list = Json::array();
  for (const StackedObjectRecord& object : objects) {
    Json entry = {{"key", StringJson(object.key)}};
    // The name is left out when it is the key, as for every object the
    // editor makes.
    if (object.name != object.key) entry["name"] = StringJson(object.name);
    Json modifiers = Json::array();
    for (const StackModifierRecord& modifier : object.modifiers) {
      modifiers.push_back({{"class", StringJson(modifier.className)},
                           {"parameters", ParametersJson(modifier.parameters)}});
    }
    // Written even when empty, unlike the parameter sets, so each object in the text shows where
    // its modifiers go.
    entry["modifiers"] = std::move(modifiers);
    list.push_back(std::move(entry));
  }
  return list;
}

// Whether a value is printed on one line: scalars, lists of scalars, and
// objects of those (a variable with its value).
bool IsCompact(const Json& value) {
  if (!value.is_structured()) return true;
  for (const Json& child : value) {
    // A list of points shows one point a line.
    if (child.is_object() || (value.is_array() && child.is_array())) return false;
    // Reached for a list inside an object only. The loop looks no deeper than this, and Print
    // relies on it: a compact value has at most one level of lists inside.
    if (child.is_array() && !std::all_of(child.begin(), child.end(),
                                         [](const Json& c) { return !c.is_structured(); })) {
      return false;
    }
  }
  return true;
}

// Indented, but every compact value on one line, so a variable or a point
// is one line of a diff. The library prints every value and key.
void Print(const Json& value, int indent, std::string& out) {
  if (IsCompact(value) || value.empty()) {
    // For a scalar this is the final text. For a list or an object it is replaced below.
    std::string line = value.dump();
    if (value.is_structured()) {
      // The library's compact form has no spaces; one after each comma
      // and colon reads better. Rebuilt from the items, never by editing
      // the printed text.
      line = value.is_object() ? "{" : "[";
      bool first = true;
      // items() gives the index as the key for a list, so keys are printed only when the value is
      // an object.
      for (const auto& item : value.items()) {
        if (!first) line += ", ";
        first = false;
        // The key goes through the library as a string of its own, which adds the quotes and any
        // escapes.
        if (value.is_object()) line += Json(item.key()).dump() + ": ";
        const Json& child = item.value();
        // IsCompact has ruled out child objects and deeper lists, so joining the dumps of the
        // items is enough and no recursion is needed.
        if (child.is_array()) {
          std::string inner = "[";
          for (size_t at = 0; at < child.size(); ++at) {
            inner += (at ? ", " : "") + child[at].dump();
          }
          line += inner + "]";
        } else {
          line += child.dump();
        }
      }
      line += value.is_object() ? "}" : "]";
    }
    out += line;
    return;
  }
  // The opening bracket follows whatever the caller has already put on the line, a key or the
  // indentation. Only the children and the closing bracket are indented here.
  const std::string inner(static_cast<size_t>(indent + 2), ' ');
  out += value.is_object() ? "{\n" : "[\n";
  bool first = true;
  for (const auto& item : value.items()) {
    if (!first) out += ",\n";
    first = false;
    out += inner;
    if (value.is_object()) out += Json(item.key()).dump() + ": ";
    // The child gets the deeper indentation for its own closing bracket. Its first line continues
    // after the key written just above.
    Print(item.value(), indent + 2, out);
  }
  out += "\n" + std::string(static_cast<size_t>(indent), ' ') + (value.is_object() ? "}" : "]");
}

// A list of n objects, one a line block, as Print lays it out; printItem
// prints item i at the indent it is given.
template <class PrintItem>
void PrintObjects(size_t count, int indent, std::string& out, const PrintItem& printItem) {
  const std::string inner(static_cast<size_t>(indent + 2), ' ');
  out += "[\n";
  for (size_t i = 0; i < count; ++i) {
    if (i) out += ",\n";
    out += inner;
    printItem(i, indent + 2);
  }
  out += "\n" + std::string(static_cast<size_t>(indent), ' ') + "]";
}

// An object as Print lays out one that holds objects, but the field named
// key (a non-empty list of objects, an empty one in value) printed by
// printKey instead.
template <class PrintKey>
void PrintObjectWith(const Json& value, const char* key, int indent, std::string& out,
                     const PrintKey& printKey) {
  const std::string inner(static_cast<size_t>(indent + 2), ' ');
  out += "{\n";
  bool first = true;
  for (const auto& item : value.items()) {
    if (!first) out += ",\n";
    first = false;
    out += inner + Json(item.key()).dump() + ": ";
    if (item.key() == key) {
      printKey(indent + 2);
    } else {
      Print(item.value(), indent + 2, out);
    }
  }
  out += "\n" + std::string(static_cast<size_t>(indent), ' ') + "}";
}

Json EffectJson(const EffectRecord& effect) {
  return {{"class", StringJson(effect.className)},
          {"name", StringJson(effect.name)},
          {"start", FloatJson(effect.start)},
          {"end", FloatJson(effect.end)},
          {"layer", effect.layer},
          {"parameters", ParametersJson(effect.parameters)}};
}

// A group and its effects, laid out as Print would lay out the whole, one
// effect made at a time: effects are most of a large document.
void PrintGroup(const GroupRecord& group, int indent, std::string& out) {
  Json entry = Json::object();
  if (group.typeName != "CGroup") entry["type"] = StringJson(group.typeName);
  entry["name"] = StringJson(group.name);
  entry["length"] = DoubleJson(group.length);
  entry["effects"] = Json::array();
  if (group.effects.empty()) {
    Print(entry, indent, out);
    return;
  }
  PrintObjectWith(entry, "effects", indent, out, [&](int listIndent) {
    PrintObjects(group.effects.size(), listIndent, out, [&](size_t e, int itemIndent) {
      Print(EffectJson(group.effects[e]), itemIndent, out);
    });
  });
}

}  // namespace

std::string ToJson(const DocumentRecords& records) {
  Json document = {{"name", StringJson(records.name)}};
  // Printed group by group below.
  document["groups"] = Json::array();
  Json operators = Json::array();
  for (const OperatorRecord& record : records.operators) {
    operators.push_back({{"class", StringJson(record.className)},
                         {"name", StringJson(record.name)},
                         {"parameters", ParametersJson(record.parameters)}});
  }
  document["operators"] = std::move(operators);
  document["meshes"] = StackedObjectsJson(records.meshes);
  document["textures"] = StackedObjectsJson(records.textures);
  Json curves = Json::array();
  for (const CurveRecord& curve : records.curves) {
    Json points = Json::array();
    for (const Vector3& point : curve.points) points.push_back(VectorJson(point));
    curves.push_back({{"key", StringJson(curve.key)},
                      {"points", std::move(points)},
                      {"start", DoubleJson(curve.start)},
                      {"end", DoubleJson(curve.end)},
                      {"scale", FloatJson(curve.scale)}});
  }
  document["curves"] = std::move(curves);
  if (!records.trailing.empty()) document["trailing"] = Hex(records.trailing);
  std::string text;
  if (records.groups.empty()) {
    Print(document, 0, text);
  } else {
    PrintObjectWith(document, "groups", 0, text, [&](int listIndent) {
      PrintObjects(records.groups.size(), listIndent, text, [&](size_t g, int itemIndent) {
        PrintGroup(records.groups[g], itemIndent, text);
      });
    });
  }
  return text + "\n";
}

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Parsing with the line of every value
//-----------------------------------------------------------------------------
// The library's parser reports byte offsets of syntax errors only. Its SAX
// interface is driven here through an iterator that counts the lines as
// the text is read, so every value is built with the line it stands on,
// and the conversion below can name the line of a field it does not take.
// Time and memory stay linear in the text, however it is nested: a value
// keeps no path (paths are made only for a message), repeated fields are
// found through a hash of the open object's keys, and lists and objects
// nest at most kMaxNesting deep.

// The document's own shape nests nine deep: the document, its groups, a
// group, its effects, an effect, its parameters, a set, a variable and its
// vector value. Texts nested far deeper are refused before they cost much.
constexpr size_t kShapeNesting = 9;
constexpr size_t kMaxNesting = kShapeNesting + 256;

// The parsed text: objects keep their fields in the library's std::map,
// whose fields stay where they are as the object grows (its ordered form
// copies them when it grows), so a value's address names it for good.
using Tree = nlohmann::json;

// How far the text has been read, with the line feeds read so far.
struct ReadPosition {
  const char* begin = nullptr;
  const char* farthest = nullptr;
  size_t lineFeeds = 0;  // in [begin, farthest)

  // The line of the last character read: the reader is at most one
  // character past the end of the token it has just made.
  size_t Line() const {
    if (farthest == begin) return 1;
    return 1 + lineFeeds - (farthest[-1] == '\n' ? 1 : 0);
  }
};

// Reads a char range and keeps the farthest position reached.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, ReadPosition* position) : at_(at), position_(position) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    if (at_ == position_->farthest) {
      if (*at_ == '\n') ++position_->lineFeeds;
      ++position_->farthest;
    }
    ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  ReadPosition* position_;
};

// The line of every value of a parsed text, by the value's address in the
// finished tree.
using Lines = std::vector<std::pair<const Tree*, size_t>>;

size_t LineOf(const Lines& lines, const Tree& value) {
  // Looked up only for the one message of a failed conversion.
  for (const auto& [at, line] : lines) {
    if (at == &value) return line;
  }
  return 0;
}

//-----------------------------------------------------------------------------
// [SECTION] JSON to records
//-----------------------------------------------------------------------------

// Where a value stands in the document ("groups[0].effects[1].start"):
// a chain through the calls that read it, made into text only for the
// message of a failure.
class Path {
 public:
  Path() = default;  // the document itself
  Path(const Path& parent, std::string_view key) : parent_(&parent), key_(key), keyed_(true) {}
  Path(const Path& parent, size_t index) : parent_(&parent), index_(index) {}

  std::string Text() const {
    std::vector<const Path*> parts;
    for (const Path* at = this; at->parent_; at = at->parent_) parts.push_back(at);
    std::string text;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
      if ((*part)->keyed_) {
        if (!text.empty()) text += ".";
        text += (*part)->key_;
      } else {
        text += "[" + std::to_string((*part)->index_) + "]";
      }
    }
    return text;
  }

 private:
  const Path* parent_ = nullptr;
  std::string_view key_;
  size_t index_ = 0;
  bool keyed_ = false;
};

// Reads typed fields out of the parsed text; the first failure is kept
// with the line and path of the field.
class Reader {
 public:
  explicit Reader(const Lines& lines) : lines_(lines) {}

  // The failure at value, which stands at path.
  bool Fail(const Tree& value, const Path& path, const std::string& message) {
    if (error.empty()) {
      const size_t line = LineOf(lines_, value);
      const std::string where = path.Text();
      error = (line > 0 ? "line " + std::to_string(line) + ": " : "") +
              (where.empty() ? "the document" : where) + ": " + message;
    }
    return false;
  }

  // An object with only the given fields; required ones must be there.
  // Checked in the object's order, so an unknown field is found first,
  // before an object of many fields is searched.
  bool Fields(const Tree& value, const Path& path,
              std::initializer_list<std::string_view> required,
              std::initializer_list<std::string_view> optional) {
    if (!value.is_object()) return Fail(value, path, "an object is needed");
    auto among = [](std::initializer_list<std::string_view> names, const std::string& name) {
      return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (const auto& [name, field] : value.get_ref<const Tree::object_t&>()) {
      if (!among(required, name) && !among(optional, name)) {
        return Fail(field, Child(path, name), "unknown field");
      }
    }
    for (std::string_view name : required) {
      if (!value.contains(name)) {
        return Fail(value, path, "the field \"" + std::string(name) + "\" is missing");
      }
    }
    return true;
  }

  static Path Child(const Path& path, std::string_view name) { return Path(path, name); }
  static Path Item(const Path& path, size_t index) { return Path(path, index); }

  bool Array(const Tree& value, const Path& path) {
    return value.is_array() || Fail(value, path, "a list is needed");
  }

  bool String(const Tree& value, const Path& path, std::string& out) {
    if (value.is_string()) {
      out = value.get<std::string>();
      return true;
    }
    if (value.is_object() && value.size() == 1 && value.contains("bytes") &&
        value["bytes"].is_string()) {
      if (auto bytes = FromHex(value["bytes"].get<std::string>())) {
        out = std::move(*bytes);
        return true;
      }
      return Fail(value["bytes"], Child(path, "bytes"), "an even number of hex digits is needed");
    }
    return Fail(value, path, "a string (or {\"bytes\": \"hex\"}) is needed");
  }

  template <class Real, class Bits>
  bool Special(const Tree& value, const Path& path, Real& out, Bits quietNan) {
    const std::string text = value.get<std::string>();
    if (text == "inf" || text == "-inf") {
      out = text == "inf" ? std::numeric_limits<Real>::infinity()
                          : -std::numeric_limits<Real>::infinity();
      return true;
    }
    if (text == "nan") {
      out = std::bit_cast<Real>(quietNan);
      return true;
    }
    Bits bits = 0;
    if (text.size() == 2 + sizeof(Bits) * 2 && text.starts_with("0x")) {
      auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), bits, 16);
      if (ec == std::errc() && end == text.data() + text.size()) {
        out = std::bit_cast<Real>(bits);
        return true;
      }
    }
    return Fail(value, path, "a number, \"inf\", \"-inf\", \"nan\" or the bits " +
                          BitsText(Bits{0}) + " is needed, not \"" + text + "\"");
  }

  bool Float(const Tree& value, const Path& path, float& out) {
    if (value.is_string()) return Special(value, path, out, uint32_t{0x7fc00000});
    if (!value.is_number()) return Fail(value, path, "a number is needed");
    const double number = value.get<double>();
    // Up to half a step above the largest single, a number still rounds
    // to it.
    const double limit = std::numeric_limits<float>::max() + std::ldexp(1.0, 103);
    if (!(std::fabs(number) < limit)) {
      return Fail(value, path, "the number is too large for a single-precision float");
    }
    out = static_cast<float>(number);
    return true;
  }

  bool Double(const Tree& value, const Path& path, double& out) {
    if (value.is_string()) return Special(value, path, out, uint64_t{0x7ff8000000000000});
    if (!value.is_number()) return Fail(value, path, "a number is needed");
    out = value.get<double>();
    return true;
  }

  bool Int(const Tree& value, const Path& path, int32_t& out) {
    if (!value.is_number_integer()) return Fail(value, path, "a whole number is needed");
    const auto number = value.get<int64_t>();
    if (value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX) {
      return Fail(value, path, "the number is out of range of a 32-bit integer");
    }
    if (number < INT32_MIN || number > INT32_MAX) {
      return Fail(value, path, "the number is out of range of a 32-bit integer");
    }
    out = static_cast<int32_t>(number);
    return true;
  }

  bool Byte(const Tree& value, const Path& path, uint8_t& out) {
    if (value.is_boolean()) {
      out = value.get<bool>() ? 1 : 0;
      return true;
    }
    if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= 255) {
      out = static_cast<uint8_t>(value.get<int64_t>());
      return true;
    }
    return Fail(value, path, "true, false or a byte from 0 to 255 is needed");
  }

  bool Vector(const Tree& value, const Path& path, Vector3& out) {
    if (!value.is_array() || value.size() != 3) return Fail(value, path, "a list of three numbers is needed");
    return Float(value[0], Item(path, 0), out.x) && Float(value[1], Item(path, 1), out.y) &&
           Float(value[2], Item(path, 2), out.z);
  }

  bool Value(const Tree& value, const Path& path, float& out) { return Float(value, path, out); }
  bool Value(const Tree& value, const Path& path, int32_t& out) { return Int(value, path, out); }
  bool Value(const Tree& value, const Path& path, uint8_t& out) { return Byte(value, path, out); }
  bool Value(const Tree& value, const Path& path, std::string& out) {
    return String(value, path, out);
  }
  bool Value(const Tree& value, const Path& path, Vector3& out) {
    return Vector(value, path, out);
  }

  template <class T>
  bool Set(const Tree& value, const Path& path, std::vector<VariableRecord<T>>& records) {
    if (!Array(value, path)) return false;
    for (size_t index = 0; index < value.size(); ++index) {
      const Tree& entry = value[index];
      const Path at = Item(path, index);
      if (!Fields(entry, at, {"name"}, {"value", "object", "variable", "source"})) return false;
      VariableRecord<T> record;
      if (!String(entry["name"], Child(at, "name"), record.name)) return false;
      if (entry.contains("object") &&
          !String(entry["object"], Child(at, "object"), record.objectReference)) {
        return false;
      }
      if (entry.contains("variable") &&
          !String(entry["variable"], Child(at, "variable"), record.variableReference)) {
        return false;
      }
      if (entry.contains("source") && !Byte(entry["source"], Child(at, "source"), record.hasSource)) {
        return false;
      }
      if (record.CarriesValue()) {
        if (!entry.contains("value")) {
          return Fail(entry, at, "the field \"value\" is missing (or \"object\" and \"variable\" for a reference)");
        }
        T stored{};
        if (!Value(entry["value"], Child(at, "value"), stored)) return false;
        record.value = std::move(stored);
      } else if (entry.contains("value")) {
        return Fail(entry["value"], Child(at, "value"),
                    "a reference or a computed output has no value in the document");
      }
      records.push_back(std::move(record));
    }
    return true;
  }

  bool Parameters(const Tree& value, const Path& path, ParameterBlock& block) {
    if (!Fields(value, path, {}, {"float", "int", "bool", "string", "vector"})) return false;
    auto set = [&](const char* kind, auto& records) {
      return !value.contains(kind) || Set(value[kind], Child(path, kind), records);
    };
    return set("float", block.floats) && set("int", block.ints) && set("bool", block.bools) &&
           set("string", block.strings) && set("vector", block.vectors);
  }

  bool Effect(const Tree& value, const Path& path, EffectRecord& effect) {
    return Fields(value, path, {"class", "name", "start", "end", "layer"}, {"parameters"}) &&
           String(value["class"], Child(path, "class"), effect.className) &&
           String(value["name"], Child(path, "name"), effect.name) &&
           Float(value["start"], Child(path, "start"), effect.start) &&
           Float(value["end"], Child(path, "end"), effect.end) &&
           Int(value["layer"], Child(path, "layer"), effect.layer) &&
           (!value.contains("parameters") ||
            Parameters(value["parameters"], Child(path, "parameters"), effect.parameters));
  }

  bool Group(const Tree& value, const Path& path, GroupRecord& group) {
    if (!Fields(value, path, {"name", "length"}, {"type", "effects"})) return false;
    if ((value.contains("type") && !String(value["type"], Child(path, "type"), group.typeName)) ||
        !String(value["name"], Child(path, "name"), group.name) ||
        !Double(value["length"], Child(path, "length"), group.length)) {
      return false;
    }
    if (!value.contains("effects")) return true;
    const Tree& effects = value["effects"];
    const Path at = Child(path, "effects");
    if (!Array(effects, at)) return false;
    // The effects read during the parse, and any other item, which is no
    // effect (an effect object would have been read).
    const auto streamed = streamedEffects.find(&effects.get_ref<const Tree::array_t&>());
    size_t next = 0;
    for (size_t index = 0; index < effects.size(); ++index) {
      if (streamed != streamedEffects.end() && next < streamed->second.size() &&
          streamed->second[next].first == index) {
        group.effects.push_back(std::move(streamed->second[next++].second));
        continue;
      }
      EffectRecord record;
      if (!Effect(effects[index], Item(at, index), record)) return false;
      group.effects.push_back(std::move(record));
    }
    return true;
  }

  bool Operator(const Tree& value, const Path& path, OperatorRecord& record) {
    return Fields(value, path, {"class", "name"}, {"parameters"}) &&
           String(value["class"], Child(path, "class"), record.className) &&
           String(value["name"], Child(path, "name"), record.name) &&
           (!value.contains("parameters") ||
            Parameters(value["parameters"], Child(path, "parameters"), record.parameters));
  }

  bool Modifier(const Tree& value, const Path& path, StackModifierRecord& modifier) {
    return Fields(value, path, {"class"}, {"parameters"}) &&
           String(value["class"], Child(path, "class"), modifier.className) &&
           (!value.contains("parameters") ||
            Parameters(value["parameters"], Child(path, "parameters"), modifier.parameters));
  }

  bool StackedObject(const Tree& value, const Path& path, StackedObjectRecord& object) {
    if (!Fields(value, path, {"key"}, {"name", "modifiers"}) ||
        !String(value["key"], Child(path, "key"), object.key)) {
      return false;
    }
    object.name = object.key;
    if (value.contains("name") && !String(value["name"], Child(path, "name"), object.name)) {
      return false;
    }
    return !value.contains("modifiers") ||
           List(value["modifiers"], Child(path, "modifiers"), object.modifiers, &Reader::Modifier);
  }

  bool Curve(const Tree& value, const Path& path, CurveRecord& curve) {
    if (!Fields(value, path, {"key", "start", "end", "scale"}, {"points"}) ||
        !String(value["key"], Child(path, "key"), curve.key)) {
      return false;
    }
    if (value.contains("points")) {
      const Tree& points = value["points"];
      const Path at = Child(path, "points");
      if (!Array(points, at)) return false;
      for (size_t index = 0; index < points.size(); ++index) {
        Vector3 point{};
        if (!Vector(points[index], Item(at, index), point)) return false;
        curve.points.push_back(point);
      }
    }
    return Double(value["start"], Child(path, "start"), curve.start) &&
           Double(value["end"], Child(path, "end"), curve.end) &&
           Float(value["scale"], Child(path, "scale"), curve.scale);
  }

  template <class Record>
  bool List(const Tree& value, const Path& path, std::vector<Record>& records,
            bool (Reader::*read)(const Tree&, const Path&, Record&)) {
    if (!Array(value, path)) return false;
    for (size_t index = 0; index < value.size(); ++index) {
      Record record;
      if (!(this->*read)(value[index], Item(path, index), record)) return false;
      records.push_back(std::move(record));
    }
    return true;
  }

  bool Document(const Tree& value, DocumentRecords& records) {
    const Path root;
    if (!Fields(value, root, {"name"},
                {"groups", "operators", "meshes", "textures", "curves", "trailing"}) ||
        !String(value["name"], Child(root, "name"), records.name)) {
      return false;
    }
    auto list = [&](const char* name, auto& target, auto read) {
      return !value.contains(name) || List(value[name], Child(root, name), target, read);
    };
    if (!list("groups", records.groups, &Reader::Group) ||
        !list("operators", records.operators, &Reader::Operator) ||
        !list("meshes", records.meshes, &Reader::StackedObject) ||
        !list("textures", records.textures, &Reader::StackedObject) ||
        !list("curves", records.curves, &Reader::Curve)) {
      return false;
    }
    if (value.contains("trailing")) {
      const Tree& trailing = value["trailing"];
      std::optional<std::string> bytes;
      if (trailing.is_string()) bytes = FromHex(trailing.get<std::string>());
      if (!bytes) return Fail(trailing, Child(root, "trailing"), "a string of hex digits, two per byte, is needed");
      records.trailing = std::move(*bytes);
    }
    return true;
  }

  std::string error;
  // The effects read while the text was parsed, by the list they stand in,
  // with their places in it.
  std::unordered_map<const Tree::array_t*, std::vector<std::pair<size_t, EffectRecord>>>
      streamedEffects;

 private:
  const Lines& lines_;
};

//-----------------------------------------------------------------------------
// [SECTION] Parsing with the line of every value, continued
//-----------------------------------------------------------------------------

class LocatingBuilder {
 public:
  LocatingBuilder(const std::string& text, const ReadPosition& position, Lines& lines,
                  Reader& reader)
      : text_(text), position_(position), lines_(lines), reader_(reader) {}

  bool null() { return Value(nullptr); }
  bool boolean(bool value) { return Value(value); }
  bool number_integer(Tree::number_integer_t value) { return Value(value); }
  bool number_unsigned(Tree::number_unsigned_t value) { return Value(value); }
  bool number_float(Tree::number_float_t value, const Tree::string_t&) { return Value(value); }
  bool string(Tree::string_t& value) { return Value(std::move(value)); }
  bool binary(Tree::binary_t& value) { return Value(Tree::binary(value)); }
  bool start_object(std::size_t) { return Open(Tree::object()); }
  bool start_array(std::size_t) { return Open(Tree::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(Tree::string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // The library's message ends with its own wording of what it found.
    std::string what = e.what();
    const size_t colon = what.rfind(": ");
    // The innermost list or object being read names the field.
    const std::string field = stack_.empty() ? std::string() : PathText(stack_.size());
    error = "line " + std::to_string(LineAt(position > 0 ? position - 1 : 0)) + ": " +
            (field.empty() ? std::string("the document") : field) + ": " +
            (colon == std::string::npos ? what : what.substr(colon + 2));
    return false;
  }

  Tree root;
  std::string error;

 private:
  // A list or an object being read.
  struct Container {
    Tree* value;
    // What its parent calls it: a key, or an index in a list.
    std::string key;
    size_t index = 0;
    bool keyed = false;
    // Where the lines of its values start in openLines_, and where the
    // finished lines of what it holds start in lines_.
    size_t firstLine = 0;
    size_t firstFinished = 0;
  };

  // Counts from the start: only for the one syntax error of a text.
  size_t LineAt(size_t offset) const {
    const size_t end = std::min(offset, text_.size());
    return 1 + static_cast<size_t>(std::count(text_.begin(), text_.begin() + end, '\n'));
  }

  // The path of the first depth containers ("groups[0].effects"), and of
  // the key just read after them when withKey. Deep nesting is cut short.
  std::string PathText(size_t depth, bool withKey = false) const {
    constexpr size_t kShown = 16;
    std::string path;
    auto name = [&path](bool keyed, const std::string& key, size_t index) {
      if (keyed) {
        path += (path.empty() ? "" : ".") + key;
      } else {
        path += "[" + std::to_string(index) + "]";
      }
    };
    for (size_t at = 1; at < depth; ++at) {
      if (at > kShown) return path + "...";
      name(stack_[at].keyed, stack_[at].key, stack_[at].index);
    }
    if (withKey) name(true, key_, 0);
    return path;
  }

  // Where the value that comes next goes; null when its key was there
  // already in the object.
  Tree* Place() {
    if (stack_.empty()) {
      lines_.emplace_back(&root, position_.Line());
      return &root;
    }
    Container& parent = stack_.back();
    if (parent.value->is_object()) {
      // A field named twice in one object would silently lose one of them.
      auto [field, fresh] = parent.value->get_ref<Tree::object_t&>().emplace(key_, nullptr);
      if (!fresh) return nullptr;
      lines_.emplace_back(&field->second, position_.Line());
      return &field->second;
    }
    // An item of a list moves while the list grows: its line is kept
    // until the list is closed.
    openLines_.push_back(position_.Line());
    auto& items = parent.value->get_ref<Tree::array_t&>();
    items.emplace_back(nullptr);
    return &items.back();
  }

  bool Twice() {
    error = "line " + std::to_string(position_.Line()) + ": " + PathText(stack_.size(), true) +
            ": the field appears twice";
    return false;
  }

  bool Value(Tree value) {
    Tree* slot = Place();
    if (!slot) return Twice();
    *slot = std::move(value);
    return true;
  }
  bool Open(Tree value) {
    if (stack_.size() >= kMaxNesting) {
      error = "line " + std::to_string(position_.Line()) + ": " +
              (stack_.size() > 1 ? PathText(stack_.size()) : std::string("the document")) +
              ": lists and objects are nested more than " + std::to_string(kMaxNesting) +
              " deep";
      return false;
    }
    const bool keyed = !stack_.empty() && stack_.back().value->is_object();
    const size_t index = stack_.empty() ? 0 : stack_.back().value->size();
    Tree* slot = Place();
    if (!slot) return Twice();
    *slot = std::move(value);
    Container open{slot, keyed ? key_ : std::string(), index, keyed, openLines_.size(),
                   lines_.size()};
    stack_.push_back(std::move(open));
    return true;
  }
  bool Close() {
    // The closed list or object does not change any more, so the places of
    // its values are final: a list or object that moves within its parent
    // keeps its values where they are.
    Container& closed = stack_.back();
    if (closed.value->is_array()) {
      size_t at = closed.firstLine;
      for (const Tree& item : closed.value->get_ref<Tree::array_t&>()) {
        lines_.emplace_back(&item, openLines_[at++]);
      }
    }
    const bool effect = IsEffect();
    if (effect && !ReadEffect(closed)) return false;
    openLines_.resize(closed.firstLine);
    stack_.pop_back();
    return true;
  }

  // Whether the object being closed is an effect of a group: the
  // document's groups[i].effects[j].
  bool IsEffect() const {
    return stack_.size() == 5 && stack_[4].value->is_object() && stack_[1].keyed &&
           stack_[1].key == "groups" && !stack_[2].keyed && stack_[3].keyed &&
           stack_[3].key == "effects" && !stack_[4].keyed;
  }

  // Effects are most of a large document: each is read into its record
  // as soon as it is whole, and its part of the tree is freed, so that the
  // tree never holds more than one effect.
  bool ReadEffect(Container& closed) {
    // Its own line, kept by its list until then.
    lines_.emplace_back(closed.value, openLines_[closed.firstLine - 1]);
    const Path root;
    const Path groups(root, "groups");
    const Path group(groups, stack_[2].index);
    const Path effects(group, "effects");
    const Path at(effects, stack_[4].index);
    EffectRecord record;
    if (!reader_.Effect(*closed.value, at, record)) {
      error = reader_.error;
      return false;
    }
    // The lines of what it held (the last ones kept) would name freed
    // places from now on.
    lines_.resize(closed.firstFinished);
    *closed.value = nullptr;
    reader_.streamedEffects[&stack_[3].value->get_ref<const Tree::array_t&>()].emplace_back(
        stack_[4].index, std::move(record));
    return true;
  }

  const std::string& text_;
  const ReadPosition& position_;
  Lines& lines_;
  Reader& reader_;
  std::vector<Container> stack_;
  // The lines of the values of the open lists and objects, innermost last.
  std::vector<size_t> openLines_;
  std::string key_;
};

}  // namespace

bool FromJson(const std::string& text, DocumentRecords* records, std::string* error) {
  ReadPosition position{text.data(), text.data(), 0};
  Lines lines;
  Reader reader(lines);
  LocatingBuilder builder(text, position, lines, reader);
  CountingIterator first(text.data(), &position);
  CountingIterator last(text.data() + text.size(), &position);
  if (!Tree::sax_parse(first, last, &builder)) {
    *error = builder.error.empty() ? "the text is no JSON" : builder.error;
    return false;
  }
  DocumentRecords read;
  if (!reader.Document(builder.root, read)) {
    *error = reader.error;
    return false;
  }
  *records = std::move(read);
  return true;
}

}  // namespace Mosa::DocumentText
