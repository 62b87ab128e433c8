// CParametrizable: an object with named, typed parameters in five sets,
// float, int, bool, string and TVector3<float>, always visited in that
// order. Its parameter block is the five set blocks back to back.
//
// A parametrizable object entered in the object registry leaves it when it
// is destroyed (only the entries that still name it).
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "patterns/parametrizable_agregation.h"
#include "patterns/vector3.h"

namespace Orka::Patterns {

class CParametrizable : public CParametrizableAgregation<float>,
                        public CParametrizableAgregation<int>,
                        public CParametrizableAgregation<bool>,
                        public CParametrizableAgregation<std::string>,
                        public CParametrizableAgregation<Math::TVector3<float>> {
 public:
  CParametrizable() = default;
  CParametrizable(const CParametrizable&) = default;
  CParametrizable& operator=(const CParametrizable&) = default;
  ~CParametrizable() override;

  // Reads the five set blocks in order and returns true, as every caller
  // relies on. A block that ends early keeps what was read before it and
  // leaves the stream failed (the later sets then read nothing), so a
  // caller that needs to know checks the stream: in.fail().
  bool ReadParameters(std::istream& in);
  // Writes the five set blocks in order; true. The stream's state tells
  // whether the bytes were written.
  bool WriteParameters(std::ostream& out);
};

}  // namespace Orka::Patterns
