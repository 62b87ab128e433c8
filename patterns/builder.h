// Builders: IBuilder<I> makes objects behind interface I by registered
// class name; CBuilder<I,C> makes C. Each interface has one process-wide
// list of its builders in construction order; a builder enters it when
// constructed and leaves it when destroyed, so the list never holds a
// builder that is gone.
#pragma once

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "patterns/registered_name.h"

namespace Orka::Patterns {

template <class I>
class IBuilder {
 public:
  explicit IBuilder(std::string name) : name_(std::move(name)) { List().push_back(this); }
  IBuilder(const IBuilder&) = delete;
  IBuilder& operator=(const IBuilder&) = delete;

  // A new, fully constructed object that the caller owns; null when it
  // could not be made.
  virtual I* Create() = 0;
  virtual ~IBuilder() { std::erase(List(), this); }

  // The registered name of the class this builder makes.
  const std::string& GetName() const { return name_; }

  // An object made by the first builder whose name equals name exactly
  // (same bytes, same length); null when no builder has the name.
  static I* CreateByName(const std::string& name) {
    for (IBuilder* builder : List()) {
      if (builder->name_ == name) return builder->Create();
    }
    return nullptr;
  }

  // The names of I's builders in list order.
  static std::vector<std::string> RegisteredNames() {
    std::vector<std::string> names;
    names.reserve(List().size());
    for (const IBuilder* builder : List()) names.push_back(builder->name_);
    return names;
  }

 private:
  static std::vector<IBuilder*>& List() {
    static std::vector<IBuilder*> list;
    return list;
  }

  std::string name_;
};

template <class I, class C>
class CBuilder : public IBuilder<I> {
 public:
  CBuilder() : IBuilder<I>(RegisteredName<C>::Get()) {}

  I* Create() override {
    try {
      return new (std::nothrow) C();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
};

}  // namespace Orka::Patterns
