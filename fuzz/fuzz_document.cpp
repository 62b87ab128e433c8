// libFuzzer target of the demo document reader. Each input is read into a
// fresh demo and what loaded is written out; that document must read back
// whole, and from the second rewrite on the bytes must no longer change
// (the first rewrite may still drop a reference stored on a computed
// output: the reader leaves such variables to their owner). Every process-wide map,
// the object registry and the reader's objects are emptied between inputs,
// so runs stay deterministic and memory does not grow.
//
// Builders: a test effect with one parameter of each type, the operator,
// the texture modifiers and the mesh modifiers that compute from their
// input. The scene-file source is left out: it opens files named by the
// document, and its scene cache lives for the process (the scene reader
// has a fuzz target of its own).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "demo/curve.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "demo/effect.h"
#include "demo/modifier_operate.h"
#include "demo/mosa_modifier.h"
#include "generators/mesh_modifier_deform.h"
#include "generators/mesh_modifier_twist.h"
#include "generators/mesh_modifier_wave.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier_ant_invasion.h"
#include "generators/texture_modifier_empty_texture.h"
#include "generators/texture_modifier_file.h"
#include "generators/texture_modifier_render_target.h"
#include "patterns/builder.h"
#include "patterns/object_registry.h"
#include "platform/services/recording_services.h"

namespace {

namespace Patterns = Orka::Patterns;

class CFuzzEffect : public Mosa::CEffect<CFuzzEffect> {
 public:
  static constexpr const char* kClassName = "Mosa::CFuzzEffect";
  CFuzzEffect() {
    CParametrizableAgregation<float>::AddVariable("v1", 1.0f);
    CParametrizableAgregation<int>::AddVariable("count", 3);
    CParametrizableAgregation<bool>::AddVariable("loop", false);
    CParametrizableAgregation<std::string>::AddVariable("texture", "tex0");
    CParametrizableAgregation<Mosa::Vector3>::AddVariable("pos", Mosa::Vector3{0, 0, 0});
  }
};

struct Environment {
  Orka::Platform::ScopedRecordingServices services;
  Patterns::CBuilder<Mosa::IEffect, CFuzzEffect> effect;
  Patterns::CBuilder<Mosa::IMosaModifier, Mosa::CModifierOperate> operate;
  Patterns::CBuilder<Mosa::ITextureModifier, Mosa::CTextureModifierEmptyTexture> emptyTexture;
  Patterns::CBuilder<Mosa::ITextureModifier, Mosa::CTextureModifierFile> fileTexture;
  Patterns::CBuilder<Mosa::ITextureModifier, Mosa::CTextureModifierAntInvasion> antInvasion;
  Patterns::CBuilder<Mosa::ITextureModifier, Mosa::CTextureModifierRenderTarget> renderTarget;
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierDeform> deform;
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierTwist> twist;
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierWave> wave;
  Patterns::CBuilder<Mosa::IMeshModifier, Mosa::CMeshModifierMarchinCubes> marchinCubes;
};

void ResetState(Environment& environment) {
  Mosa::ResetCurves();
  Mosa::ResetOperators();
  Mosa::ResetDocumentObjects();
  Mosa::GetEffectRegistry().clear();
  Mosa::GetMeshMap().clear();
  Mosa::GetTextureMap().clear();
  Patterns::ClearObjects();
  environment.services.messageBoxes.shown.clear();
  environment.services.debugOutput.debug.clear();
  environment.services.debugOutput.printed.clear();
}

// Reads bytes into a fresh demo as a load does, then writes what loaded.
std::string ReadAndWrite(Environment& environment, const std::string& bytes, bool* complete) {
  ResetState(environment);
  auto demo = std::make_unique<Mosa::CDemo>();
  std::istringstream in(bytes);
  *complete = Mosa::ReadDemoDocument(in, *demo);
  std::ostringstream out;
  if (!Mosa::WriteDemoDocument(out, *demo)) std::abort();
  demo.reset();
  ResetState(environment);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Builders stay enrolled for the whole run.
  static Environment* environment = new Environment;
  bool complete = false;
  const std::string first =
      ReadAndWrite(*environment, std::string(reinterpret_cast<const char*>(data), size), &complete);
  bool firstComplete = false, secondComplete = false;
  const std::string second = ReadAndWrite(*environment, first, &firstComplete);
  const std::string third = ReadAndWrite(*environment, second, &secondComplete);
  if (!firstComplete || !secondComplete || third != second) {
    std::fprintf(stderr, "a written document did not read back the same (%zu, %zu, %zu bytes)\n",
                 first.size(), second.size(), third.size());
    std::abort();
  }
  return 0;
}
