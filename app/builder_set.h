// CBuilderSet: the builders of every concrete effect, texture modifier, mesh
// modifier and operator class. Constructing the set constructs them in
// registry order, each registering itself with its interface's builder
// registry; destroying it destroys them in reverse order. The process entry
// keeps one set alive for as long as the application runs.
#pragma once

#include <memory>

namespace Orka::App {

class CBuilderSet {
 public:
  CBuilderSet();
  ~CBuilderSet();
  CBuilderSet(const CBuilderSet&) = delete;
  CBuilderSet& operator=(const CBuilderSet&) = delete;

 private:
  struct Builders;
  std::unique_ptr<Builders> builders_;
};

}  // namespace Orka::App
