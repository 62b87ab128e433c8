// Value sources: IRunable<T> computes a value each time it is run;
// CRunable<T,C> runs a member function of an object. An object publishes a
// computed output by declaring a variable bound to a source (AddSource), so
// every read of that variable, or of a reference to it, runs the source.
#pragma once

namespace Orka::Patterns {

template <class T>
class IRunable {
 public:
  virtual T Run() = 0;
  // Virtual so that owners may hold their sources through this interface;
  // declared after Run, which stays the first operation.
  virtual ~IRunable() = default;
};

// Runs (object->*method)(). Owns neither the object nor anything else.
template <class T, class C>
class CRunable : public IRunable<T> {
 public:
  using Method = T (C::*)();

  CRunable(Method method, C* object) : method_(method), object_(object) {}

  T Run() override { return (object_->*method_)(); }

 private:
  Method method_;
  C* object_;
};

}  // namespace Orka::Patterns
