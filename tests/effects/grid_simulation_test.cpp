// The grid simulation effects: the maze automaton's steps, marks and
// clock, the maze's draws per cell, the marching-squares cases and the
// segment cap of the charge field, and the fluid effect's contour lines.
//
// [SECTION] Maze automaton
// [SECTION] Maze effect
// [SECTION] Charge field
// [SECTION] Fluid effect
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "effects/charge_field.h"
#include "effects/draw_order.h"
#include "effects/effect_fluid_dynamics.h"
#include "effects/effect_maze.h"
#include "effects/maze_automaton.h"
#include "engine/matrix.h"
#include "procedural_fixture.h"

namespace Mosa::Testing {
namespace {

using Platform::CallKind;
using Cell = std::pair<int, int>;  // row, column

// The program's generator, replayed from its start, for the cells a step
// must touch.
class ReplayedGenerator {
 public:
  // A linear congruential step: unsigned arithmetic wraps modulo 2^32 and bits 16 to 30 are the
  // result, so values run from 0 to 32767. From state 1 the first two are 41 and 18467.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  // One draw gives one coordinate, 0 to 19. The draws 41 and 18467 become 1 and 7.
  int NextCell() { return Next() % 20; }

 private:
  // The replay matches the program's generator only if that one was reset too and nothing has
  // drawn from it since.
  uint32_t state_ = 1;
};

// Collects the positions that hold one value. The result is an ordered set, so comparing it with
// an expected set checks that those cells hold the value and that no other cell does.
std::set<Cell> CellsOf(const CMazeAutomaton::Grid& grid, int32_t value) {
  std::set<Cell> cells;
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 20; ++c)
      if (grid[r][c] == value) cells.insert({r, c});
  return cells;
}

//-----------------------------------------------------------------------------
// [SECTION] Maze automaton
//-----------------------------------------------------------------------------

TEST(MazeAutomatonTest, ASingleWallSpreadsUpAndLeft) {
  // A cell turns into a wall when its right or lower neighbour is one, so (5, 5) reaches (5, 4)
  // and (4, 5). Only one cell is gained per pass: (4, 4) would join them if the spread read its
  // own output instead of the old grid.
  CMazeAutomaton maze;
  maze.cells[5][5] = CMazeAutomaton::kWall;
  maze.Spread();
  maze.Carve();
  EXPECT_EQ(CellsOf(maze.cells, CMazeAutomaton::kWall),
            (std::set<Cell>{{5, 5}, {4, 5}, {5, 4}}));
}

TEST(MazeAutomatonTest, BorderCellsKeepTheirValues) {
  CMazeAutomaton maze;
  maze.cells[0][5] = CMazeAutomaton::kWall;   // would spread left along row 0
  maze.cells[1][19] = CMazeAutomaton::kWall;  // would spread up into row 0
  maze.Spread();
  maze.Carve();
  // (1, 18) is an inner cell and takes the wall from its right neighbour. (0, 4) and (0, 19) have
  // a wall beside or below them as well, but they lie on the border and stay open.
  EXPECT_EQ(CellsOf(maze.cells, CMazeAutomaton::kWall),
            (std::set<Cell>{{0, 5}, {1, 19}, {1, 18}}));
}

class WalledInCellTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(WalledInCellTest, OpensWhateverItsOwnValue) {
  CMazeAutomaton maze;
  // The scratch grid is filled by hand and Spread is left out, so this tests Carve alone: it reads
  // the scratch grid and writes its result to cells.
  for (auto& row : maze.scratch) row.fill(CMazeAutomaton::kOpen);
  for (int r = 7; r <= 9; ++r)
    for (int c = 7; c <= 9; ++c) maze.scratch[r][c] = CMazeAutomaton::kWall;
  maze.scratch[8][8] = GetParam();
  maze.Carve();
  EXPECT_EQ(maze.cells[8][8], CMazeAutomaton::kOpen);
  // Its neighbours are not walled in themselves and stay walls.
  EXPECT_EQ(maze.cells[7][7], CMazeAutomaton::kWall);
  // A corner of the block such as (9, 9) has open neighbours outside the block, so it isn't closed
  // in and Carve keeps it.
  EXPECT_EQ(maze.cells[9][9], CMazeAutomaton::kWall);
}

// The centre is tried with each of the four cell values. The result is open every time, so the
// rule depends on the neighbours and not on the cell itself.
INSTANTIATE_TEST_SUITE_P(OwnValues, WalledInCellTest,
                         ::testing::Values(CMazeAutomaton::kOpen, CMazeAutomaton::kWall,
                                           CMazeAutomaton::kStart, CMazeAutomaton::kGoal));

TEST(MazeAutomatonTest, AFullNeighbourhoodAfterTheSpreadOpensTheCentre) {
  CMazeAutomaton maze;
  // Walls that spread over the whole 3 x 3 block around (8, 8), which is
  // open itself.
  for (const Cell& cell : {Cell{7, 8}, Cell{8, 7}, Cell{8, 9}, Cell{9, 8}, Cell{9, 9}})
    maze.cells[cell.first][cell.second] = CMazeAutomaton::kWall;
  // Four cells are filled here: (7, 7) from (7, 8), (7, 9) from (8, 9), (9, 7) from (9, 8), and
  // the centre from (8, 9) or (9, 8).
  maze.Spread();
  for (int r = 7; r <= 9; ++r)
    for (int c = 7; c <= 9; ++c) ASSERT_EQ(maze.scratch[r][c], CMazeAutomaton::kWall);
  // The centre has just become a wall, but with eight walls around it in the scratch grid it is
  // opened again. Carving must therefore look at the grid after the spread, not before it.
  maze.Carve();
  EXPECT_EQ(maze.cells[8][8], CMazeAutomaton::kOpen);
}

TEST(MazeAutomatonTest, ResetAndStepDrawTheirCellsInOrder) {
  // The generator is shared by the whole program, so it has to return to its start before the
  // replay can follow it.
  Orka::Patterns::ResetRandom();
  ReplayedGenerator replay;
  CMazeAutomaton maze;
  maze.Reset();
  std::set<Cell> walls;
  for (int k = 0; k < 3; ++k) {
    // The row is drawn before the column, three times over. The first six draws give the walls (1,
    // 7), (14, 0) and (9, 4). Two equal positions would merge in the set, just as they would in
    // the grid.
    const int r = replay.NextCell();
    walls.insert({r, replay.NextCell()});
  }
  EXPECT_EQ(CellsOf(maze.cells, CMazeAutomaton::kWall), walls);

  // The step's own draws: a cell opened, a cell walled, then the marks.
  CMazeAutomaton expected = maze;
  // Declarators in one declaration are evaluated from left to right, so the row is again drawn
  // first. These draws are 11478 and 29358, which open (18, 18); the next two, 26962 and 24464,
  // wall (2, 4).
  const int openRow = replay.NextCell(), openColumn = replay.NextCell();
  const int wallRow = replay.NextCell(), wallColumn = replay.NextCell();
  // The cell is opened before the other is walled, so if both draws name the same cell it ends up
  // a wall.
  expected.cells[openRow][openColumn] = CMazeAutomaton::kOpen;
  expected.cells[wallRow][wallColumn] = CMazeAutomaton::kWall;
  expected.Spread();
  expected.Carve();
  // The marks are set after Spread and Carve, so neither pass of this step can alter them. Both
  // rows come out as 5 here, from 5705 and 28145; the columns differ, so one mark can't overwrite
  // the other.
  const int startRow = replay.NextCell(), goalRow = replay.NextCell();
  expected.cells[startRow][0] = CMazeAutomaton::kStart;
  expected.cells[goalRow][19] = CMazeAutomaton::kGoal;

  maze.Step();
  // Comparing whole grids also catches a change in a cell that none of the draws named.
  EXPECT_EQ(maze.cells, expected.cells);
  EXPECT_EQ(maze.cells[startRow][0], CMazeAutomaton::kStart);
  EXPECT_EQ(maze.cells[goalRow][19], CMazeAutomaton::kGoal);
  // The generator is exactly where the replay is.
  EXPECT_EQ(Orka::Patterns::Rand(), replay.Next());
}

TEST(MazeAutomatonTest, MarksStayOnTheBorderColumnsAcrossSteps) {
  Orka::Patterns::ResetRandom();
  CMazeAutomaton maze;
  maze.Reset();
  // Marks from earlier steps can remain in the border columns, so many steps give them a chance to
  // leak inwards if Spread or Carve ever copied a mark into an inner cell.
  for (int k = 0; k < 50; ++k) maze.Step();
  for (int r = 0; r < 20; ++r)
    for (int c = 1; c < 19; ++c) {
      EXPECT_NE(maze.cells[r][c], CMazeAutomaton::kStart) << r << ", " << c;
      EXPECT_NE(maze.cells[r][c], CMazeAutomaton::kGoal) << r << ", " << c;
    }
  // The last thing a step does to the grid is to write its two marks, so at least the latest start
  // and goal must be there.
  EXPECT_FALSE(CellsOf(maze.cells, CMazeAutomaton::kStart).empty());
  EXPECT_FALSE(CellsOf(maze.cells, CMazeAutomaton::kGoal).empty());
}

//-----------------------------------------------------------------------------
// [SECTION] Maze effect
//-----------------------------------------------------------------------------

TEST_F(RecordingEffectsTest, AMazeEffectResetsTheSharedGrid) {
  // Puts a value into the shared grid that a reset never leaves there. If the constructor didn't
  // reset, the sum of walls and open cells below would be 399.
  GetMazeAutomaton().cells[3][3] = CMazeAutomaton::kStart;
  CEffectMaze effect;
  EXPECT_EQ(CellsOf(GetMazeAutomaton().cells, CMazeAutomaton::kWall).size() +
                CellsOf(GetMazeAutomaton().cells, CMazeAutomaton::kOpen).size(),
            400u);
  // Three walls are drawn, but draws may fall on the same cell, so three is an upper bound and not
  // the exact count.
  EXPECT_LE(CellsOf(GetMazeAutomaton().cells, CMazeAutomaton::kWall).size(), 3u);
}

struct ClockCase {
  double last;    // local time of the last step
  double t;       // local time of the frame
  bool steps;
};

class MazeClockTest : public RecordingEffectsTest,
                      public ::testing::WithParamInterface<ClockCase> {};

TEST_P(MazeClockTest, StepsAfterThePeriodOrWhenTheClockGoesBack) {
  const ClockCase c = GetParam();
  CEffectMaze effect;
  // Constructing the effect resets the shared automaton, so the clock is set and the grid copied
  // only afterwards.
  GetMazeAutomaton().lastStep = c.last;
  const CMazeAutomaton::Grid before = GetMazeAutomaton().cells;
  effect.Render(c.t);  // no meshes: the step still runs, nothing is drawn
  // An exact comparison works because the frame time is stored as it is, not computed. A frame
  // without a step must leave the old time, or short frames would keep putting the next step off.
  EXPECT_EQ(GetMazeAutomaton().lastStep, c.steps ? c.t : c.last);
  if (c.steps) {
    // A step is certain to change this grid: after the reset it has no marks, and the step adds a
    // start and a goal.
    EXPECT_NE(GetMazeAutomaton().cells, before);
  } else {
    EXPECT_EQ(GetMazeAutomaton().cells, before);
  }
  EXPECT_TRUE(MeshDraws().empty());
}

// A gap of 0.1 in either direction leaves the grid alone and a gap of 0.2 steps it. As doubles,
// 1.2 - 1.0 and 1.0 - 0.8 both come out slightly below 0.2, so the limit has to lie under that
// value for these cases to step.
INSTANTIATE_TEST_SUITE_P(Times, MazeClockTest,
                         ::testing::Values(ClockCase{1.0, 1.1, false},
                                           ClockCase{1.0, 1.2, true},
                                           ClockCase{1.0, 0.9, false},   // back, but little
                                           ClockCase{1.0, 0.8, true},    // back by 0.2 s
                                           ClockCase{0.0, 0.0, false}));

// Open cells, then walls, turned about Y; each kind in grid order while
// blending makes the order show, nearest the eye first while the depth test
// alone decides what each pixel shows.
TEST_F(RecordingEffectsTest, MazeDrawsOpenCellsThenWallsTurnedAboutY) {
  // Both mesh parameters default to this name, so one mesh serves for open cells and walls.
  CTestMesh box("KSC_box_box01");
  // The eye is off the grid's centre, so nearest first differs from plain grid order and the two
  // passes can be told apart.
  engine.Eye() = {-14.0f, 12.0f, 3.0f, 0.0f};
  namespace M = Orka::Math;
  for (const bool blending : {true, false}) {
    SCOPED_TRACE(blending ? "blending" : "depth only");
    ResetSimulationState();
    device.SetRenderState(Platform::RenderState::kAlphaBlendEnable, blending ? 1 : 0);
    CEffectMaze effect;
    // Activation matters here: the constructor leaves only open and wall cells, and the marks that
    // keep the draw count below 400 come from activating. The grid is copied after it for the same
    // reason.
    effect.Activate();
    const CMazeAutomaton::Grid cells = GetMazeAutomaton().cells;
    const double t = 0.1;  // no time-driven step yet
    device.ClearLog();
    effect.Render(t);
    // The expected list is built from the copy, so the render must not have stepped the grid.
    ASSERT_EQ(GetMazeAutomaton().cells, cells);

    std::vector<Platform::Matrix> expected;
    const Platform::Matrix turn = M::MatrixRotationY(static_cast<float>(t));
    // The order of this list is the expected draw order: open cells, lowered by 1.1 to lie as a
    // floor, and then walls at height 0. Marks match neither value and so add nothing.
    for (const auto& [value, height] : {std::pair{CMazeAutomaton::kOpen, -1.1f},
                                        std::pair{CMazeAutomaton::kWall, 0.0f}}) {
      std::vector<Platform::Matrix> kind;
      // Cell (0, 0) lies at x = z = -10 and cell (19, 19) at 19 * 1.03 - 10 = 9.57. The
      // translation comes before the turn, so the grid turns as a whole about the origin and not
      // each box about itself.
      for (int k = 0; k < 20; ++k)
        for (int m = 0; m < 20; ++m)
          if (cells[k][m] == value)
            kind.push_back(M::MatrixMultiply(
                M::MatrixTranslation(k * 1.03f - 10.0f, height, m * 1.03f - 10.0f), turn));
      NearestFirstScratch scratch;
      // Each kind is sorted on its own, after the turn, so walls still follow open cells even when
      // a wall is nearer to the eye.
      if (!blending) SortNearestFirst(&kind, engine.Eye(), &scratch);
      expected.insert(expected.end(), kind.begin(), kind.end());
    }
    const auto draws = MeshDraws();
    // Equal sizes are asserted first because the loop below indexes both lists with the same i.
    ASSERT_EQ(draws.size(), expected.size());
    EXPECT_LT(draws.size(), 400u);  // the start and goal marks are not drawn
    for (size_t i = 0; i < draws.size(); ++i)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          ASSERT_NEAR(draws[i].draw.world.m[r][c], expected[i].m[r][c], 1e-5f) << i;
  }
}

TEST_F(RecordingEffectsTest, MazeBindsTheFloorTextureToOpenCellsAndTheWallTextureToWalls) {
  CTestMesh box("KSC_box_box01");
  CEffectMaze effect;
  SetParameter(effect, "textureID1", std::string("floor"));
  SetParameter(effect, "textureID2", std::string("wall"));
  const Platform::Texture* floor = AddTextureObject("floor");
  const Platform::Texture* wall = AddTextureObject("wall");
  effect.Activate();
  effect.Render(0.1);
  const size_t open = CellsOf(GetMazeAutomaton().cells, CMazeAutomaton::kOpen).size();
  const size_t walls = CellsOf(GetMazeAutomaton().cells, CMazeAutomaton::kWall).size();
  // Without a wall the texture check below would pass even if the wall texture were never bound.
  ASSERT_GT(walls, 0u);
  const auto draws = MeshDraws();
  // Open cells come first, so the count of open cells is the index of the first wall draw.
  ASSERT_EQ(draws.size(), open + walls);
  for (size_t i = 0; i < draws.size(); ++i)
    ASSERT_EQ(draws[i].draw.texture0, i < open ? floor : wall) << "draw " << i;
}

TEST_F(RecordingEffectsTest, MazeWithoutItsSecondMeshDrawsNothing) {
  CTestMesh box("KSC_box_box01");
  CEffectMaze effect;
  // The first mesh exists, yet the open cells aren't drawn either: one missing mesh suppresses the
  // whole effect.
  SetParameter(effect, "meshID2", std::string("missing"));
  effect.Render(0.0);
  EXPECT_TRUE(MeshDraws().empty());
}

//-----------------------------------------------------------------------------
// [SECTION] Charge field
//-----------------------------------------------------------------------------

TEST(ChargeFieldTest, OppositeCornersInsideGiveTwoSegmentsInOrder) {
  // Two is the most a cell can give, so callers provide room for two. The corners are passed as
  // top left, top right, bottom left, bottom right, with y growing downwards.
  CFieldSegment segments[2];
  ASSERT_EQ(CChargeField::CellSegments(true, false, false, true, segments), 2);
  // (1, 2): top midpoint to left midpoint; (3, 0): bottom to right.
  EXPECT_EQ(segments[0], (CFieldSegment{0.5f, 0.0f, 0.0f, 0.5f}));
  EXPECT_EQ(segments[1], (CFieldSegment{0.5f, 1.0f, 1.0f, 0.5f}));
}

TEST(ChargeFieldTest, EveryCornerPatternGivesItsEdgePairsInOrder) {
  // Edge midpoints of the unit cell: right, top, left, bottom.
  const struct {
    float x, y;
  } edge[4] = {{1.0f, 0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 1.0f}};
  // The pairs are edge indices, from and to. With 0 0 0 1 only the bottom right corner is inside,
  // so the line runs from bottom (3) to right (0). Inverting a pattern gives the same pairs in the
  // same direction, so a segment doesn't tell which side is inside. Both diagonals, 0110 and 1001,
  // cut off the top left and bottom right corners.
  struct Case {
    bool a, b, c, d;
    std::vector<std::pair<int, int>> pairs;
  } cases[] = {
      {0, 0, 0, 0, {}},               {0, 0, 0, 1, {{3, 0}}},         {0, 0, 1, 0, {{2, 3}}},
      {0, 0, 1, 1, {{2, 0}}},         {0, 1, 0, 0, {{1, 0}}},         {0, 1, 0, 1, {{1, 3}}},
      {0, 1, 1, 0, {{1, 2}, {3, 0}}}, {0, 1, 1, 1, {{1, 2}}},         {1, 0, 0, 0, {{1, 2}}},
      {1, 0, 0, 1, {{1, 2}, {3, 0}}}, {1, 0, 1, 0, {{1, 3}}},         {1, 0, 1, 1, {{1, 0}}},
      {1, 1, 0, 0, {{2, 0}}},         {1, 1, 0, 1, {{2, 3}}},         {1, 1, 1, 0, {{3, 0}}},
      {1, 1, 1, 1, {}},
  };
  for (const Case& c : cases) {
    const std::string corners = std::to_string(c.a) + std::to_string(c.b) +
                                std::to_string(c.c) + std::to_string(c.d);
    CFieldSegment segments[2];
    const int count = CChargeField::CellSegments(c.a, c.b, c.c, c.d, segments);
    // Asserted and not just expected, because the loop below uses count to index the expected
    // pairs.
    ASSERT_EQ(count, static_cast<int>(c.pairs.size())) << corners;
    for (int k = 0; k < count; ++k) {
      const auto& [from, to] = c.pairs[k];
      EXPECT_EQ(segments[k], (CFieldSegment{edge[from].x, edge[from].y, edge[to].x, edge[to].y}))
          << corners << " segment " << k;
    }
  }
}

TEST(ChargeFieldTest, EveryMixedCellHasASegmentAndUniformCellsNone) {
  for (int pattern = 0; pattern < 16; ++pattern) {
    CFieldSegment segments[2];
    // The pattern's bits are the corners a, b, c, d from high to low. A masked value such as 8
    // converts to true, so it needs no shift.
    const int count = CChargeField::CellSegments(pattern & 8, pattern & 4, pattern & 2,
                                                 pattern & 1, segments);
    // 0 and 15 are the uniform cells; 6 (0110) and 9 (1001) are the two diagonals.
    const int expected = (pattern == 0 || pattern == 15) ? 0
                         : (pattern == 6 || pattern == 9) ? 2
                                                          : 1;
    EXPECT_EQ(count, expected) << pattern;
    // Every end lies on an edge midpoint of the unit cell.
    for (int k = 0; k < count; ++k)
      for (const auto& [x, y] : {std::pair{segments[k].ax, segments[k].ay},
                                 std::pair{segments[k].bx, segments[k].by}})
        EXPECT_TRUE((x == 0.5f && (y == 0.0f || y == 1.0f)) ||
                    (y == 0.5f && (x == 0.0f || x == 1.0f)))
            << pattern;
  }
}

TEST(ChargeFieldTest, TheContourKeepsAtMost2048Segments) {
  CChargeField field;
  field.Resize(100, 100);
  // A checkerboard: every cell has two segments, far more than the cap.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) field.SetInside(x, y, (x + y) % 2 == 0);
  field.ComputeContour();
  ASSERT_EQ(field.SegmentCount(), CChargeField::kMaxSegments);
  // The first cells are column 1 from row 1 down, in grid units: (1, 1)
  // has corners 1 0 0 1, (1, 2) has 0 1 1 0.
  EXPECT_EQ(field.Segments()[0], (CFieldSegment{1.5f, 1.0f, 1.0f, 1.5f}));
  // The second segment of cell (1, 1): bottom midpoint (0.5, 1) to right midpoint (1, 0.5), each
  // moved by the cell's position.
  EXPECT_EQ(field.Segments()[1], (CFieldSegment{1.5f, 2.0f, 2.0f, 1.5f}));
  EXPECT_EQ(field.Segments()[2], (CFieldSegment{1.5f, 2.0f, 1.0f, 2.5f}));
  EXPECT_EQ(field.Segments()[3], (CFieldSegment{1.5f, 3.0f, 2.0f, 2.5f}));
  // The last one kept belongs to the cell the cap is reached in: 2048
  // segments are 1024 cells, 98 to a column, so column 11, row 44.
  EXPECT_EQ(field.Segments()[2047].ax, 11.5f);
  // 1024 = 10 * 98 + 44, so ten columns are full and the 44th cell of the next is the last. Its
  // second segment starts at the bottom midpoint, which is y = 44 + 1.
  EXPECT_EQ(field.Segments()[2047].ay, 45.0f);
}

// The field is computed a row at a time; every node must still hold its
// charges' terms summed in their order, to the bit (the fluid's pictures
// depend on which nodes fall below the threshold), on sizes that are not
// a multiple of any vector width.
TEST(ChargeFieldTest, EveryNodeSumsItsChargesInTheirOrder) {
  CChargeField field;
  field.Resize(13, 7);
  field.charges = {{2.25f, 1.5f}, {11.75f, 6.125f}, {-3.0f, 4.5f}, {6.5f, 0.0f}, {0.3f, 9.7f}};
  const float strength = 1.7f;
  field.ComputeField(strength);
  field.ComputeInside(0.9f);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      float sum = 0.0f;
      for (const CCharge& charge : field.charges) {
        const float dx = static_cast<float>(x) - charge.x;
        const float dy = static_cast<float>(y) - charge.y;
        sum += strength / (dx * dx + dy * dy);
      }
      ASSERT_EQ(field.Value(x, y), sum) << x << ", " << y;
      EXPECT_EQ(field.Inside(x, y), x != 0 && y != 0 && sum < 0.9f) << x << ", " << y;
    }
}

TEST(ChargeFieldTest, AChargeOnANodeLeavesItOutside) {
  CChargeField field;
  field.Resize(10, 10);
  // The distance to node (4, 4) is zero, so the division gives infinity there. Inside means a
  // field below the threshold, which infinity is not; at (9, 9) the value is 1 / 50 = 0.02.
  field.charges.push_back({4.0f, 4.0f});
  field.ComputeField(1.0f);
  field.ComputeInside(1.0f);
  EXPECT_TRUE(std::isinf(field.Value(4, 4)));
  EXPECT_FALSE(field.Inside(4, 4));
  EXPECT_TRUE(field.Inside(9, 9));
  // The field at (0, 9) is 1 / 41, also below the threshold, so it is the border rule alone that
  // keeps this node out.
  EXPECT_FALSE(field.Inside(0, 9));  // the first row and column never are
  EXPECT_FALSE(field.Inside(9, 0));
}

//-----------------------------------------------------------------------------
// [SECTION] Fluid effect
//-----------------------------------------------------------------------------

TEST_F(RecordingEffectsTest, FluidActivationAddsThreeChargesYFirst) {
  CEffectFluidDynamics effect;
  effect.Activate();
  effect.Activate();
  const CChargeField& field = GetFluidState().field;
  // Activation appends to the shared charges and doesn't replace them, so two activations leave
  // six.
  ASSERT_EQ(field.charges.size(), 6u);
  EXPECT_EQ(field.Width(), 100);
  EXPECT_EQ(field.Height(), 100);
  ReplayedGenerator replay;
  for (const CCharge& charge : field.charges) {
    // The generator gives 41 and 18467 first, so the first charge has y = 0.41 and x = 84.67. The
    // remainder is at most 9999, which keeps a coordinate at or below 99.99.
    EXPECT_FLOAT_EQ(charge.y, (replay.Next() % 10000) * 100 * 0.0001f);
    EXPECT_FLOAT_EQ(charge.x, (replay.Next() % 10000) * 100 * 0.0001f);
  }
  EXPECT_EQ(device.LiveLines(), 1);  // the second activation replaced the first line
}

TEST_F(RecordingEffectsTest, FluidDrawsTheContourAroundTheChargesInPixels) {
  CTestMesh box("KSC_box_ChamferBox01");
  CEffectFluidDynamics effect;
  effect.Activate();
  effect.Render(0.0);

  const CChargeField& field = GetFluidState().field;
  // Render moves the charges that activation placed. At time 0 the sines are 0 and the cosines 1,
  // so the first two charges meet at (10, 0 + 15) and the third is at (10, 10).
  EXPECT_FLOAT_EQ(field.charges[0].x, 10.0f);
  EXPECT_FLOAT_EQ(field.charges[0].y, 15.0f);
  EXPECT_FLOAT_EQ(field.charges[1].x, 10.0f);
  EXPECT_FLOAT_EQ(field.charges[1].y, 15.0f);
  EXPECT_FLOAT_EQ(field.charges[2].x, 10.0f);
  EXPECT_FLOAT_EQ(field.charges[2].y, 10.0f);

  const auto lines = device.CallsOf(CallKind::kLineDraw);
  // A contour must really exist, or the loop over the lines would check little or nothing.
  ASSERT_GT(lines.size(), 8u);
  ASSERT_EQ(lines.size(), field.SegmentCount());
  EXPECT_EQ(device.CountOf(CallKind::kLineBegin), 1u);
  EXPECT_EQ(device.CountOf(CallKind::kLineEnd), 1u);
  EXPECT_EQ(engine.World(), Platform::Matrix::Identity());
  // Every end is a boundary midpoint between a node above the threshold and
  // one below it, ten pixels per grid unit.
  for (size_t k = 0; k < lines.size(); ++k) {
    ASSERT_EQ(lines[k].points.size(), 2u);
    EXPECT_EQ(lines[k].color, 0xFF000000u);
    const CFieldSegment& s = field.Segments()[k];
    EXPECT_FLOAT_EQ(lines[k].points[0].x, s.ax * 10.0f);
    EXPECT_FLOAT_EQ(lines[k].points[0].y, s.ay * 10.0f);
    EXPECT_FLOAT_EQ(lines[k].points[1].x, s.bx * 10.0f);
    EXPECT_FLOAT_EQ(lines[k].points[1].y, s.by * 10.0f);
    for (const auto& [px, py] : {std::pair{s.ax, s.ay}, std::pair{s.bx, s.by}}) {
      // A midpoint has one whole coordinate and one ending in .5, so rounding down and up gives
      // the two nodes of its edge: (12.5, 8) lies between (12, 8) and (13, 8).
      const int x0 = static_cast<int>(std::floor(px)), y0 = static_cast<int>(std::floor(py));
      const int x1 = static_cast<int>(std::ceil(px)), y1 = static_cast<int>(std::ceil(py));
      EXPECT_NE(field.Value(x0, y0) > 1.0f, field.Value(x1, y1) > 1.0f) << px << ", " << py;
    }
  }
}

TEST_F(RecordingEffectsTest, FluidMovesTheFirstThreeChargesAndSumsThemAll) {
  CTestMesh box("KSC_box_ChamferBox01");
  CEffectFluidDynamics effect;
  effect.Activate();
  effect.Activate();  // three more charges, which stay where they were put
  SetParameter(effect, "v2", 2.5f);
  // Copied before the render, which overwrites the first three charges.
  const std::vector<CCharge> placed = GetFluidState().field.charges;
  const double t = 0.7;
  effect.Render(t);

  const CChargeField& field = GetFluidState().field;
  ASSERT_EQ(field.charges.size(), 6u);
  // Computed in double and narrowed at the end. At t = 0.7 the first charge is near (26.1, 13.8).
  const CCharge moved[3] = {
      {float(std::sin(t) * 25 + 10), float(std::cos(t) * 5 + 10)},
      {float(std::sin(2.1 * t) * 15 + 10), float(std::cos(0.4 * t) * 5 + 10)},
      {float((std::sin(0.5 * t) + 1) * 10), 10.0f}};
  for (size_t k = 0; k < 6; ++k) {
    const CCharge expected = k < 3 ? moved[k] : placed[k];
    EXPECT_FLOAT_EQ(field.charges[k].x, expected.x) << "charge " << k;
    EXPECT_FLOAT_EQ(field.charges[k].y, expected.y) << "charge " << k;
  }
  // The nodes are the middle of the grid, one near a corner and one on the border: border nodes
  // have a field value too, although they never count as inside.
  for (const auto& [x, y] : {std::pair{50, 50}, std::pair{3, 97}, std::pair{99, 0}}) {
    double sum = 0.0;
    for (const CCharge& charge : field.charges) {
      const double dx = x - charge.x, dy = y - charge.y;
      sum += 2.5 / (dx * dx + dy * dy);
    }
    // The tolerance is relative, because the sum varies widely with the distance to the charges.
    EXPECT_NEAR(field.Value(x, y), sum, sum * 1e-5) << x << ", " << y;
  }
}

TEST_F(RecordingEffectsTest, FluidWithoutItsMeshLeavesTheFieldUntouched) {
  CEffectFluidDynamics effect;
  effect.Activate();
  effect.Render(1.0);
  EXPECT_EQ(device.CountOf(CallKind::kLineDraw), 0u);
  // The zero shows that the field was never summed: six charges or three, any charge would give a
  // positive value at this node.
  EXPECT_EQ(GetFluidState().field.Value(50, 50), 0.0f);
  // Had the charges been moved, the first would be at x = 31.04.
  EXPECT_NE(GetFluidState().field.charges[0].x, static_cast<float>(std::sin(1.0) * 25 + 10));
}

}  // namespace
}  // namespace Mosa::Testing
