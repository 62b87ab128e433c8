// Mosa::IMeshModifier, one step of a mesh object's stack: it builds or
// deforms geometry into its own output and runs at most once per frame.
// CMeshModifier<T> gives each concrete kind its registered class name.
// DeformVertices is the common frame of the modifiers that move the
// vertices of their input.
#pragma once

#include <string>

#include "base/modifier.h"
#include "engine/mesh_geometry.h"
#include "patterns/auto_registered_factory.h"

namespace Mosa {

class IMeshModifier : public CModifier,
                      public Orka::Patterns::IAutoRegisteredFactory<IMeshModifier> {
 public:
  IMeshModifier() = default;

  // Computes this step from the previous step's result (the empty mesh for
  // the first step) and returns the result, normally &output.
  virtual Orka::Zef::CMeshGeometry* Apply(const Orka::Zef::CMeshGeometry* input) = 0;
  // Whether the step's last Apply read a file that has changed on disk
  // since, so that Apply would build something else now.
  virtual bool FileChanged() const { return false; }

  // The step's result for this frame: Apply the first time after the mark
  // was cleared, the cached output after that.
  Orka::Zef::CMeshGeometry* GetResult(const Orka::Zef::CMeshGeometry* input) {
    if (evaluated) return &output;
    evaluated = true;
    return Apply(input);
  }

  Orka::Zef::CMeshGeometry output;  // the step's own result
  bool evaluated = false;           // has run in the current frame
};

template <class T>
class CMeshModifier : public Orka::Patterns::CAutoRegisteredFactory<IMeshModifier, T> {};

// Moves every vertex of input into output: an input without vertices
// leaves output empty; otherwise output takes the input's vertex count and
// animation track, and vertex i of output is move(vertex i of input). When
// a buffer cannot be made or locked, output keeps what it has. Returns
// &output.
template <class Move>
Orka::Zef::CMeshGeometry* DeformVertices(const Orka::Zef::CMeshGeometry* input,
                                         Orka::Zef::CMeshGeometry& output, Move&& move) {
  if (input == &output) return &output;  // the same step twice in one chain
  if (!input || input->GetVertexCount() == 0) {
    output.Resize(0);
    output.Track().clear();
    return &output;
  }
  const uint32_t count = input->GetVertexCount();
  if (!output.Resize(count)) return &output;
  if (!input->LockReadOnly()) return &output;
  output.Track() = input->Track();
  if (output.Lock()) {
    const Orka::Platform::SceneVertex* from = input->GetVertices();
    Orka::Platform::SceneVertex* to = output.GetVertices();
    for (uint32_t i = 0; i < count; ++i) to[i] = move(from[i]);
    output.Unlock();
  }
  input->Unlock();
  return &output;
}

}  // namespace Mosa
