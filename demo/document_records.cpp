// The demo document's records, read and written field by field.
#include "demo/document_records.h"

#include <iterator>
#include <utility>

#include "patterns/binary_io.h"

namespace Mosa {

namespace Patterns = Orka::Patterns;

namespace {

// Reads fields while keeping the offset of the field being read and a
// description of the record it belongs to, for the report of a stop.
class FieldReader {
 public:
  explicit FieldReader(std::istream& in) : in_(in) {}

  // Marks the start of the next field and reads it with read(in, value).
  template <class Read, class Value>
  bool Field(Read&& read, Value& value) {
    // The offset is taken before the read, because a failed read may already have consumed part of
    // the field. If a 4-byte count starts at offset 10 and the data ends at 12, the stop reports
    // 10.
    Mark();
    return read(in_, value);
  }
  bool String(std::string& text) { return Field(Patterns::ReadCountedBytes, text); }
  bool U32(uint32_t& value) { return Field(Patterns::ReadU32, value); }
  bool Parameters(Patterns::ParameterBlock& block) {
    Mark();
    return Patterns::ReadParameterBlock(in_, block);
  }

  std::istream& Stream() { return in_; }
  uint64_t Offset() const { return offset_; }
  // The section readers set this before they read: first with the record's number alone, then with
  // its name once that is known. It is left as it stands when a read fails, so it describes the
  // record that failed.
  std::string where;

 private:
  void Mark() {
    // tellg gives -1 once the stream has failed or when it cannot tell its position. The last
    // known offset is then kept rather than turned into a huge unsigned number.
    const std::streamoff position = in_.tellg();
    if (position >= 0) offset_ = static_cast<uint64_t>(position);
  }

  std::istream& in_;
  uint64_t offset_ = 0;
};

// The index counts from 0 and the text from 1: kind "effect", index 2 and name "glow" give effect
// 3 "glow".
std::string Named(const char* kind, size_t index, const std::string& name) {
  return std::string(kind) + " " + std::to_string(index + 1) + " \"" + name + "\"";
}

bool ReadFloatField(std::istream& in, float& value) { return Patterns::ReadFloat(in, value); }
bool ReadDoubleField(std::istream& in, double& value) { return Patterns::ReadDouble(in, value); }
bool ReadI32Field(std::istream& in, int32_t& value) { return Patterns::ReadI32(in, value); }
// A point is one field to the reader, so a stop at its y or z reports the offset at which the
// point starts.
bool ReadPoint(std::istream& in, Orka::Math::TVector3<float>& value) {
  return Patterns::ReadValue(in, value);
}

// A group joins the list only after its last effect is read. When effect 3 is cut short, effects 1
// and 2 go with the unfinished group, while earlier groups stay.
bool ReadGroups(FieldReader& reader, std::vector<GroupRecord>& groups) {
  reader.where = "groups";
  uint32_t count = 0;
  if (!reader.U32(count)) return false;
  for (uint32_t index = 0; index < count; ++index) {
    GroupRecord group;
    reader.where = "groups, group " + std::to_string(index + 1);
    if (!reader.String(group.typeName) || !reader.String(group.name)) return false;
    reader.where = "groups, " + Named("group", index, group.name);
    uint32_t effectCount = 0;
    if (!reader.Field(ReadDoubleField, group.length) || !reader.U32(effectCount)) return false;
    // Each effect overwrites reader.where, so the group's part is kept apart. Appending to
    // reader.where itself would pile up "effect 1, effect 2, effect 3" as the loop runs.
    const std::string groupWhere = reader.where;
    // The count is only a loop bound and reserves nothing, so a damaged, huge count ends at the
    // first effect that cannot be read.
    for (uint32_t slot = 0; slot < effectCount; ++slot) {
      EffectRecord effect;
      reader.where = groupWhere + ", effect " + std::to_string(slot + 1);
      if (!reader.String(effect.className) || !reader.String(effect.name)) return false;
      reader.where = groupWhere + ", " + Named("effect", slot, effect.name);
      if (!reader.Field(ReadFloatField, effect.start) || !reader.Field(ReadFloatField, effect.end) ||
          !reader.Field(ReadI32Field, effect.layer) || !reader.Parameters(effect.parameters)) {
        return false;
      }
      group.effects.push_back(std::move(effect));
    }
    groups.push_back(std::move(group));
  }
  return true;
}

// The class name is kept as text and no builder is asked, so operators of unknown classes are read
// like the others.
bool ReadOperators(FieldReader& reader, std::vector<OperatorRecord>& operators) {
  reader.where = "operators";
  uint32_t count = 0;
  if (!reader.U32(count)) return false;
  for (uint32_t index = 0; index < count; ++index) {
    OperatorRecord record;
    reader.where = "operators, operator " + std::to_string(index + 1);
    if (!reader.String(record.className) || !reader.String(record.name)) return false;
    reader.where = "operators, " + Named("operator", index, record.name);
    if (!reader.Parameters(record.parameters)) return false;
    operators.push_back(std::move(record));
  }
  return true;
}

// Serves both meshes and textures, which share one layout; section and kind only word the report
// of a stop. The key is read first and is what a report shows, not the object's own name.
bool ReadStackedObjects(FieldReader& reader, const char* section, const char* kind,
                        std::vector<StackedObjectRecord>& objects) {
  reader.where = section;
  uint32_t count = 0;
  if (!reader.U32(count)) return false;
  for (uint32_t index = 0; index < count; ++index) {
    StackedObjectRecord object;
    reader.where = std::string(section) + ", " + kind + " " + std::to_string(index + 1);
    if (!reader.String(object.key)) return false;
    reader.where = std::string(section) + ", " + Named(kind, index, object.key);
    uint32_t modifierCount = 0;
    if (!reader.String(object.name) || !reader.U32(modifierCount)) return false;
    const std::string objectWhere = reader.where;
    for (uint32_t slot = 0; slot < modifierCount; ++slot) {
      StackModifierRecord modifier;
      // Modifiers carry no instance name in the document, so a report can give only their number.
      reader.where = objectWhere + ", modifier " + std::to_string(slot + 1);
      if (!reader.String(modifier.className) || !reader.Parameters(modifier.parameters)) {
        return false;
      }
      object.modifiers.push_back(std::move(modifier));
    }
    objects.push_back(std::move(object));
  }
  return true;
}

bool ReadCurves(FieldReader& reader, std::vector<CurveRecord>& curves) {
  reader.where = "curves";
  uint32_t count = 0;
  if (!reader.U32(count)) return false;
  for (uint32_t index = 0; index < count; ++index) {
    CurveRecord curve;
    reader.where = "curves, curve " + std::to_string(index + 1);
    if (!reader.String(curve.key)) return false;
    reader.where = "curves, " + Named("curve", index, curve.key);
    uint32_t pointCount = 0;
    if (!reader.U32(pointCount)) return false;
    // Grown point by point: the count alone never sizes the list.
    for (uint32_t point = 0; point < pointCount; ++point) {
      Orka::Math::TVector3<float> value{};
      if (!reader.Field(ReadPoint, value)) return false;
      curve.points.push_back(value);
    }
    if (!reader.Field(ReadDoubleField, curve.start) || !reader.Field(ReadDoubleField, curve.end) ||
        !reader.Field(ReadFloatField, curve.scale)) {
      return false;
    }
    curves.push_back(std::move(curve));
  }
  return true;
}

// Must write in the order ReadStackedObjects reads: key, name, modifier count, then class name and
// parameters per modifier. Each count comes from the list itself, so it matches the records that
// follow.
void WriteStackedObjects(std::ostream& out, const std::vector<StackedObjectRecord>& objects) {
  Patterns::WriteU32(out, static_cast<uint32_t>(objects.size()));
  for (const StackedObjectRecord& object : objects) {
    Patterns::WriteCountedString(out, object.key);
    Patterns::WriteCountedString(out, object.name);
    Patterns::WriteU32(out, static_cast<uint32_t>(object.modifiers.size()));
    for (const StackModifierRecord& modifier : object.modifiers) {
      Patterns::WriteCountedString(out, modifier.className);
      Patterns::WriteParameterBlock(out, modifier.parameters);
    }
  }
}

}  // namespace

// The lists are appended to, not cleared, so pass a fresh DocumentRecords. On false, trailing is
// left untouched.
bool ReadDocumentRecords(std::istream& in, DocumentRecords& records, RecordsStop* stop) {
  FieldReader reader(in);
  reader.where = "demo name";
  // The calls stand in the order of the sections in the file. The chain ends at the first failure,
  // so no later section overwrites where and the offset before they are copied to stop.
  const bool whole = reader.String(records.name) && ReadGroups(reader, records.groups) &&
                     ReadOperators(reader, records.operators) &&
                     ReadStackedObjects(reader, "meshes", "mesh", records.meshes) &&
                     ReadStackedObjects(reader, "textures", "texture", records.textures) &&
                     ReadCurves(reader, records.curves);
  if (!whole) {
    if (stop) *stop = RecordsStop{reader.where, reader.Offset()};
    return false;
  }
  // Takes the rest byte for byte, whitespace included, since stream buffer iterators skip nothing.
  records.trailing.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Mirrors ReadDocumentRecords field for field; a change to one needs the same change in the other.
// No step checks the stream: a failed stream keeps its fail state, so the single test at the end
// covers every write.
bool WriteDocumentRecords(std::ostream& out, const DocumentRecords& records) {
  Patterns::WriteCountedString(out, records.name);
  Patterns::WriteU32(out, static_cast<uint32_t>(records.groups.size()));
  for (const GroupRecord& group : records.groups) {
    Patterns::WriteCountedString(out, group.typeName);
    Patterns::WriteCountedString(out, group.name);
    Patterns::WriteDouble(out, group.length);
    Patterns::WriteU32(out, static_cast<uint32_t>(group.effects.size()));
    for (const EffectRecord& effect : group.effects) {
      Patterns::WriteCountedString(out, effect.className);
      Patterns::WriteCountedString(out, effect.name);
      Patterns::WriteFloat(out, effect.start);
      Patterns::WriteFloat(out, effect.end);
      Patterns::WriteI32(out, effect.layer);
      Patterns::WriteParameterBlock(out, effect.parameters);
    }
  }
  Patterns::WriteU32(out, static_cast<uint32_t>(records.operators.size()));
  for (const OperatorRecord& record : records.operators) {
    Patterns::WriteCountedString(out, record.className);
    Patterns::WriteCountedString(out, record.name);
    Patterns::WriteParameterBlock(out, record.parameters);
  }
  WriteStackedObjects(out, records.meshes);
  WriteStackedObjects(out, records.textures);
  Patterns::WriteU32(out, static_cast<uint32_t>(records.curves.size()));
  for (const CurveRecord& curve : records.curves) {
    Patterns::WriteCountedString(out, curve.key);
    Patterns::WriteU32(out, static_cast<uint32_t>(curve.points.size()));
    for (const auto& point : curve.points) Patterns::WriteValue(out, point);
    Patterns::WriteDouble(out, curve.start);
    Patterns::WriteDouble(out, curve.end);
    Patterns::WriteFloat(out, curve.scale);
  }
  out.write(records.trailing.data(), static_cast<std::streamsize>(records.trailing.size()));
  // The stream is not flushed here, so bytes may still sit in its buffer when this returns true.
  return !out.fail();
}

}  // namespace Mosa
