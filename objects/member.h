// Members of data objects: IMember, the interface ReadAttributedObject and
// WriteAttributedObject work through, and CMember<T>, a member holding a T
// that reads and writes it with T's encoding (objects/member_encoding.h).
//
// Supported value types: std::string, a vector of plain records, a data
// object (CObjectInstance<U>) and a vector of data objects.
#pragma once

#include <istream>
#include <exception>
#include <ostream>
#include <string>

#include "objects/attributed_object.h"
#include "objects/member_encoding.h"
#include "objects/object.h"
#include "objects/type_name.h"

namespace Orka {

class IMember : public virtual IAttributedObject {
 public:
  virtual bool Write(std::ostream& stream) = 0;
  // False stops the reading of the enclosing object.
  virtual bool Read(std::istream& stream) = 0;
  // The readable name of the value type, for log lines only.
  virtual const std::string& GetTypeName() const = 0;
};

template <class T>
class CMember : public IMember, public CMakeAttributedObject<T> {
  static_assert(Encoding::IsEncodable<T>::value,
                "CMember<T>: T has no binary encoding (see objects/member_encoding.h)");

 public:
  CMember() : typeName_(&TypeName<T>()) { CConstructionRegistry::EnrolMember(this); }
  CMember(const CMember& other) : IAttributedObject(), IMember(), CMakeAttributedObject<T>(other),
                                  typeName_(other.typeName_) {
    CConstructionRegistry::EnrolMember(this);
  }
  CMember(CMember&& other) : IAttributedObject(), IMember(), CMakeAttributedObject<T>(std::move(other)),
                             typeName_(other.typeName_) {
    CConstructionRegistry::EnrolMember(this);
  }
  CMember& operator=(const CMember&) = default;
  CMember& operator=(CMember&&) = default;

  bool Write(std::ostream& stream) override {
    try {
      return Encoding::WriteValue(stream, this->Value());
    } catch (const std::exception&) {  // allocation failure, stream exceptions
      return false;
    }
  }

  bool Read(std::istream& stream) override {
    try {
      return Encoding::ReadValue(stream, this->Value());
    } catch (const std::exception&) {  // allocation failure, stream exceptions
      return false;
    }
  }

  const std::string& GetTypeName() const override { return *typeName_; }

 private:
  const std::string* typeName_;
};

}  // namespace Orka
