// Loading a demo document into a fresh demo.
//
// To be completed with the document reader: for now an existing file is
// opened and closed without being read, so the fresh demo is what loads.
#pragma once

#include <memory>
#include <string>

#include "demo/demo.h"

namespace Mosa {

// The default document.
constexpr const char* kDemoDocumentName = "demo.dem";

// Loads fileName into a new demo and returns it (never null): empties the
// operator map and the object registry, reads the document, enters every
// curve of the curve map in the object registry and prepares the demo. A
// file that cannot be opened is reported ("File doesn't exist", caption
// "error") and leaves the new demo empty and unprepared.
std::unique_ptr<CDemo> LoadDemo(const std::string& fileName);

}  // namespace Mosa
