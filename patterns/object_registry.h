// The object registry: the process-wide map from instance name to
// parametrizable object in which references (".object.variable") are
// resolved. Ordered by byte-wise name comparison; an insertion never
// replaces an existing entry. Entries do not own their objects.
#pragma once

#include <map>
#include <string>

namespace Orka::Patterns {

class CParametrizable;

using ObjectRegistry = std::map<std::string, CParametrizable*>;

// Enters object under name unless the name is present; true when entered.
bool RegisterObject(const std::string& name, CParametrizable* object);
// The object registered under name, or null (also for a null entry).
CParametrizable* FindObject(const std::string& name);
// Removes the entry under name when it names object.
void UnregisterObject(const std::string& name, const CParametrizable* object);
// Removes every entry that names object; its cost does not grow with the
// size of the registry (every object does this when destroyed).
void UnregisterObject(const CParametrizable* object);
// Empties the registry (a document load does; tests start with it).
void ClearObjects();
// The entries in name order.
const ObjectRegistry& RegisteredObjects();

}  // namespace Orka::Patterns
