// The objects of the demo's documents: curves, operators, mesh objects and
// texture objects. The process-wide maps and the object registry name them
// but do not own them; they are owned here from the read or the edit that
// made them until nothing uses them any more. A document read again (the
// player's reload on every save, the editor's Load Demo) replaces the maps'
// entries; ReleaseUnusedDocumentObjects then gives the earlier document's
// objects back, so a program that reloads all day keeps one document's
// worth of them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Orka::Patterns {
class CParametrizable;
}

namespace Mosa {

class CCurve;
class CDemo;
class CMosaMesh;
class CTexture;
class IMosaModifier;

// Takes ownership of an object made for the demo and returns it.
CCurve* KeepDocumentObject(std::unique_ptr<CCurve> curve);
IMosaModifier* KeepDocumentObject(std::unique_ptr<IMosaModifier> op);
CMosaMesh* KeepDocumentObject(std::unique_ptr<CMosaMesh> mesh);
CTexture* KeepDocumentObject(std::unique_ptr<CTexture> texture);

// What points at document objects besides the maps and the object
// registry: what an editor shows and has picked. A mesh or texture object
// is in use when it or one of its stack modifiers is named here.
struct DocumentObjectUsers {
  std::vector<const CTexture*> textures;
  std::vector<const CMosaMesh*> meshes;
  // Curves, operators and stack modifiers (a parameter list's subject).
  std::vector<const Orka::Patterns::CParametrizable*> parametrizables;
};

// Destroys every kept object that no map entry, no registry entry and no
// user names; each leaves the maps and the registry as it goes. Returns
// how many were destroyed.
size_t ReleaseUnusedDocumentObjects(const DocumentObjectUsers& users = {});

// After a load replaced the demo: destroys the replaced one (its groups
// and effects), then the document objects nothing uses any more, and hands
// the freed memory back to the system.
void ReleaseReplacedDemo(std::unique_ptr<CDemo> replaced, const DocumentObjectUsers& users = {});

// How many objects are kept now (tests, benchmarks).
size_t KeptDocumentObjectCount();

// Destroys every kept curve, or operator, or mesh and texture object,
// whatever uses them (tests and fuzzing, which need a clean process).
void DestroyKeptCurves();
void DestroyKeptOperators();
void DestroyKeptStackedObjects();

}  // namespace Mosa
