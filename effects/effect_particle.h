// Mosa::CEffectParticle: copies of one mesh placed on a spiral whose
// radius breathes with time, the whole spiral turning about the vertical
// axis. Every particle effect ever constructed adds about 190 entries to
// one process-wide position table, whose length bounds how many particles
// any of them draws.
#pragma once

#include <string>

#include <vector>

#include "demo/effect.h"
#include "patterns/vector3.h"

namespace Mosa {

class CEffectParticle : public CEffect<CEffectParticle> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectParticle";
  // "type" value that draws nothing.
  static constexpr int kTypeNone = 2;

  // Declares the parameters and appends this effect's entries to the
  // position table (one rand() draw per candidate entry).
  CEffectParticle();

  // One draw of the "mesh_id" mesh per particle; nothing with "type" 2 or
  // when the mesh map has no such mesh. Overwrites the table entries of
  // the particles drawn.
  void Render(double localTime) override;
 private:
  std::string meshName_;  // "mesh_id" as last read, its storage reused every frame
};

// The process-wide particle position table; never shortened.
std::vector<Orka::Math::TVector3<float>>& GetParticlePositions();
// Empties it (tests).
void ResetParticlePositions();

}  // namespace Mosa
