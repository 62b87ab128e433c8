// CVertexMemo: the results of a per-vertex computation that depends on one
// float of the vertex, remembered for one pass over a mesh. Meshes repeat
// few such values (a corner shared by its triangles, a ring of vertices at
// one height), so a pass computes each of them about once; a hit hands
// back the very floats the computation gave, so the mesh is the same bit
// for bit. Direct-mapped by the key's bits: a collision only computes
// again.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Mosa {

class CVertexMemo {
 public:
  using Value = std::array<float, 2>;

  // Forgets every value: the next pass computes a different function.
  void StartPass() {
    if (entries_.empty()) entries_.resize(kEntries);
    if (++pass_ == 0) {  // the pass count wrapped: old entries could match again
      std::fill(entries_.begin(), entries_.end(), Entry{});
      pass_ = 1;
    }
  }

  // compute(key) unless this pass has computed it for the same key bits.
  template <class Compute>
  Value Get(float key, Compute&& compute) {
    uint32_t bits;
    std::memcpy(&bits, &key, sizeof bits);
    Entry& entry = entries_[(bits * 2654435761u) >> (32 - kBits)];
    if (entry.pass != pass_ || entry.bits != bits) entry = Entry{pass_, bits, compute(key)};
    return entry.value;
  }

 private:
  static constexpr int kBits = 10;
  static constexpr size_t kEntries = size_t{1} << kBits;
  struct Entry {
    uint32_t pass = 0;
    uint32_t bits = 0;
    Value value{};
  };
  std::vector<Entry> entries_;
  uint32_t pass_ = 0;
};

}  // namespace Mosa
