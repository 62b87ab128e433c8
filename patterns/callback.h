// CCallback<T>: a visitor called once per item. Maps of named objects are
// walked in key order with VisitEntries, which hands each entry to the
// visitor as a std::pair<std::string, X*> copy.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace Orka::Patterns {

template <class T>
class CCallback {
 public:
  virtual void Call(const T& item) = 0;
  virtual ~CCallback() = default;
};

// Calls callback once per entry of map, in key order. Each entry is copied
// first, so the visitor may change the map's entries without affecting the
// pair it holds.
template <class X, class Compare>
void VisitEntries(const std::map<std::string, X*, Compare>& map,
                  CCallback<std::pair<std::string, X*>>& callback) {
  for (const auto& [key, object] : map) {
    const std::pair<std::string, X*> entry(key, object);
    callback.Call(entry);
  }
}

}  // namespace Orka::Patterns
