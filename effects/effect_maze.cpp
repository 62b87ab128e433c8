// The maze effect: the automaton drawn as a turning grid of one mesh.
#include "effects/effect_maze.h"

#include <string>

#include "effects/effect_drawing.h"
#include "effects/maze_automaton.h"
#include "engine/matrix.h"
#include "engine/zef.h"
#include "generators/mosa_mesh.h"

namespace Mosa {
namespace {

using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;
namespace Math = Orka::Math;

}  // namespace

CEffectMaze::CEffectMaze() {
  Strings::AddVariable("meshID", "KSC_box_box01");
  Strings::AddVariable("meshID2", "KSC_box_box01");
  Strings::AddVariable("textureID1", "null");
  Strings::AddVariable("textureID2", "null");
  // Reset refills the cells but leaves lastStep alone, so the first Render of a new effect still
  // measures its period from whatever time lastStep holds.
  GetMazeAutomaton().Reset();
}

void CEffectMaze::Activate() { GetMazeAutomaton().Step(); }

void CEffectMaze::Render(double localTime) {
  CMazeAutomaton& maze = GetMazeAutomaton();
  const double t = localTime;
  // With lastStep at 1.0 this steps for t above 1.15 or below 0.849. A longer gap still gives a
  // single step, and the step comes before the mesh check, so the automaton advances even while
  // nothing is drawn.
  if (maze.lastStep + kStepPeriod < t || t + kClockBack < maze.lastStep) {
    maze.lastStep = t;
    maze.Step();
  }

  CMosaMesh* mesh = FindMesh(Strings::GetValue("meshID"));
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!mesh || !FindMesh(Strings::GetValue("meshID2")) || !engine) return;

  const Math::Matrix turn = Math::MatrixRotationY(static_cast<float>(t));
  // Open cells lie lower than walls; marked cells are not drawn.
  const struct {
    int32_t value;
    const char* texture;
    float height;
  } kinds[2] = {{CMazeAutomaton::kOpen, "textureID1", kFloorHeight},
                {CMazeAutomaton::kWall, "textureID2", 0.0f}};
  // Cells one pitch apart: each kind's cells may go nearest first.
  const bool anyOrder = CopiesDrawInAnyOrder(*engine, *mesh, kCellPitch);
  for (const auto& kind : kinds) {
    const std::string texture = Strings::GetValue(kind.texture);
    // The list holds one kind at a time, so sorting cannot move a wall ahead of the floor or under
    // the other kind's texture.
    worlds_.clear();
    for (int k = 0; k < CMazeAutomaton::kSize; ++k) {
      for (int m = 0; m < CMazeAutomaton::kSize; ++m) {
        if (maze.cells[k][m] != kind.value) continue;
        // The translation is applied before the turn, so the grid rotates as one body about the
        // vertical axis through the origin. Index 0 lands at -10 and index 19 at 19 * 1.03 - 10 =
        // 9.57.
        worlds_.push_back(Math::MatrixMultiply(
            Math::MatrixTranslation(static_cast<float>(k) * kCellPitch + kGridOffset,
                                    kind.height,
                                    static_cast<float>(m) * kCellPitch + kGridOffset),
            turn));
      }
    }
    if (anyOrder) SortNearestFirst(&worlds_, engine->Eye(), &order_);
    for (const Math::Matrix& world : worlds_) {
      BindTexture(texture);
      engine->SetWorld(world);
      mesh->Draw(t, true);
    }
  }
}

}  // namespace Mosa
