// A registration list of live objects in creation order that stays sound
// while it is being walked.
//
// Resources and controls register themselves on construction and leave on
// destruction. Device events and input are delivered by walking such a list,
// and the code called during a walk may destroy or create registered
// objects. Removal during a walk leaves a hole that the walk skips (the
// list is compacted when the outermost walk ends); objects added during a
// walk are appended and are not reached by the walks already running.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Orka::Zef {

template <class T>
class TZefLiveList {
 public:
  TZefLiveList() = default;
  TZefLiveList(const TZefLiveList&) = delete;
  TZefLiveList& operator=(const TZefLiveList&) = delete;

  void Add(T* item) { items_.push_back(item); }

  void Remove(T* item) {
    auto found = std::find(items_.begin(), items_.end(), item);
    if (found == items_.end()) return;
    if (walks_ > 0) {
      *found = nullptr;
      holes_ = true;
    } else {
      items_.erase(found);
    }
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
    for (T* item : items_) {
      if (item) live.push_back(item);
    }
    return live;
  }

  size_t Count() const {
    return static_cast<size_t>(std::count_if(items_.begin(), items_.end(),
                                             [](const T* item) { return item != nullptr; }));
  }

  bool Contains(const T* item) const {
    return item && std::find(items_.begin(), items_.end(), item) != items_.end();
  }

 private:
  class WalkScope {
   public:
    explicit WalkScope(TZefLiveList& list) : list_(list) { ++list_.walks_; }
    ~WalkScope() {
      if (--list_.walks_ == 0 && list_.holes_) {
        std::erase(list_.items_, nullptr);
        list_.holes_ = false;
      }
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

   private:
    TZefLiveList& list_;
  };

  std::vector<T*> items_;
  int walks_ = 0;
  bool holes_ = false;
};

}  // namespace Orka::Zef
