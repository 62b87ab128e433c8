// CMazeAutomaton: the 20 x 20 cell automaton behind the maze effect. Walls
// spread to their upper and left neighbours, interior cells walled in on
// all eight sides open up, two random cells flip each step, and each step
// marks a start cell in the first column and a goal cell in the last.
// Every random number comes from the program's shared generator.
#pragma once

#include <array>
#include <cstdint>

namespace Mosa {

class CMazeAutomaton {
 public:
  static constexpr int kSize = 20;
  // Cell values.
  static constexpr int32_t kOpen = 0;
  static constexpr int32_t kWall = 1;
  static constexpr int32_t kStart = 2;
  static constexpr int32_t kGoal = -1;

  using Grid = std::array<std::array<int32_t, kSize>, kSize>;  // [row][column]

  // A fresh grid: all open, then three random walls (row drawn first).
  void Reset();
  // One step: two random cells (one opened, then one walled), Spread,
  // Carve, then the start and goal marks.
  void Step();

  // The deterministic parts of a step, for a look at each alone.
  // scratch = cells, with a wall wherever the cell, the one below it or
  // the one to its right is a wall.
  void Spread();
  // Interior cells take their value from scratch, and open up when all
  // eight neighbours in scratch are walls; border cells keep theirs.
  void Carve();

  Grid cells{};    // the automaton
  Grid scratch{};  // the spread grid of the last step
  double lastStep = 0.0;  // local time of the last time-driven step
};

// The automaton all maze effects share.
CMazeAutomaton& GetMazeAutomaton();

}  // namespace Mosa
