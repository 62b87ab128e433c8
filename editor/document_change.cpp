// Naming the difference between two demo documents, section by section.
#include "editor/document_change.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "demo/document_records.h"
#include "patterns/parameter_block.h"

namespace Mosa {

namespace {

// False when the bytes cannot be read as a document; DocumentChanges then gives up on the
// comparison.
bool ReadRecords(const std::string& bytes, DocumentRecords& records) {
  std::istringstream in(bytes, std::ios::binary);
  return ReadDocumentRecords(in, records, nullptr);
}

// Turns a block into its written form, so that two blocks can be compared as strings without
// knowing their parameters.
std::string BlockBytes(const Orka::Patterns::ParameterBlock& block) {
  std::ostringstream out(std::ios::binary);
  Orka::Patterns::WriteParameterBlock(out, block);
  return out.str();
}

// The records of a list by their name (the first of a name wins).
template <class Record, class NameOf>
std::map<std::string, const Record*> ByName(const std::vector<Record>& records, NameOf nameOf) {
  // The map points into the records vector, so that vector must outlive it and must not change
  // meanwhile. emplace does not overwrite, which is why a later record with the same name is left
  // out.
  std::map<std::string, const Record*> byName;
  for (const Record& record : records) byName.emplace(nameOf(record), &record);
  return byName;
}

// Calls changed(name, before, after) for each name in both lists whose
// records differ by same(), and names the ones only one side has.
template <class Record, class NameOf, class Same, class Changed>
void CompareNamed(const std::vector<Record>& before, const std::vector<Record>& after,
                  NameOf nameOf, const std::string& kind, Same same, Changed changed,
                  std::vector<std::string>& changes) {
  const auto old = ByName(before, nameOf), now = ByName(after, nameOf);
  // Both maps are sorted, so the new and changed records come in name order, followed by the
  // deleted ones. A renamed record counts as two changes: the new name is reported here and the
  // old one in the loop below.
  for (const auto& [name, record] : now) {
    const auto found = old.find(name);
    if (found == old.end())
      changes.push_back("New " + kind + " " + name);
    else if (!same(*found->second, *record))
      changed(name, *found->second, *record);
  }
  for (const auto& [name, record] : old) {
    if (!now.count(name)) changes.push_back("Delete " + kind + " " + name);
  }
}

// Whether a time moved by more than the rounding a click on an effect's
// box gives it, for naming the change: its text form keeps six significant
// digits, which moves a time by at most 5e-6 of its size; an edit of the
// sixth digit moves it by more.
bool Moved(float from, float to) {
  // The allowance grows with the time but is never below 6e-6. From 50 it is 0.0003, so 50.0002
  // has not moved and 50.001 has.
  return std::fabs(from - to) > 6e-6f * std::max(1.0f, std::fabs(from));
}

void CompareEffects(const GroupRecord& before, const GroupRecord& after,
                    std::vector<std::string>& changes) {
  const auto nameOf = [](const EffectRecord& effect) { return effect.name; };
  const auto same = [](const EffectRecord& a, const EffectRecord& b) {
    // The times are compared exactly here; Moved only helps to choose the wording once a
    // difference is found.
    return a.className == b.className && a.start == b.start && a.end == b.end &&
           a.layer == b.layer && BlockBytes(a.parameters) == BlockBytes(b.parameters);
  };
  const auto changed = [&](const std::string& name, const EffectRecord& a, const EffectRecord& b) {
    if (a.className != b.className || BlockBytes(a.parameters) != BlockBytes(b.parameters))
      changes.push_back("Parameters of effect " + name);
    else if (a.layer == b.layer && Moved(a.start, b.start) != Moved(a.end, b.end))
      changes.push_back("Resize effect " + name);
    else
      changes.push_back("Move effect " + name);
  };
  // The list may already hold changes from other groups, so its size is noted to tell whether this
  // group adds any. The order is looked at only when it does not, because an added or deleted
  // effect shifts its neighbours and would look like a reordering.
  const size_t found = changes.size();
  CompareNamed(before.effects, after.effects, nameOf, "effect", same, changed, changes);
  if (changes.size() > found) return;
  for (size_t k = 0; k < before.effects.size() && k < after.effects.size(); ++k) {
    if (before.effects[k].name != after.effects[k].name) {
      // One entry is enough: swapping two effects makes both positions differ.
      changes.push_back("Order of effects in group " + after.name);
      return;
    }
  }
}

void CompareStacks(const std::vector<StackedObjectRecord>& before,
                   const std::vector<StackedObjectRecord>& after, const std::string& kind,
                   std::vector<std::string>& changes) {
  const auto nameOf = [](const StackedObjectRecord& object) { return object.key; };
  // Joins the object's name with each modifier's class and parameters in stack order, so that a
  // swap of two different modifiers changes the result too.
  const auto stackBytes = [](const StackedObjectRecord& object) {
    std::string bytes = object.name + '\n';
    for (const StackModifierRecord& modifier : object.modifiers)
      bytes += modifier.className + '\n' + BlockBytes(modifier.parameters);
    return bytes;
  };
  const auto same = [&](const StackedObjectRecord& a, const StackedObjectRecord& b) {
    return stackBytes(a) == stackBytes(b);
  };
  const auto changed = [&](const std::string& name, const StackedObjectRecord& a,
                           const StackedObjectRecord& b) {
    const size_t was = a.modifiers.size(), is = b.modifiers.size();
    bool classesMoved = false;
    // Compares the classes place by place over the shared length. The result matters only when
    // both stacks are equally long: A, B becoming B, A is named a move, while A, B becoming A, B,
    // C is already named an addition.
    for (size_t k = 0; k < was && k < is; ++k)
      classesMoved |= a.modifiers[k].className != b.modifiers[k].className;
    if (is > was)
      changes.push_back("Add modifier to " + kind + " " + name);
    else if (is < was)
      changes.push_back("Delete modifier of " + kind + " " + name);
    else if (classesMoved)
      changes.push_back("Move modifier of " + kind + " " + name);
    else
      changes.push_back("Parameters of " + kind + " " + name);
  };
  CompareNamed(before, after, nameOf, kind, same, changed, changes);
}

}  // namespace

std::vector<std::string> DocumentChanges(const std::string& before, const std::string& after) {
  std::vector<std::string> changes;
  DocumentRecords old, now;
  // An unreadable document gives an empty list, the same as no difference; DescribeDocumentChange
  // turns both into "Edit".
  if (!ReadRecords(before, old) || !ReadRecords(after, now)) return changes;
  if (old.name != now.name) changes.push_back("Demo name");

  const auto groupName = [](const GroupRecord& group) { return group.name; };
  // Never equal, so that the callback below runs for each group found on both sides and itself
  // looks for differences in length and effects.
  const auto sameGroup = [](const GroupRecord&, const GroupRecord&) { return false; };
  CompareNamed(
      old.groups, now.groups, groupName, "group", sameGroup,
      [&](const std::string& name, const GroupRecord& a, const GroupRecord& b) {
        if (a.length != b.length) changes.push_back("Length of group " + name);
        CompareEffects(a, b, changes);
      },
      changes);
  // Group order is named only if nothing above has changed, the demo name included. The equal
  // sizes keep the index k valid in both lists.
  if (changes.empty() && old.groups.size() == now.groups.size()) {
    for (size_t k = 0; k < old.groups.size(); ++k) {
      if (old.groups[k].name != now.groups[k].name) {
        changes.push_back("Order of groups");
        break;
      }
    }
  }

  const auto operatorName = [](const OperatorRecord& op) { return op.name; };
  CompareNamed(
      old.operators, now.operators, operatorName, "operator",
      [](const OperatorRecord& a, const OperatorRecord& b) {
        return a.className == b.className && BlockBytes(a.parameters) == BlockBytes(b.parameters);
      },
      [&](const std::string& name, const OperatorRecord&, const OperatorRecord&) {
        changes.push_back("Parameters of operator " + name);
      },
      changes);

  CompareStacks(old.meshes, now.meshes, "mesh", changes);
  CompareStacks(old.textures, now.textures, "texture", changes);

  const auto curveName = [](const CurveRecord& curve) { return curve.key; };
  CompareNamed(
      old.curves, now.curves, curveName, "curve",
      [](const CurveRecord& a, const CurveRecord& b) {
        return a.points == b.points && a.start == b.start && a.end == b.end && a.scale == b.scale;
      },
      [&](const std::string& name, const CurveRecord& a, const CurveRecord& b) {
        // The growth in points is tested first, because an added key also makes the point lists
        // differ. The last branch is left for equal points with another start, end or scale.
        if (b.points.size() > a.points.size())
          changes.push_back("Add key to curve " + name);
        else if (a.points != b.points)
          changes.push_back("Move key of curve " + name);
        else
          changes.push_back("Span of curve " + name);
      },
      changes);

  return changes;
}

std::string DescribeDocumentChange(const std::string& before, const std::string& after,
                                   const std::set<std::string>& ignored) {
  return DescribeChanges(DocumentChanges(before, after), ignored);
}

std::string DescribeChanges(std::vector<std::string> changes,
                            const std::set<std::string>& ignored) {
  std::vector<std::string> kept;
  for (const std::string& change : changes) {
    if (!ignored.count(change)) kept.push_back(change);
  }
  if (!kept.empty()) changes = std::move(kept);
  if (changes.empty()) return "Edit";
  if (changes.size() == 1) return changes.front();
  const size_t others = changes.size() - 1;
  return changes.front() + " and " + std::to_string(others) +
         (others == 1 ? " more change" : " more changes");
}

}  // namespace Mosa
