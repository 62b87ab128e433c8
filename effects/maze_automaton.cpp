// The maze automaton's steps.
#include "effects/maze_automaton.h"

#include "patterns/random.h"

namespace Mosa {
namespace {

using Orka::Patterns::Rand;
constexpr int N = CMazeAutomaton::kSize;

// One random cell, row drawn first, set to value.
void SetRandomCell(CMazeAutomaton::Grid& grid, int32_t value) {
  const int r = Rand() % N;
  const int c = Rand() % N;
  grid[r][c] = value;
}

}  // namespace

void CMazeAutomaton::Reset() {
  for (auto& row : cells) row.fill(kOpen);
  for (int k = 0; k < 3; ++k) SetRandomCell(cells, kWall);
}

void CMazeAutomaton::Spread() {
  // Each cell is copied when the walk reaches it, which overwrites the
  // marks an earlier wall left below and to its right: only the marks
  // upwards and leftwards survive.
  for (int r = 0; r < N; ++r) {
    for (int c = 0; c < N; ++c) {
      scratch[r][c] = cells[r][c];
      if (cells[r][c] != kWall) continue;
      if (r > 0) scratch[r - 1][c] = kWall;
      if (c > 0) scratch[r][c - 1] = kWall;
      if (r < N - 1) scratch[r + 1][c] = kWall;
      if (c < N - 1) scratch[r][c + 1] = kWall;
    }
  }
}

void CMazeAutomaton::Carve() {
  for (int r = 1; r < N - 1; ++r) {
    for (int c = 1; c < N - 1; ++c) {
      cells[r][c] = scratch[r][c];
      bool walledIn = true;
      for (int dr = -1; dr <= 1 && walledIn; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
          if ((dr != 0 || dc != 0) && scratch[r + dr][c + dc] != kWall) {
            walledIn = false;
            break;
          }
      if (walledIn) cells[r][c] = kOpen;
    }
  }
}

void CMazeAutomaton::Step() {
  SetRandomCell(cells, kOpen);
  SetRandomCell(cells, kWall);
  Spread();
  Carve();
  const int startRow = Rand() % N;
  const int goalRow = Rand() % N;
  cells[startRow][0] = kStart;
  cells[goalRow][N - 1] = kGoal;
}

CMazeAutomaton& GetMazeAutomaton() {
  static auto* automaton = new CMazeAutomaton;
  return *automaton;
}

}  // namespace Mosa
