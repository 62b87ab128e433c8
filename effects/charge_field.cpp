// The charge field: values, inside flags and the marching-squares contour.
#include "effects/charge_field.h"

#include <algorithm>

#include "platform/std_compat.h"

namespace Mosa {
namespace {

// Midpoints of a cell's edges, in cell units: right, top, left, bottom.
constexpr float kEdgeMidpoints[4][2] = {{1.0f, 0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 1.0f}};

// Edge pairs per corner pattern, indexed by a << 3 | b << 2 | c << 1 | d;
// -1 ends a list.
constexpr int kCaseTable[16][4] = {
    {-1, -1, -1, -1},  // 0000
    {3, 0, -1, -1},    // 0001
    {2, 3, -1, -1},    // 0010
    {2, 0, -1, -1},    // 0011
    {1, 0, -1, -1},    // 0100
    {1, 3, -1, -1},    // 0101
    {1, 2, 3, 0},      // 0110
    {1, 2, -1, -1},    // 0111
    {1, 2, -1, -1},    // 1000
    {1, 2, 3, 0},      // 1001
    {1, 3, -1, -1},    // 1010
    {1, 0, -1, -1},    // 1011
    {2, 0, -1, -1},    // 1100
    {2, 3, -1, -1},    // 1101
    {3, 0, -1, -1},    // 1110
    {-1, -1, -1, -1},  // 1111
};

}  // namespace

// Negative sizes count as 0. Only the field and the flags are resized; the segments of the last
// ComputeContour stay until it runs again.
void CChargeField::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  width_ = width;
  height_ = height;
  // Widened before multiplying, so that the product is not formed in int, where a large grid could
  // overflow.
  const std::size_t nodes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  values_.resize(nodes, 0.0f);
  inside_.resize(nodes, 0);
}

// Also built for AVX2, chosen at load time on processors that have it: the
// same divisions and sums, eight nodes at a time.
MOSA_TARGET_CLONES_AVX2 void CChargeField::ComputeField(float strength) {
  // Charge by charge along a row, each adding its term in the order of the
  // charges: the sums of a node-by-node loop, bit for bit, in a loop over
  // the row that the compiler vectorizes.
  for (int y = 0; y < height_; ++y) {
    float* row = values_.data() + static_cast<std::size_t>(y) * width_;
    std::fill_n(row, width_, 0.0f);
    for (const CCharge& charge : charges) {
      const float cx = charge.x;
      const float dy = static_cast<float>(y) - charge.y;
      const float dy2 = dy * dy;
      for (int x = 0; x < width_; ++x) {
        const float dx = static_cast<float>(x) - cx;
        row[x] += strength / (dx * dx + dy2);
      }
    }
  }
}

void CChargeField::ComputeInside(float threshold) {
  // In locals: the byte stores could otherwise change the size, as far as
  // the compiler knows, and the row loop would not vectorize.
  const int width = width_, height = height_;
  if (width == 0 || height == 0) return;
  std::fill_n(inside_.begin(), width, uint8_t{0});
  for (int y = 1; y < height; ++y) {
    const std::size_t i = Index(0, y);
    const float* values = values_.data() + i;
    uint8_t* inside = inside_.data() + i;
    inside[0] = 0;
    // NaN (no strength on a charge's node) compares false: outside too.
    for (int x = 1; x < width; ++x) inside[x] = values[x] < threshold ? 1 : 0;
  }
}

// The four flags form the table row, a being the highest bit. With only a inside the row is 8,
// edges 1 and 2: one segment from (0.5, 0) to (0, 0.5), cutting off that corner. Both diagonal
// patterns, rows 6 and 9, give the same two segments.
int CChargeField::CellSegments(bool a, bool b, bool c, bool d, CFieldSegment out[2]) {
  const int* edges = kCaseTable[(a ? 8 : 0) | (b ? 4 : 0) | (c ? 2 : 0) | (d ? 1 : 0)];
  int count = 0;
  // Testing k first ends the full rows, which hold no -1, before a read past their four entries.
  for (int k = 0; k < 4 && edges[k] >= 0; k += 2) {
    const float* from = kEdgeMidpoints[edges[k]];
    const float* to = kEdgeMidpoints[edges[k + 1]];
    out[count++] = CFieldSegment{from[0], from[1], to[0], to[1]};
  }
  return count;
}

void CChargeField::ComputeContour() {
  segmentCount_ = 0;
  for (int x = 1; x <= width_ - 2; ++x) {
    for (int y = 1; y <= height_ - 2; ++y) {
      const uint8_t* top = inside_.data() + Index(x, y);
      const uint8_t* bottom = top + width_;
      // Most cells lie wholly inside or outside: no segment.
      if (top[0] == top[1] && top[0] == bottom[0] && top[0] == bottom[1]) continue;
      CFieldSegment cell[2];
      const int count = CellSegments(top[0], top[1], bottom[0], bottom[1], cell);
      for (int k = 0; k < count && segmentCount_ < kMaxSegments; ++k) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        segments_[segmentCount_++] =
            CFieldSegment{cell[k].ax + fx, cell[k].ay + fy, cell[k].bx + fx, cell[k].by + fy};
      }
      if (segmentCount_ == kMaxSegments) return;
    }
  }
}

}  // namespace Mosa
