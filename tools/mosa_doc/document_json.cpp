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
#include <map>
#include <optional>
#include <set>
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

}  // namespace

// Builds the whole document as one JSON value and then prints it. Fields come out in the order
// they are added here, because ordered_json keeps it, so moving an assignment changes the text of
// every document.
std::string ToJson(const DocumentRecords& records) {
  Json document = {{"name", StringJson(records.name)}};
  Json groups = Json::array();
  for (const GroupRecord& group : records.groups) {
    Json entry = Json::object();
    // When the field is missing, Reader::Group leaves typeName as a new GroupRecord has it. That
    // initial value and this literal must agree for the round trip to hold.
    if (group.typeName != "CGroup") entry["type"] = StringJson(group.typeName);
    entry["name"] = StringJson(group.name);
    // The length is written as a double while the effects' start and end go through FloatJson. The
    // reader uses the same pairing, and mixing them up would change digits or lose precision.
    entry["length"] = DoubleJson(group.length);
    Json effects = Json::array();
    for (const EffectRecord& effect : group.effects) {
      effects.push_back({{"class", StringJson(effect.className)},
                         {"name", StringJson(effect.name)},
                         {"start", FloatJson(effect.start)},
                         {"end", FloatJson(effect.end)},
                         {"layer", effect.layer},
                         {"parameters", ParametersJson(effect.parameters)}});
    }
    entry["effects"] = std::move(effects);
    groups.push_back(std::move(entry));
  }
  document["groups"] = std::move(groups);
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
    // Each point is a list of three inside a list, which IsCompact refuses as a whole, so Print
    // gives every point its own line.
    for (const Vector3& point : curve.points) points.push_back(VectorJson(point));
    curves.push_back({{"key", StringJson(curve.key)},
                      {"points", std::move(points)},
                      {"start", DoubleJson(curve.start)},
                      {"end", DoubleJson(curve.end)},
                      {"scale", FloatJson(curve.scale)}});
  }
  document["curves"] = std::move(curves);
  // A plain hex string without the {"bytes": ...} wrapping, as this field holds raw bytes and
  // never text. Document decodes it with FromHex directly.
  if (!records.trailing.empty()) document["trailing"] = Hex(records.trailing);
  std::string text;
  Print(document, 0, text);
  return text + "\n";
}

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Parsing with the line of every value
//-----------------------------------------------------------------------------
// The library's parser reports byte offsets of syntax errors only. Its SAX
// interface is driven here through an iterator that keeps how far the text
// has been read, so every value is built with the line it stands on, and
// the conversion below can name the line of a field it does not take.

// Reads a char range and keeps the farthest position reached.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The parser takes its iterators by value, so the position is kept outside, behind a pointer
  // that all copies share. The variable it points to must outlive them.
  CountingIterator(const char* at, const char** farthest) : at_(at), farthest_(farthest) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    // A copy that lags behind may still be advanced. Taking only larger positions keeps the shared
    // one from moving back.
    if (at_ > *farthest_) *farthest_ = at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  // Compares positions only, which is how the parser finds the end of the text.
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** farthest_;
};

// Line numbers of the values, by their path ("groups[0].effects[1].start").
using Lines = std::map<std::string, size_t>;

// Takes the parser's events in text order, builds the value tree in root and notes a line for each
// value. A handler that returns false stops the parse, with the reason in error.
class LocatingBuilder {
 public:
  LocatingBuilder(const std::string& text, const char** farthest, Lines& lines)
      : text_(text), farthest_(farthest), lines_(lines) {}

  bool null() { return Value(nullptr); }
  bool boolean(bool value) { return Value(value); }
  bool number_integer(Json::number_integer_t value) { return Value(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Value(value); }
  // The second argument is the number as written in the text, which isn't needed: the records are
  // made from the parsed value.
  bool number_float(Json::number_float_t value, const Json::string_t&) { return Value(value); }
  bool string(Json::string_t& value) { return Value(value); }
  // JSON text has no binary values, but the library's SAX interface requires the method.
  bool binary(Json::binary_t& value) { return Value(Json::binary(value)); }
  // The argument is the element count, which the parser does not know in advance for JSON text, so
  // nothing is reserved.
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(Json::string_t& name) {
    // Kept until the value that follows asks Place for its slot. Nested objects overwrite it,
    // which does no harm, as each next field brings its own key first.
    key_ = name;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // The library's message ends with its own wording of what it found.
    std::string what = e.what();
    // Only the part after the last ": " is kept, and the whole message when there is no such mark.
    const size_t colon = what.rfind(": ");
    // The innermost list or object being read names the field.
    const std::string field = stack_.empty() || stack_.back().path.empty()
                                  ? std::string("the document")
                                  : stack_.back().path;
    // The position counts the characters read, so the last one read has the index position - 1.
    // The test keeps a position of 0 from wrapping round to a huge offset.
    error = "line " + std::to_string(LineAt(position > 0 ? position - 1 : 0)) + ": " + field +
            ": " + (colon == std::string::npos ? what : what.substr(colon + 2));
    return false;
  }

  Json root;
  std::string error;

 private:
  struct Open_ {
    // Points into root, whose lists and objects keep their items in vectors that may move when
    // they grow. It stays valid because an open container is the last item of its parent, and the
    // parent gets no new item until this one is closed.
    Json* value;
    std::string path;
  };

  // Lines count from 1, and a line break at the offset itself is not counted: it still belongs to
  // the line it ends.
  size_t LineAt(size_t offset) const {
    size_t line = 1;
    for (size_t at = 0; at < offset && at < text_.size(); ++at) {
      if (text_[at] == '\n') ++line;
    }
    return line;
  }

  // The path of the value that comes next and where it goes.
  Json* Place(std::string* path) {
    // Nothing is open, so this is the outermost value. Its path is empty, which the messages show
    // as "the document".
    if (stack_.empty()) {
      *path = "";
      return &root;
    }
    Open_& parent = stack_.back();
    if (parent.value->is_object()) {
      *path = parent.path.empty() ? key_ : parent.path + "." + key_;
      // The test must come before operator[], which would return the existing field and let the
      // second value overwrite the first. The null pointer makes the callers report the field
      // through Twice.
      if (parent.value->contains(key_)) return nullptr;
      return &(*parent.value)[key_];
    }
    *path = parent.path + "[" + std::to_string(parent.value->size()) + "]";
    // The path above was made from the size before this push, so the first item is [0]. The null
    // only makes room; the caller moves the real value into the slot.
    parent.value->push_back(nullptr);
    return &parent.value->back();
  }

  void Locate(const std::string& path) {
    // The reader is at most one character past the token's end.
    const size_t offset = static_cast<size_t>(*farthest_ - text_.data());
    // A number ends only when the character after it has been read. In "layer": 3 at the end of a
    // line, the line break is already consumed; stepping back one character keeps the value on its
    // own line. A string ends at its closing quote, and the step is harmless.
    lines_.emplace(path, LineAt(offset > 0 ? offset - 1 : 0));
  }

  // A field named twice in one object would silently lose one of them.
  bool Twice(const std::string& path) {
    // The second value has just been read, so the line reported is that of the repeat and not of
    // the first field.
    const size_t offset = static_cast<size_t>(*farthest_ - text_.data());
    error = "line " + std::to_string(LineAt(offset > 0 ? offset - 1 : 0)) + ": " + path +
            ": the field appears twice";
    return false;
  }

  bool Value(Json value) {
    std::string path;
    Json* slot = Place(&path);
    if (!slot) return Twice(path);
    *slot = std::move(value);
    Locate(path);
    return true;
  }
  bool Open(Json value) {
    std::string path;
    Json* slot = Place(&path);
    if (!slot) return Twice(path);
    *slot = std::move(value);
    // Runs when the bracket opens, so a list or object gets the line of its opening bracket. A
    // missing field is reported there.
    Locate(path);
    stack_.push_back({slot, path});
    return true;
  }
  bool Close() {
    // The parser matches brackets itself and reports a stray one through parse_error, so there is
    // an open entry to remove here.
    stack_.pop_back();
    return true;
  }

  const std::string& text_;
  const char** farthest_;
  Lines& lines_;
  std::vector<Open_> stack_;
  std::string key_;
};

//-----------------------------------------------------------------------------
// [SECTION] JSON to records
//-----------------------------------------------------------------------------

// Reads typed fields out of the parsed text; the first failure is kept
// with the line and path of the field.
class Reader {
 public:
  explicit Reader(const Lines& lines) : lines_(lines) {}

  bool Fail(const std::string& path, const std::string& message) {
    if (error.empty()) {
      const auto line = lines_.find(path);
      error = (line != lines_.end() ? "line " + std::to_string(line->second) + ": " : "") +
              (path.empty() ? "the document" : path) + ": " + message;
    }
    return false;
  }

  // An object with only the given fields; required ones must be there.
  bool Fields(const Json& value, const std::string& path, const std::set<std::string>& required,
              const std::set<std::string>& optional) {
    // Callers run this before they use value["name"] on a required field: on a const value,
    // operator[] needs the key to exist. Optional fields are tested with contains first.
    if (!value.is_object()) return Fail(path, "an object is needed");
    // Unknown fields are looked for before missing ones, so a misspelt required field is reported
    // under the name and line it has in the text.
    for (const auto& [name, field] : value.items()) {
      if (!required.count(name) && !optional.count(name)) {
        return Fail(Child(path, name), "unknown field");
      }
    }
    for (const std::string& name : required) {
      if (!value.contains(name)) return Fail(path, "the field \"" + name + "\" is missing");
    }
    return true;
  }

  // Child and Item must spell paths exactly as LocatingBuilder::Place does. Otherwise Fail finds
  // no line for the field and the message goes out without one.
  static std::string Child(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "." + name;
  }
  static std::string Item(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
  }

  bool Array(const Json& value, const std::string& path) {
    return value.is_array() || Fail(path, "a list is needed");
  }

  bool String(const Json& value, const std::string& path, std::string& out) {
    if (value.is_string()) {
      out = value.get<std::string>();
      return true;
    }
    // The object must have "bytes" and nothing else, so an extra field beside it is refused and
    // not silently dropped.
    if (value.is_object() && value.size() == 1 && value.contains("bytes") &&
        value["bytes"].is_string()) {
      if (auto bytes = FromHex(value["bytes"].get<std::string>())) {
        out = std::move(*bytes);
        return true;
      }
      return Fail(Child(path, "bytes"), "an even number of hex digits is needed");
    }
    return Fail(path, "a string (or {\"bytes\": \"hex\"}) is needed");
  }

  // The strings that stand for numbers, the inverse of NonFiniteJson. The value must already be
  // known to be a string, which Float and Double check before the call.
  template <class Real, class Bits>
  bool Special(const Json& value, const std::string& path, Real& out, Bits quietNan) {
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
    // Exactly 10 characters for a float and 18 for a double. from_chars does not take the "0x"
    // prefix, so reading starts behind it. Any bit pattern is accepted, finite ones too:
    // "0x3f800000" gives 1.0f.
    if (text.size() == 2 + sizeof(Bits) * 2 && text.starts_with("0x")) {
      auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), bits, 16);
      if (ec == std::errc() && end == text.data() + text.size()) {
        out = std::bit_cast<Real>(bits);
        return true;
      }
    }
    // BitsText of zero serves as a sample of the form, with as many digits as this type needs.
    return Fail(path, "a number, \"inf\", \"-inf\", \"nan\" or the bits " +
                          BitsText(Bits{0}) + " is needed, not \"" + text + "\"");
  }

  bool Float(const Json& value, const std::string& path, float& out) {
    if (value.is_string()) return Special(value, path, out, uint32_t{0x7fc00000});
    if (!value.is_number()) return Fail(path, "a number is needed");
    const double number = value.get<double>();
    // Up to half a step above the largest single, a number still rounds
    // to it.
    const double limit = std::numeric_limits<float>::max() + std::ldexp(1.0, 103);
    // The largest single is 2^128 - 2^104, so the limit is 2^128 - 2^103, which a double holds
    // exactly. The comparison is strict because a number right on the limit would round to
    // infinity.
    if (!(std::fabs(number) < limit)) {
      return Fail(path, "the number is too large for a single-precision float");
    }
    out = static_cast<float>(number);
    return true;
  }

  bool Double(const Json& value, const std::string& path, double& out) {
    if (value.is_string()) return Special(value, path, out, uint64_t{0x7ff8000000000000});
    if (!value.is_number()) return Fail(path, "a number is needed");
    // No range check is needed: the parser has already refused a decimal too large for a double.
    // Whole numbers such as 10 are accepted and converted.
    out = value.get<double>();
    return true;
  }

  bool Int(const Json& value, const std::string& path, int32_t& out) {
    // Goes by how the number is written: 3 is a whole number for the library, 3.0 is not and is
    // refused.
    if (!value.is_number_integer()) return Fail(path, "a whole number is needed");
    const auto number = value.get<int64_t>();
    // The library stores whole numbers without a minus sign as unsigned 64-bit.
    // 18446744073709551615 would turn into -1 as int64_t and pass the range test below, so the
    // unsigned value is tested first.
    if (value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX) {
      return Fail(path, "the number is out of range of a 32-bit integer");
    }
    if (number < INT32_MIN || number > INT32_MAX) {
      return Fail(path, "the number is out of range of a 32-bit integer");
    }
    out = static_cast<int32_t>(number);
    return true;
  }

  bool Byte(const Json& value, const std::string& path, uint8_t& out) {
    if (value.is_boolean()) {
      out = value.get<bool>() ? 1 : 0;
      return true;
    }
    // No separate unsigned test as in Int: a number above the int64_t range turns negative here
    // and fails the first comparison. The numbers 0 and 1 are taken as well as false and true.
    if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= 255) {
      out = static_cast<uint8_t>(value.get<int64_t>());
      return true;
    }
    return Fail(path, "true, false or a byte from 0 to 255 is needed");
  }

  bool Vector(const Json& value, const std::string& path, Vector3& out) {
    if (!value.is_array() || value.size() != 3) return Fail(path, "a list of three numbers is needed");
    // Each component goes through Float, so "nan" or "inf" can stand in a vector. The chain stops
    // at the first bad one, and the message names its index.
    return Float(value[0], Item(path, 0), out.x) && Float(value[1], Item(path, 1), out.y) &&
           Float(value[2], Item(path, 2), out.z);
  }

  // The counterparts of the ValueJson overloads, chosen by the type of the variable that Set
  // passes in.
  bool Value(const Json& value, const std::string& path, float& out) { return Float(value, path, out); }
  bool Value(const Json& value, const std::string& path, int32_t& out) { return Int(value, path, out); }
  bool Value(const Json& value, const std::string& path, uint8_t& out) { return Byte(value, path, out); }
  bool Value(const Json& value, const std::string& path, std::string& out) {
    return String(value, path, out);
  }
  bool Value(const Json& value, const std::string& path, Vector3& out) {
    return Vector(value, path, out);
  }

  // Reads the entries that SetJson writes. Records are appended one by one, so after a failure the
  // vector holds the entries before the bad one; FromJson then drops the whole result.
  template <class T>
  bool Set(const Json& value, const std::string& path, std::vector<VariableRecord<T>>& records) {
    if (!Array(value, path)) return false;
    for (size_t index = 0; index < value.size(); ++index) {
      const Json& entry = value[index];
      const std::string at = Item(path, index);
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
      // Asked only after the references and the source byte are in place, since the answer comes
      // from the record itself. Testing earlier would judge an entry that is still blank.
      if (record.CarriesValue()) {
        if (!entry.contains("value")) {
          return Fail(at, "the field \"value\" is missing (or \"object\" and \"variable\" for a reference)");
        }
        T stored{};
        if (!Value(entry["value"], Child(at, "value"), stored)) return false;
        record.value = std::move(stored);
      } else if (entry.contains("value")) {
        // Refused rather than ignored: the value would not reach the document, and the edit would
        // be lost without a word.
        return Fail(Child(at, "value"),
                    "a reference or a computed output has no value in the document");
      }
      records.push_back(std::move(record));
    }
    return true;
  }

  bool Parameters(const Json& value, const std::string& path, ParameterBlock& block) {
    if (!Fields(value, path, {}, {"float", "int", "bool", "string", "vector"})) return false;
    // The lambda is generic because each set has its own value type, from which Set deduces T. A
    // missing kind counts as success and leaves its vector empty.
    auto set = [&](const char* kind, auto& records) {
      return !value.contains(kind) || Set(value[kind], Child(path, kind), records);
    };
    return set("float", block.floats) && set("int", block.ints) && set("bool", block.bools) &&
           set("string", block.strings) && set("vector", block.vectors);
  }

  bool Effect(const Json& value, const std::string& path, EffectRecord& effect) {
    // Fields has to stay first in the chain: the lookups after it rely on the required fields
    // being there, and && keeps them from running when one is not.
    return Fields(value, path, {"class", "name", "start", "end", "layer"}, {"parameters"}) &&
           String(value["class"], Child(path, "class"), effect.className) &&
           String(value["name"], Child(path, "name"), effect.name) &&
           Float(value["start"], Child(path, "start"), effect.start) &&
           Float(value["end"], Child(path, "end"), effect.end) &&
           Int(value["layer"], Child(path, "layer"), effect.layer) &&
           (!value.contains("parameters") ||
            Parameters(value["parameters"], Child(path, "parameters"), effect.parameters));
  }

  bool Group(const Json& value, const std::string& path, GroupRecord& group) {
    if (!Fields(value, path, {"name", "length"}, {"type", "effects"})) return false;
    // A missing type is no error and leaves the record's initial typeName, the counterpart of the
    // field that ToJson leaves out.
    if ((value.contains("type") && !String(value["type"], Child(path, "type"), group.typeName)) ||
        !String(value["name"], Child(path, "name"), group.name) ||
        !Double(value["length"], Child(path, "length"), group.length)) {
      return false;
    }
    return !value.contains("effects") ||
           List(value["effects"], Child(path, "effects"), group.effects, &Reader::Effect);
  }

  bool Operator(const Json& value, const std::string& path, OperatorRecord& record) {
    return Fields(value, path, {"class", "name"}, {"parameters"}) &&
           String(value["class"], Child(path, "class"), record.className) &&
           String(value["name"], Child(path, "name"), record.name) &&
           (!value.contains("parameters") ||
            Parameters(value["parameters"], Child(path, "parameters"), record.parameters));
  }

  bool Modifier(const Json& value, const std::string& path, StackModifierRecord& modifier) {
    return Fields(value, path, {"class"}, {"parameters"}) &&
           String(value["class"], Child(path, "class"), modifier.className) &&
           (!value.contains("parameters") ||
            Parameters(value["parameters"], Child(path, "parameters"), modifier.parameters));
  }

  bool StackedObject(const Json& value, const std::string& path, StackedObjectRecord& object) {
    if (!Fields(value, path, {"key"}, {"name", "modifiers"}) ||
        !String(value["key"], Child(path, "key"), object.key)) {
      return false;
    }
    // Set before "name" is looked for, so an object without one gets its key as the name, which is
    // what StackedObjectsJson means by leaving it out.
    object.name = object.key;
    if (value.contains("name") && !String(value["name"], Child(path, "name"), object.name)) {
      return false;
    }
    return !value.contains("modifiers") ||
           List(value["modifiers"], Child(path, "modifiers"), object.modifiers, &Reader::Modifier);
  }

  bool Curve(const Json& value, const std::string& path, CurveRecord& curve) {
    if (!Fields(value, path, {"key", "start", "end", "scale"}, {"points"}) ||
        !String(value["key"], Child(path, "key"), curve.key)) {
      return false;
    }
    if (value.contains("points")) {
      const Json& points = value["points"];
      const std::string at = Child(path, "points");
      if (!Array(points, at)) return false;
      for (size_t index = 0; index < points.size(); ++index) {
        Vector3 point{};
        if (!Vector(points[index], Item(at, index), point)) return false;
        curve.points.push_back(point);
      }
    }
    // Start and end are doubles and the scale is a single, as ToJson writes them. An effect's
    // start and end, by contrast, are singles.
    return Double(value["start"], Child(path, "start"), curve.start) &&
           Double(value["end"], Child(path, "end"), curve.end) &&
           Float(value["scale"], Child(path, "scale"), curve.scale);
  }

  // Reads a list of any record type through a member function of this class. Record is deduced
  // from both the vector and the function, so a mismatched pair does not compile.
  template <class Record>
  bool List(const Json& value, const std::string& path, std::vector<Record>& records,
            bool (Reader::*read)(const Json&, const std::string&, Record&)) {
    if (!Array(value, path)) return false;
    for (size_t index = 0; index < value.size(); ++index) {
      // A fresh record for each item, so optional fields missing from one item can't take over
      // values from the item before.
      Record record;
      if (!(this->*read)(value[index], Item(path, index), record)) return false;
      records.push_back(std::move(record));
    }
    return true;
  }

  bool Document(const Json& value, DocumentRecords& records) {
    // The path of the outermost object is empty, so its fields are named without a prefix:
    // "groups", not ".groups". Only the name is required; a missing list reads as an empty one.
    if (!Fields(value, "", {"name"},
                {"groups", "operators", "meshes", "textures", "curves", "trailing"}) ||
        !String(value["name"], "name", records.name)) {
      return false;
    }
    auto list = [&](const char* name, auto& target, auto read) {
      return !value.contains(name) || List(value[name], name, target, read);
    };
    // The lists are read in this fixed order and not in that of the text, so with several mistakes
    // the one reported need not be the topmost.
    if (!list("groups", records.groups, &Reader::Group) ||
        !list("operators", records.operators, &Reader::Operator) ||
        !list("meshes", records.meshes, &Reader::StackedObject) ||
        !list("textures", records.textures, &Reader::StackedObject) ||
        !list("curves", records.curves, &Reader::Curve)) {
      return false;
    }
    if (value.contains("trailing")) {
      const Json& trailing = value["trailing"];
      std::optional<std::string> bytes;
      if (trailing.is_string()) bytes = FromHex(trailing.get<std::string>());
      // Covers both a value that is no string and a string that is no hex. An empty string is
      // valid and gives no trailing bytes.
      if (!bytes) return Fail("trailing", "a string of hex digits, two per byte, is needed");
      records.trailing = std::move(*bytes);
    }
    return true;
  }

  std::string error;

 private:
  const Lines& lines_;
};

}  // namespace

// Works in two passes: the first builds the value tree and the line table, the second turns the
// tree into records. The records are assigned only after both succeed; on failure they keep their
// old content and only the error is set.
bool FromJson(const std::string& text, DocumentRecords* records, std::string* error) {
  const char* farthest = text.data();
  Lines lines;
  LocatingBuilder builder(text, &farthest, lines);
  CountingIterator first(text.data(), &farthest);
  // Shares the counter but is never advanced, so it does not disturb the position.
  CountingIterator last(text.data() + text.size(), &farthest);
  // By default the library also refuses anything but white space after the document's value, so
  // text left over at the end is an error.
  if (!Json::sax_parse(first, last, &builder)) {
    *error = builder.error.empty() ? "the text is no JSON" : builder.error;
    return false;
  }
  DocumentRecords read;
  // Holds a reference to the line table, which the parse above must have filled, or no message
  // would carry a line.
  Reader reader(lines);
  if (!reader.Document(builder.root, read)) {
    *error = reader.error;
    return false;
  }
  *records = std::move(read);
  return true;
}

}  // namespace Mosa::DocumentText
