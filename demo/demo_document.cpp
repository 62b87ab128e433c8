// The demo document: writer, reader, save and load.
//
// [SECTION] Logging and the objects the reader makes
// [SECTION] Writing
// [SECTION] Reading
// [SECTION] Save and load
#include "demo/demo_document.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "demo/curve.h"
#include "demo/mosa_modifier.h"
#include "demo/sync.h"
#include "generators/mesh_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier.h"
#include "objects/member_encoding.h"
#include "patterns/binary_io.h"
#include "patterns/builder.h"
#include "patterns/object_registry.h"
#include "patterns/serializer.h"
#include "platform/files/replace_file.h"
#include "platform/services.h"
#include "platform/startup_trace.h"

namespace Mosa {

namespace Patterns = Orka::Patterns;

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Logging and the objects the reader makes
//-----------------------------------------------------------------------------

// Readable names of the element types of the logged arrays.
constexpr const char* kGroupType = "class Mosa::CGroup";
constexpr const char* kEffectType = "class Mosa::IEffect";
constexpr const char* kMeshModifierType = "class Mosa::IMeshModifier";
constexpr const char* kTextureModifierType = "class Mosa::ITextureModifier";
constexpr const char* kPointType = "class Orka::Math::TVector3<float>";

// One trace line per counted array, then an empty line; the print service
// flushes. Curve points log as plain arrays, with the line the member
// encodings print.
void LogPointerArray(const char* elementType, uint32_t count) {
  Orka::Platform::PrintString(std::string("RD array of pointers of type ") + elementType + "(" +
                              std::to_string(count) + ")\n\n");
}


using OperatorSerializer =
    Patterns::CSerializer<Patterns::IAutoRegisteredFactoryWithID<IMosaModifier>>;

// Mesh and texture objects made by the reader. The maps do not own their
// objects, and a load keeps the previous document's objects alive, so they
// are kept here. Never destroyed at exit: their device resources may
// outlive the device by then.
template <class Object>
std::vector<std::unique_ptr<Object>>& DocumentStore() {
  static auto* store = new std::vector<std::unique_ptr<Object>>;
  return *store;
}

// Null entries of the lists and maps are not written, nor counted.
template <class Pointers>
uint32_t NonNullCount(const Pointers& pointers) {
  return static_cast<uint32_t>(std::count_if(pointers.begin(), pointers.end(),
                                             [](const auto& pointer) { return pointer != nullptr; }));
}

template <class Object>
uint32_t NonNullCount(const std::map<std::string, Object*>& map) {
  return static_cast<uint32_t>(std::count_if(map.begin(), map.end(),
                                             [](const auto& entry) { return entry.second != nullptr; }));
}

//-----------------------------------------------------------------------------
// [SECTION] Writing
//-----------------------------------------------------------------------------

void WriteEffect(std::ostream& out, IEffect& effect) {
  Patterns::WriteCountedString(out, effect.GetClassName());
  Patterns::WriteCountedString(out, effect.name);
  Patterns::WriteFloat(out, static_cast<float>(effect.start));
  Patterns::WriteFloat(out, static_cast<float>(effect.end));
  Patterns::WriteI32(out, effect.layer);
  effect.WriteParameters(out);
}

void WriteGroups(std::ostream& out, const CDemo& demo) {
  const auto groupCount = static_cast<uint32_t>(demo.groups.size());
  LogPointerArray(kGroupType, groupCount);
  Patterns::WriteU32(out, groupCount);
  for (const auto& group : demo.groups) {
    Patterns::WriteCountedString(out, CGroup::GetTypeName());
    Patterns::WriteCountedString(out, group->name);
    Patterns::WriteDouble(out, group->length);
    const uint32_t effectCount = NonNullCount(group->effects);
    LogPointerArray(kEffectType, effectCount);
    Patterns::WriteU32(out, effectCount);
    for (const EffectPtr& effect : group->effects) {
      if (effect) WriteEffect(out, *effect);
    }
  }
}

// Mesh and texture objects: key, name, then the stack as class names and
// parameter blocks.
template <class Object>
void WriteStackedObjects(std::ostream& out, const std::map<std::string, Object*>& map,
                         const char* modifierType) {
  Patterns::WriteU32(out, NonNullCount(map));
  for (const auto& [key, object] : map) {
    if (!object) continue;
    Patterns::WriteCountedString(out, key);
    Patterns::WriteCountedString(out, object->name);
    const uint32_t modifierCount = NonNullCount(object->modifiers);
    LogPointerArray(modifierType, modifierCount);
    Patterns::WriteU32(out, modifierCount);
    for (const auto& modifier : object->modifiers) {
      if (!modifier) continue;
      Patterns::WriteCountedString(out, modifier->GetClassName());
      modifier->WriteParameters(out);
    }
  }
}

void WriteCurves(std::ostream& out) {
  const auto& curves = GetCurveMap();
  Patterns::WriteU32(out, NonNullCount(curves));
  for (const auto& [key, curve] : curves) {
    if (!curve) continue;
    Patterns::WriteCountedString(out, key);
    const auto pointCount = static_cast<uint32_t>(curve->keys.size());
    Orka::Encoding::LogArray(kPointType, pointCount);
    Patterns::WriteU32(out, pointCount);
    for (const Vector3& point : curve->keys) Patterns::WriteValue(out, point);
    Patterns::WriteDouble(out, curve->start);
    Patterns::WriteDouble(out, curve->end);
    Patterns::WriteFloat(out, curve->scale);
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Reading
//-----------------------------------------------------------------------------
// Every reader stops at the first field it cannot read and returns false;
// the record being read is then dropped, so nothing that was not read is
// ever used. Each record read marks where it starts and why a stop in it
// stopped, for the report of a document that stops early.

class ReadPlace {
 public:
  explicit ReadPlace(std::istream& in) : in_(in) {}
  // The record about to be read, and where it starts.
  void At(std::string where) {
    stop.where = std::move(where);
    stop.reason = "the data ends inside it";
    const std::streamoff position = in_.tellg();
    if (position >= 0) stop.offset = static_cast<uint64_t>(position);
  }
  // Names the record read so far by its instance name.
  void Named(const std::string& name) { stop.where += " \"" + name + "\""; }
  DocumentReadStop stop;

 private:
  std::istream& in_;
};

// "1 mesh", "2 meshes".
std::string Count(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Nth(const char* kind, uint32_t index) {
  return std::string(kind) + " " + std::to_string(index + 1);
}

// One effect record appended to group. An unknown class is reported by
// CreateEffect.
bool ReadEffect(std::istream& in, CGroup& group, ReadPlace& place) {
  std::string className;
  if (!Patterns::ReadCountedString(in, className)) return false;
  EffectPtr effect(CreateEffect(className));
  if (!effect) {
    place.stop.reason = "no effect class \"" + className + "\"";
    return false;
  }
  std::string name;
  float start = 0.0f, end = 0.0f;
  int32_t layer = 0;
  if (!Patterns::ReadCountedString(in, name) || !Patterns::ReadFloat(in, start) ||
      !Patterns::ReadFloat(in, end) || !Patterns::ReadI32(in, layer)) {
    return false;
  }
  effect->name = name;
  effect->start = start;
  effect->end = end;
  effect->layer = layer;
  effect->ReadParameters(in);
  if (in.fail()) return false;
  Patterns::RegisterObject(effect->name, effect.get());
  group.effects.push_back(std::move(effect));
  return true;
}

// The group list replaces the demo's (its "main" group included). A group
// is appended once all its effects are read. A group that stops is dropped,
// but the effects it read whole stay registered, as every effect does once
// its record is read: the demo keeps them alive, unlisted.
bool ReadGroups(std::istream& in, CDemo& demo, ReadPlace& place) {
  demo.groups.clear();
  place.At("groups");
  uint32_t groupCount = 0;
  if (!Patterns::ReadU32(in, groupCount)) return false;
  LogPointerArray(kGroupType, groupCount);
  for (uint32_t index = 0; index < groupCount; ++index) {
    place.At("groups, " + Nth("group", index));
    std::string typeName;  // always "CGroup"; not looked at
    if (!Patterns::ReadCountedString(in, typeName)) return false;
    auto group = std::make_unique<CGroup>();
    if (!Patterns::ReadCountedString(in, group->name) || !Patterns::ReadDouble(in, group->length)) {
      return false;
    }
    place.Named(group->name);
    const std::string groupWhere = place.stop.where;
    uint32_t effectCount = 0;
    if (!Patterns::ReadU32(in, effectCount)) return false;
    LogPointerArray(kEffectType, effectCount);
    for (uint32_t effect = 0; effect < effectCount; ++effect) {
      place.At(groupWhere + ", " + Nth("effect", effect));
      if (!ReadEffect(in, *group, place)) {
        std::move(group->effects.begin(), group->effects.end(),
                  std::back_inserter(demo.unlistedEffects));
        return false;
      }
    }
    demo.groups.push_back(std::move(group));
  }
  return true;
}

bool ReadOperators(std::istream& in, ReadPlace& place) {
  place.At("operators");
  return OperatorSerializer::Read(
      in,
      [&](const std::string& className, const std::string& name) {
        place.Named(name);
        IMosaModifier* made = CreateOperator(className, name);
        if (!made) {
          place.stop.reason = GetOperatorMap().count(name) && GetOperatorMap().at(name)
                                  ? "the name is taken by an operator read before"
                                  : "no operator class \"" + className + "\"";
        }
        return made;
      },
      [](const std::string& name, IMosaModifier* modifier) {
        // Its parameters were not all read: it leaves the map again (the
        // operator itself stays alive, as every operator does).
        auto& operators = GetOperatorMap();
        const auto entry = operators.find(name);
        if (entry != operators.end() && entry->second == modifier) operators.erase(entry);
      },
      [&](uint32_t index) { place.At("operators, " + Nth("operator", index)); });
}

// Mesh and texture objects: each is made fresh, named, given its stack,
// handed to whenRead and entered in map under its key. An object whose key
// is already in the map is not entered and is destroyed again.
template <class Object, class Modifier, class WhenRead>
bool ReadStackedObjects(std::istream& in, std::map<std::string, Object*>& map,
                        const char* modifierType, const char* section, const char* kind,
                        ReadPlace& place, WhenRead&& whenRead) {
  place.At(section);
  uint32_t count = 0;
  if (!Patterns::ReadU32(in, count)) return false;
  for (uint32_t index = 0; index < count; ++index) {
    place.At(std::string(section) + ", " + Nth(kind, index));
    auto object = std::make_unique<Object>();
    std::string key;
    if (!Patterns::ReadCountedString(in, key)) return false;
    place.Named(key);
    if (!Patterns::ReadCountedString(in, object->name)) return false;
    const std::string objectWhere = place.stop.where;
    object->modifiers.clear();
    uint32_t modifierCount = 0;
    if (!Patterns::ReadU32(in, modifierCount)) return false;
    LogPointerArray(modifierType, modifierCount);
    for (uint32_t slot = 0; slot < modifierCount; ++slot) {
      place.At(objectWhere + ", " + Nth("modifier", slot));
      std::string className;
      if (!Patterns::ReadCountedString(in, className)) return false;
      std::unique_ptr<Modifier> modifier(Patterns::IBuilder<Modifier>::CreateByName(className));
      if (!modifier) {
        place.stop.reason = "no modifier class \"" + className + "\"";
        return false;
      }
      modifier->ReadParameters(in);
      if (in.fail()) return false;
      object->AddModifier(modifier.release());
    }
    whenRead(*object);
    if (map.emplace(key, object.get()).second) {
      DocumentStore<Object>().push_back(std::move(object));
    }
  }
  return true;
}

bool ReadMeshes(std::istream& in, ReadPlace& place) {
  return ReadStackedObjects<CMosaMesh, IMeshModifier>(in, GetMeshMap(), kMeshModifierType,
                                                      "meshes", "mesh", place,
                                                      [](CMosaMesh& mesh) { mesh.Evaluate(); });
}

// Texture objects are evaluated by the demo's preparation, not here.
bool ReadTextures(std::istream& in, ReadPlace& place) {
  return ReadStackedObjects<CTexture, ITextureModifier>(in, GetTextureMap(), kTextureModifierType,
                                                        "textures", "texture", place,
                                                        [](CTexture&) {});
}

// A curve enters the map once its record is read whole; a second record
// under a key already read leaves the first curve in place.
bool ReadCurves(std::istream& in, ReadPlace& place) {
  place.At("curves");
  uint32_t count = 0;
  if (!Patterns::ReadU32(in, count)) return false;
  for (uint32_t index = 0; index < count; ++index) {
    place.At("curves, " + Nth("curve", index));
    std::string key;
    uint32_t pointCount = 0;
    if (!Patterns::ReadCountedString(in, key)) return false;
    place.Named(key);
    if (!Patterns::ReadU32(in, pointCount)) return false;
    Orka::Encoding::LogArray(kPointType, pointCount);
    // Grown point by point: the count alone never sizes the list.
    std::vector<Vector3> points;
    for (uint32_t point = 0; point < pointCount; ++point) {
      Vector3 value{};
      if (!Patterns::ReadValue(in, value)) return false;
      points.push_back(value);
    }
    double start = 0.0, end = 0.0;
    float scale = 0.0f;
    if (!Patterns::ReadDouble(in, start) || !Patterns::ReadDouble(in, end) ||
        !Patterns::ReadFloat(in, scale)) {
      return false;
    }
    CCurve* curve = CreateCurve(key);
    if (!curve) continue;
    curve->keys = std::move(points);
    curve->start = start;
    curve->end = end;
    curve->scale = scale;
  }
  return true;
}

}  // namespace

bool WriteDemoDocument(std::ostream& out, const CDemo& demo) {
  Patterns::WriteCountedString(out, demo.name);
  WriteGroups(out, demo);
  OperatorSerializer::Write(out, GetOperatorMap());
  WriteStackedObjects(out, GetMeshMap(), kMeshModifierType);
  WriteStackedObjects(out, GetTextureMap(), kTextureModifierType);
  WriteCurves(out);
  return !out.fail();
}

bool ReadDemoDocument(std::istream& in, CDemo& demo, DocumentReadStop* stop) {
  // The maps hold only what this document brings, also when it stops early.
  GetMeshMap().clear();
  GetTextureMap().clear();
  GetCurveMap().clear();
  ReadPlace place(in);
  place.At("demo name");
  const bool whole = Patterns::ReadCountedString(in, demo.name) && ReadGroups(in, demo, place) &&
                     ReadOperators(in, place) && ReadMeshes(in, place) &&
                     ReadTextures(in, place) && ReadCurves(in, place);
  if (!whole && stop) *stop = place.stop;
  return whole;
}

//-----------------------------------------------------------------------------
// [SECTION] Save and load
//-----------------------------------------------------------------------------

bool SaveDemo(const std::string& fileName, const CDemo& demo) {
  // Written whole in memory first: the file is replaced only by a complete
  // document.
  std::ostringstream document;
  if (!WriteDemoDocument(document, demo)) return false;
  return Orka::Platform::ReplaceFile(fileName, document.str());
}

namespace {

// The line that says where a document stopped and what was kept of it.
std::string StopReport(const std::string& fileName, const DocumentReadStop& stop,
                       const CDemo& demo) {
  size_t effects = 0;
  for (const auto& group : demo.groups) effects += group->effects.size();
  return "ERROR: document " + fileName + " stops early in " + stop.where + " (the record at byte " +
         std::to_string(stop.offset) + "): " + stop.reason + "; kept " +
         Count(demo.groups.size(), "group", "groups") + " with " +
         Count(effects, "effect", "effects") + ", " +
         Count(NonNullCount(GetOperatorMap()), "operator", "operators") + ", " +
         Count(NonNullCount(GetMeshMap()), "mesh", "meshes") + ", " +
         Count(NonNullCount(GetTextureMap()), "texture", "textures") + ", " +
         Count(NonNullCount(GetCurveMap()), "curve", "curves") + "\n";
}

// After a read: the curves and the sync tracks enter the object registry,
// and the demo is prepared.
void FinishLoad(CDemo& demo) {
  for (const auto& [key, curve] : GetCurveMap()) {
    if (curve) Patterns::RegisterObject(key, curve);
  }
  EnterSyncTracks();
  Orka::Platform::TraceStartup("document read");
  demo.Prepare();
  Orka::Platform::TraceStartup("demo prepared");
}

}  // namespace

std::unique_ptr<CDemo> LoadDemo(const std::string& fileName) {
  // Only a regular file is a document: a folder opens as a stream on this
  // system, a FIFO would block the open and a device may never end.
  std::optional<std::string> bytes = Orka::Platform::ReadRegularFile(fileName, kDocumentFile);
  if (!bytes) {
    GetOperatorMap().clear();
    Patterns::ClearObjects();
    EnterSyncTracks();
    Orka::Platform::GetMessageBoxes().Show("File doesn't exist", "error");
    return std::make_unique<CDemo>();
  }
  return LoadDemoFromBytes(std::move(*bytes), fileName);
}

std::unique_ptr<CDemo> LoadDemoFromBytes(std::string bytes, const std::string& fileName) {
  auto demo = std::make_unique<CDemo>();
  GetOperatorMap().clear();
  Patterns::ClearObjects();

  // A document that stops early keeps what was read before the stop, and
  // says so.
  std::istringstream file(std::move(bytes), std::ios::binary);
  DocumentReadStop stop;
  if (!ReadDemoDocument(file, *demo, &stop))
    Orka::Platform::ErrorString(StopReport(fileName, stop, *demo));
  FinishLoad(*demo);
  // The editor refreshes its panels once it has taken the new demo.
  return demo;
}

std::unique_ptr<CDemo> ReloadDemo(const std::string& fileName) {
  std::optional<std::string> bytes = Orka::Platform::ReadRegularFile(fileName, kDocumentFile);
  if (!bytes) {
    Orka::Platform::ErrorString("ERROR: document " + fileName +
                                " changed and cannot be read; the demo plays on as it was\n");
    return nullptr;
  }
  // What the demo that plays now holds in the process-wide maps, to be put
  // back should the new document not read whole.
  const auto operators = GetOperatorMap();
  const auto meshes = GetMeshMap();
  const auto textures = GetTextureMap();
  const auto curves = GetCurveMap();
  const Patterns::ObjectRegistry registered = Patterns::RegisteredObjects();

  auto demo = std::make_unique<CDemo>();
  GetOperatorMap().clear();
  Patterns::ClearObjects();
  std::istringstream file(std::move(*bytes), std::ios::binary);
  DocumentReadStop stop;
  if (ReadDemoDocument(file, *demo, &stop)) {
    FinishLoad(*demo);
    return demo;
  }
  Orka::Platform::ErrorString(StopReport(fileName, stop, *demo));
  Orka::Platform::ErrorString("ERROR: document " + fileName +
                              " changed and does not read whole; the demo plays on as it was\n");
  demo.reset();
  GetOperatorMap() = operators;
  GetMeshMap() = meshes;
  GetTextureMap() = textures;
  GetCurveMap() = curves;
  Patterns::ClearObjects();
  for (const auto& [name, object] : registered) Patterns::RegisterObject(name, object);
  return nullptr;
}

void ResetDocumentObjects() {
  DocumentStore<CMosaMesh>().clear();
  DocumentStore<CTexture>().clear();
}

}  // namespace Mosa
