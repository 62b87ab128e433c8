// Mosa::RestoreDocumentInPlace: brings the live demo and the process-wide
// maps back to a demo document (a state of the editor's history) by
// changing only what differs. Effects, groups, operators, curves, mesh and
// texture objects and stack modifiers that the document names are kept as
// objects and take the document's values, so whatever points at them (the
// timeline's boxes, the thumbnails, the parameter list) stays valid and an
// unchanged texture or mesh is not made again; only what the document
// adds is made new. Effects it no longer holds are destroyed (they free
// their names; the editor finds what it shows again by name); groups,
// texture and mesh objects and stack modifiers it no longer holds are
// taken out and kept alive in a CRestoredObjects store, as the editor's
// own deletions keep them. An undo of a small edit to a demo
// like the sample takes about a millisecond (bench/edit_history.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "demo/demo.h"

namespace Mosa {

class CMosaMesh;
class CTexture;
class IMeshModifier;
class ITextureModifier;

// What restores made and what they took out, and what the editor made,
// replaced or removed: kept until the editor ends, since effects,
// thumbnails and the parameter list may still point at it.
struct CRestoredObjects {
  std::vector<std::unique_ptr<CDemo>> demos;
  std::vector<std::unique_ptr<CGroup>> groups;
  std::vector<std::unique_ptr<CTexture>> textures;
  std::vector<std::unique_ptr<CMosaMesh>> meshes;
  std::vector<std::unique_ptr<ITextureModifier>> textureModifiers;
  std::vector<std::unique_ptr<IMeshModifier>> meshModifiers;

  CRestoredObjects();
  ~CRestoredObjects();
  CRestoredObjects(const CRestoredObjects&) = delete;
  CRestoredObjects& operator=(const CRestoredObjects&) = delete;
};

// The current demo's document bytes, as a save would write them, without
// the writer's trace lines.
std::string DemoDocumentBytes(const CDemo& demo);

// The demo of document read as a load reads it (the maps and the object
// registry are emptied and refilled), without the reader's trace lines:
// for a state that cannot be brought back in place.
std::unique_ptr<CDemo> ReadDocumentState(const std::string& document);

// Changes demo and the maps to document. True when the demo then writes
// exactly document; false when document cannot be read whole or something
// could not be brought back in place: the caller then reads the document
// into a new demo instead (the demo may be part-way changed).
bool RestoreDocumentInPlace(CDemo& demo, const std::string& document, CRestoredObjects& store);

}  // namespace Mosa
