// Mosa::DescribeDocumentChange: a short name for the edit that turned one
// demo document into another ("Move effect IEffect0", "New texture
// MyTexture", "Add key to curve MyCurve"), as the editor shows it after
// "Undo: " and "Redo: ". The documents are compared record by record; an
// edit that changed several records is named after the first, with the
// number of the others.
#pragma once

#include <string>

namespace Mosa {

// The name of the change from before to after (both whole documents as the
// writer gives them); "Edit" when either cannot be read whole or nothing
// that has a name differs.
std::string DescribeDocumentChange(const std::string& before, const std::string& after);

}  // namespace Mosa
