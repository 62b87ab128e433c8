// Mosa::ReferrersOf: which objects of the demo name an object, so that the
// editor can say so when that object is deleted. An object names another
// through a parameter reference (".Op1.position") or by a string parameter
// holding its name (a texture, mesh, curve or group named by an effect).
//
// Mosa::DescribeDeletions: the status-line text of the deletions among the
// changes of an edit step ("Delete effect E1", ...: see
// editor/document_change.h), with the objects that still refer to them.
#pragma once

#include <string>
#include <vector>

#include "demo/demo.h"

namespace Mosa {

// "effect E1", "operator Op2", "modifier 1 of mesh M", "curve C" for every
// object of demo and the object maps with a parameter that names name, in
// that order (effects in group order); empty when none does.
std::vector<std::string> ReferrersOf(const CDemo& demo, const std::string& name);

// "Deleted effect E1" for the one deletion among changes, "Deleted effect
// E1 and curve C" for two, ...; with "; still referred to by effect E2,
// operator Op1" when other objects name the deleted ones. Empty when changes
// delete nothing. referred tells whether such objects were found.
std::string DescribeDeletions(const CDemo& demo, const std::vector<std::string>& changes,
                              bool* referred = nullptr);

}  // namespace Mosa
