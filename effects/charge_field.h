// CChargeField: the simulation behind the fluid effect. Point charges on a
// W x H grid make a field whose value at a node is the sum of
// strength / squared distance to every charge; nodes below a threshold are
// "inside", and marching squares turn the inside flags into the line
// segments of the iso-line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mosa {

// A line segment in grid units.
struct CFieldSegment {
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
  bool operator==(const CFieldSegment&) const = default;
};

// A charge's position in grid units.
struct CCharge {
  float x = 0.0f, y = 0.0f;
};

class CChargeField {
 public:
  static constexpr std::size_t kMaxSegments = 2048;

  // Makes the grid width x height; values of new nodes are 0, existing
  // ones are kept (the same size keeps everything).
  void Resize(int width, int height);

  // Value of every node from the charges and their strength.
  void ComputeField(float strength);
  // inside(x, y) = value(x, y) < threshold, false on the row y = 0 and the
  // column x = 0. A node a charge sits on has an infinite value: outside.
  void ComputeInside(float threshold);
  // The iso-line of the inside flags: at most kMaxSegments segments, the
  // later ones dropped.
  void ComputeContour();

  // The segments of one cell with inside corners a = (x, y), b = (x + 1, y),
  // c = (x, y + 1), d = (x + 1, y + 1), in cell units from the cell's
  // corner (x, y): up to two, written to out; returns how many.
  static int CellSegments(bool a, bool b, bool c, bool d, CFieldSegment out[2]);

  int Width() const { return width_; }
  int Height() const { return height_; }
  float Value(int x, int y) const { return values_[Index(x, y)]; }
  bool Inside(int x, int y) const { return inside_[Index(x, y)] != 0; }
  void SetInside(int x, int y, bool inside) { inside_[Index(x, y)] = inside ? 1 : 0; }

  std::vector<CCharge> charges;  // in order of addition

  const CFieldSegment* Segments() const { return segments_.data(); }
  std::size_t SegmentCount() const { return segmentCount_; }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width_;
  }

  int width_ = 0, height_ = 0;
  std::vector<float> values_;    // value (x, y) at x + y * width
  std::vector<uint8_t> inside_;  // inside flag at the same index
  std::array<CFieldSegment, kMaxSegments> segments_{};
  std::size_t segmentCount_ = 0;
};

}  // namespace Mosa
