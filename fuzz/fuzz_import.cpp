// libFuzzer target of mosa-import's own part: each input is checked as a
// glTF (text or binary) and as an OBJ before the model library would read
// it; a glTF the checks pass is read by Assimp from memory and converted,
// and the scene written must read back with as many models, within the
// scene-file limit that the conversion promises to keep.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <assimp/Importer.hpp>

#include "objects/object_io.h"
#include "objects/scene_impl.h"
#include "platform/services.h"
#include "tools/mosa_import/conversion.h"
#include "tools/mosa_import/raw_check.h"

namespace {

// The readers' and writers' trace is of no use here.
class Silent : public Orka::Platform::DebugOutput {
 public:
  void Debug(const std::string&) override {}
  void Print(const std::string&) override {}
};

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "import: %s\n", what);
  std::abort();
}

}  // namespace

// Assimp 5.2 loses a few bytes on some broken glTF files; that is the
// library's, not this program's, and would stop every run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Silent silent;
  Orka::Platform::SetDebugOutput(&silent);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)Mosa::Import::CheckObjFaces(bytes);
  const Mosa::Import::RawCheck check = Mosa::Import::CheckGltf(bytes, "");
  if (!check.refusal.empty()) return 0;
  if (check.triangles && Mosa::Import::SceneTooLarge(*check.triangles, 0)) return 0;

  Assimp::Importer importer;
  Mosa::Import::SetImportProperties(importer);
  const bool binary = size >= 4 && bytes.substr(0, 4) == "glTF";
  const aiScene* source =
      importer.ReadFileFromMemory(data, size, Mosa::Import::kImportSteps, binary ? "glb" : "gltf");
  if (!source || !source->mRootNode || (source->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) return 0;

  Mosa::Import::Conversion conversion;
  std::string error;
  if (!Mosa::Import::Convert(*source, 4.0f / 3.0f, &conversion, &error)) return 0;
  std::ostringstream out(std::ios::binary);
  if (!Orka::WriteAttributedObject(out, conversion.scene)) Broken("the scene does not write");
  const std::string written = out.str();
  if (written.size() > Orka::Objects::kSceneFile.maxBytes) Broken("the scene passes the limit");
  Orka::Objects::CScene back;
  if (!Orka::Objects::ReadScene(std::string_view(written), back)) Broken("the scene does not read");
  if (back.models->size() != conversion.scene.models->size()) Broken("models were lost");
  return 0;
}
