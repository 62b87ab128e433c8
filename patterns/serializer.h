// CSerializer<IAutoRegisteredFactoryWithID<I>>: writes and reads a map of
// named objects of interface I (instance name to object, in key order) as
//
//   u32 count, then per entry: class name (counted string, GetClassName()),
//   instance name (counted string, the key), parameter block.
//
// Writing walks the map with CWriteCallback; reading creates each object
// by class name through a function the caller gives, reads its parameter
// block and enters it in the object registry under its name.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <utility>

#include "patterns/auto_registered_factory.h"
#include "patterns/binary_io.h"
#include "patterns/callback.h"
#include "patterns/object_registry.h"

namespace Orka::Patterns {

template <class Collection>
class CSerializer;

template <class I>
class CSerializer<IAutoRegisteredFactoryWithID<I>> {
 public:
  using Entry = std::pair<std::string, I*>;
  using Map = std::map<std::string, I*>;

  // Writes one map entry: class name, key, parameter block. Null entries
  // are written by nobody: Write() neither counts nor visits them.
  class CWriteCallback : public CCallback<Entry> {
   public:
    explicit CWriteCallback(std::ostream& out) : out_(out) {}
    void Call(const Entry& entry) override {
      if (!entry.second) return;
      WriteCountedString(out_, entry.second->GetClassName());
      WriteCountedString(out_, entry.first);
      entry.second->WriteParameters(out_);
    }

   private:
    std::ostream& out_;
  };

  // The entry count, then every non-null entry in key order. True when the
  // stream took every byte.
  static bool Write(std::ostream& out, const Map& map) {
    uint32_t count = 0;
    for (const auto& entry : map) {
      if (entry.second) ++count;
    }
    WriteU32(out, count);
    CWriteCallback callback(out);
    VisitEntries(map, callback);
    return !out.fail();
  }

  // Reads the count and as many records. For each: class name and instance
  // name; create(className, name) makes the object (and enters it where
  // the caller keeps such objects) or returns null to refuse it; then the
  // parameter block, after which the object is entered in the object
  // registry under its name. Stops with false at a refused record or at a
  // record that ends early; for the latter the object just made is handed
  // to drop(name, object), so the caller can take back an object whose
  // parameters were not all read. Records before the stop stay.
  // begin(index), when given, is called as each record starts.
  template <class Create, class Drop, class Begin>
  static bool Read(std::istream& in, Create&& create, Drop&& drop, Begin&& begin) {
    uint32_t count = 0;
    if (!ReadU32(in, count)) return false;
    for (uint32_t index = 0; index < count; ++index) {
      begin(index);
      std::string className, name;
      if (!ReadCountedString(in, className) || !ReadCountedString(in, name)) return false;
      I* object = create(className, name);
      if (!object) return false;
      object->ReadParameters(in);
      if (in.fail()) {
        drop(name, object);
        return false;
      }
      RegisterObject(name, object);
    }
    return true;
  }
  template <class Create, class Drop>
  static bool Read(std::istream& in, Create&& create, Drop&& drop) {
    return Read(in, create, drop, [](uint32_t) {});
  }
};

}  // namespace Orka::Patterns
