// A demo document as it stands in its file, without building a demo: the
// six sections as plain records (groups with their effect records,
// operators, mesh and texture objects with their stacks, curves with their
// key points), parameter blocks as variable records. Reading and writing
// them gives back every byte of a document, also for classes no builder
// makes, so tools can convert, inspect and rewrite documents; the program
// itself reads documents with ReadDemoDocument.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "patterns/parameter_block.h"
#include "patterns/vector3.h"

namespace Mosa {

struct EffectRecord {
  std::string className;
  std::string name;
  float start = 0.0f, end = 0.0f;
  int32_t layer = 0;
  Orka::Patterns::ParameterBlock parameters;
};

struct GroupRecord {
  std::string typeName = "CGroup";  // the reader does not look at it
  std::string name;
  double length = 0.0;
  std::vector<EffectRecord> effects;
};

struct OperatorRecord {
  std::string className;
  std::string name;
  Orka::Patterns::ParameterBlock parameters;
};

struct StackModifierRecord {
  std::string className;
  Orka::Patterns::ParameterBlock parameters;
};

// A mesh or texture object: its map key, its own name and its stack.
struct StackedObjectRecord {
  std::string key;
  std::string name;
  std::vector<StackModifierRecord> modifiers;
};

struct CurveRecord {
  std::string key;
  std::vector<Orka::Math::TVector3<float>> points;
  double start = 0.0, end = 0.0;
  float scale = 0.0f;
};

struct DocumentRecords {
  std::string name;
  std::vector<GroupRecord> groups;
  std::vector<OperatorRecord> operators;
  std::vector<StackedObjectRecord> meshes;
  std::vector<StackedObjectRecord> textures;
  std::vector<CurveRecord> curves;
  // Bytes after the last curve: no reader looks at them, a rewrite keeps
  // them.
  std::string trailing;
};

// Where a read of the records stopped.
struct RecordsStop {
  std::string where;    // e.g. "groups, group 2 \"intro\", effect 3"
  uint64_t offset = 0;  // byte offset of the field that could not be read
};

// Reads a whole document. False when the data ends inside a record (or a
// string cannot be held); stop then says where, and records holds every
// record read whole before it.
bool ReadDocumentRecords(std::istream& in, DocumentRecords& records, RecordsStop* stop);
// Writes the records; true when the stream took every byte.
bool WriteDocumentRecords(std::ostream& out, const DocumentRecords& records);

}  // namespace Mosa
