// Mosa::DescribeDocumentChange: a short name for the edit that turned one
// demo document into another ("Move effect IEffect0", "New texture
// MyTexture", "Add key to curve MyCurve"), as the editor shows it after
// "Undo: " and "Redo: ". The documents are compared record by record; an
// edit that changed several records is named after the first, with the
// number of the others.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace Mosa {

// The named changes from before to after (both whole documents as the
// writer gives them), in document order: "Move effect IEffect0", ...;
// empty when either cannot be read whole.
std::vector<std::string> DocumentChanges(const std::string& before, const std::string& after);

// The name of the change from before to after, leaving out the changes in
// ignored unless nothing else changed (what the demo changes by itself
// while it plays); "Edit" when nothing that has a name differs.
std::string DescribeDocumentChange(const std::string& before, const std::string& after,
                                   const std::set<std::string>& ignored = {});
// The same name for changes that DocumentChanges gave already.
std::string DescribeChanges(std::vector<std::string> changes,
                            const std::set<std::string>& ignored = {});

}  // namespace Mosa
