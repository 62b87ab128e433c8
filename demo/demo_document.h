// The demo document: the binary file that holds a whole demo, and its save
// and load. Six sections follow one another, each a count and as many
// records (all numbers little-endian, strings counted):
//
//   1 demo name
//   2 groups: "CGroup", name, length (f64), effects: class name, name,
//     start (f32), end (f32), layer (i32), parameter block
//   3 operators in key order: class name, name, parameter block
//   4 mesh objects in key order: key, name, stack: class name, parameters
//   5 texture objects in key order, the same shape
//   6 curves in key order: key, points (x, y, z as f32), start (f64),
//     end (f64), scale (f32)
//
// Writer and reader print one "RD array ..." line per counted array of
// groups, effects, stack modifiers and curve points.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "demo/demo.h"
#include "platform/regular_file.h"

namespace Mosa {

// The default document.
constexpr const char* kDemoDocumentName = "demo.dem";

// Writes the demo, the operator map, the mesh map, the texture map and the
// curve map. True when the stream took every byte. Null map entries are
// not written.
bool WriteDemoDocument(std::ostream& out, const CDemo& demo);

// Reads a document into demo (a fresh one) and the process-wide maps. The
// mesh, texture and curve maps are emptied first and refilled; the caller
// empties the operator map and the object registry (LoadDemo does).
// Effects, operators and curves enter the object registry under their
// names. Stops with false at the first record that cannot be read whole
// (the data ends, a string cannot be held) or that names a class nobody
// builds (an unknown effect class is reported in a message box), or at an
// operator whose name is taken. Whole records before the stop stay; a
// record cut short is dropped and nothing in it is used. The effects read
// whole into a group that stops stay registered, held by the demo outside
// its groups (CDemo::unlistedEffects).
// Where a read stopped: the record (e.g. "groups, group 2 \"intro\",
// effect 3"), the byte offset at which that record starts, and why.
struct DocumentReadStop {
  std::string where;
  uint64_t offset = 0;
  std::string reason;  // "the data ends inside it", "no effect class ..."
};
bool ReadDemoDocument(std::istream& in, CDemo& demo, DocumentReadStop* stop = nullptr);

// Writes the document to fileName, replacing the file only once the whole
// document is written (through a temporary file beside it, flushed to disk
// before it takes the name, and the folder flushed after), so neither a
// failed save nor a power loss costs the previous document or leaves an
// empty one. Reports nothing; false when the file could not be written or
// flushed (errno then says why, when a system call failed).
bool SaveDemo(const std::string& fileName, const CDemo& demo);

// Loads fileName into a new demo and returns it (never null): empties the
// operator map and the object registry, reads the document, enters every
// curve of the curve map in the object registry and prepares the demo. A
// file that cannot be opened is reported ("File doesn't exist", caption
// "error") and leaves the new demo empty and unprepared; so is anything
// that is not a regular file (a folder, a FIFO, a device) or is larger
// than kDocumentFile allows, after a line on the debug output that names
// the file and says why. A document that stops early keeps what was read
// before the stop, and is prepared; a line on the debug output names the
// file, the record it stopped in, its byte offset, why, and what was kept.
std::unique_ptr<CDemo> LoadDemo(const std::string& fileName);

// LoadDemo for a document already in memory (an editor's history state):
// the same steps after the file is read; fileName only names the document
// in the report of one that stops early.
std::unique_ptr<CDemo> LoadDemoFromBytes(std::string bytes, const std::string& fileName);

// Loads fileName again after it changed on disk, as LoadDemo does, into a
// new demo that replaces the one playing; null when it does not read whole
// (it is being written, or is broken). The process-wide maps and the
// object registry then hold what they held before, so the demo playing
// plays on; lines on the debug output say why.
std::unique_ptr<CDemo> ReloadDemo(const std::string& fileName);

// Documents are read whole, from regular files of at most 256 MiB: a
// document of a hundred thousand effects takes a few megabytes.
inline constexpr Orka::Platform::FileKind kDocumentFile{"document", uint64_t{256} << 20};

// Destroys every mesh and texture object the reader made (they leave the
// maps as they go). Loading keeps the objects of earlier documents alive,
// so this is for tests and fuzzing, which need a clean process.
void ResetDocumentObjects();

}  // namespace Mosa
