// The particle effect: a breathing spiral of one mesh.
#include "effects/effect_particle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/matrix.h"
#include "engine/zef.h"
#include "generators/mosa_mesh.h"
#include "patterns/random.h"

namespace Mosa {
namespace {

using Floats = Orka::Patterns::CParametrizableAgregation<float>;
using Ints = Orka::Patterns::CParametrizableAgregation<int>;
using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;
namespace Math = Orka::Math;

// Spiral angle per lap: the content was authored with this rounding of pi.
constexpr float kHalfTurn = 3.14f;

}  // namespace

std::vector<Math::TVector3<float>>& GetParticlePositions() {
  // Allocated on first use and never deleted, so the reference stays valid through program
  // shutdown.
  static auto* positions = new std::vector<Math::TVector3<float>>;
  return *positions;
}

void ResetParticlePositions() { GetParticlePositions().clear(); }

CEffectParticle::CEffectParticle() {
  Ints::AddVariable("type", kTypeNone);
  Floats::AddVariable("size", 5.0f);
  Floats::AddVariable("laps", 5.0f);
  Floats::AddVariable("radius", 1.0f);
  Floats::AddVariable("excentricity", 0.1f);
  Floats::AddVariable("cycle", 1.0f);
  Ints::AddVariable("particles", 200);
  Strings::AddVariable("mesh_id", "KSC_quartz_sting");

  auto& positions = GetParticlePositions();
  for (int a = -5; a <= 4; ++a) {
    for (int b = -10; b <= 9; ++b) {
      // 10 * 20 candidates, each kept about 19 times in 20, give 190 entries on average. The zeros
      // are placeholders: Render uses the table's length and writes the positions itself.
      if (Orka::Patterns::Rand() % 20 != 0) positions.push_back({0.0f, 0.0f, 0.0f});
    }
  }
}

void CEffectParticle::Render(double localTime) {
  Strings::CopyValue("mesh_id", &meshName_);
  CMosaMesh* mesh = FindMesh(meshName_);
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!mesh || !engine) return;
  const float laps = Floats::GetValue("laps");
  const float radius = Floats::GetValue("radius");
  const float excentricity = Floats::GetValue("excentricity");
  const float size = Floats::GetValue("size");
  const int requested = Ints::GetValue("particles");
  const float count = static_cast<float>(requested);
  const float cycle = Floats::GetValue("cycle");
  if (Ints::GetValue("type") == kTypeNone) return;

  const float t = static_cast<float>(localTime);
  const float a = t * cycle;
  // spin and swing run a quarter cycle apart, each between 0.9 and 1.1 at the default
  // excentricity, so the spiral stretches along x and z in turn.
  const float spin = std::sin(a) * excentricity + 1.0f;
  const float swing = std::cos(a) * excentricity + 1.0f;
  const Math::Matrix turn = Math::MatrixRotationY(-t);
  auto& positions = GetParticlePositions();
  // The signed comparison makes a negative "particles" draw nothing, and with zero the division by
  // count is never reached.
  for (std::size_t i = 0; i < positions.size() && static_cast<int64_t>(i) < requested; ++i) {
    // e is a share of the requested count, not of the table: with 200 requested and 190 entries
    // the last e is 189 / 200 = 0.945, and the spiral ends short of its top.
    const float e = static_cast<float>(i) * (1.0f / count);
    const float theta = e * laps * kHalfTurn;
    const Math::TVector3<float> p{spin * std::sin(theta) * radius, e * size - size * 0.5f,
                                  swing * std::cos(theta) * radius};
    positions[i] = p;
    // Each copy turns about its own axis, moves to p, then follows the turn of the whole spiral;
    // the table keeps p without that last turn.
    engine->SetWorld(Math::MatrixMultiply(
        Math::MatrixMultiply(Math::MatrixRotationY(-theta), Math::MatrixTranslation(p.x, p.y, p.z)),
        turn));
    mesh->Draw(0.0, true);
  }
}

}  // namespace Mosa
