// A registration list of live objects in creation order that stays sound
// while it is being walked.
//
// Resources and controls register themselves on construction and leave on
// destruction. Device events and input are delivered by walking such a list,
// and the code called during a walk may destroy or create registered
// objects. Removal leaves a hole that walks skip (holes are squeezed out
// between walks); objects added during a walk are appended and are not
// reached by the walks already running. Adding, removing and asking for
// an object take constant time on average.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace Orka::Zef {

template <class T>
class TZefLiveList {
 public:
  TZefLiveList() = default;
  TZefLiveList(const TZefLiveList&) = delete;
  TZefLiveList& operator=(const TZefLiveList&) = delete;

  void Add(T* item) {
    if (!item || positions_.count(item)) return;
    positions_.emplace(item, items_.size());
    items_.push_back(item);
  }

  // Leaves a hole; holes are squeezed out once they are half the list and
  // no walk is running, so that removing every object one by one (a
  // document's teardown) costs time in proportion to their number.
  void Remove(T* item) {
    const auto found = positions_.find(item);
    if (found == positions_.end()) return;
    items_[found->second] = nullptr;
    positions_.erase(found);
    ++holes_;
    if (walks_ == 0) CompactIfSparse();
  }

  // Calls visit(T*) for every object that was in the list when the walk
  // began and is still alive when its turn comes, oldest first.
  template <class Visit>
  void ForEach(Visit&& visit) {
    WalkScope scope(*this);
    const size_t end = items_.size();
    for (size_t i = 0; i < end; ++i) {
      if (T* item = items_[i]) visit(item);
    }
  }

  // The live objects, oldest first.
  std::vector<T*> Items() const {
    std::vector<T*> live;
    live.reserve(positions_.size());
    for (T* item : items_) {
      if (item) live.push_back(item);
    }
    return live;
  }

  size_t Count() const { return positions_.size(); }

  bool Contains(const T* item) const { return item && positions_.count(item) != 0; }

 private:
  class WalkScope {
   public:
    explicit WalkScope(TZefLiveList& list) : list_(list) { ++list_.walks_; }
    ~WalkScope() {
      if (--list_.walks_ == 0) list_.CompactIfSparse();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

   private:
    TZefLiveList& list_;
  };

  void CompactIfSparse() {
    if (holes_ == 0 || holes_ * 2 < items_.size()) return;
    std::erase(items_, nullptr);
    holes_ = 0;
    for (size_t i = 0; i < items_.size(); ++i) positions_[items_[i]] = i;
  }

  std::vector<T*> items_;  // creation order; null where an object left
  std::unordered_map<const T*, size_t> positions_;  // live object -> its index in items_
  size_t holes_ = 0;
  int walks_ = 0;
};

}  // namespace Orka::Zef
