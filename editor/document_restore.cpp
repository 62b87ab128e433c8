// Restoring a document state in place: groups and effects, operators,
// mesh and texture stacks, curves, the object registry, and the check that
// the demo writes the document again.
//
// [SECTION] Groups and effects
// [SECTION] Operators
// [SECTION] Mesh and texture objects
// [SECTION] Curves
#include "editor/document_restore.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <utility>

#include "demo/curve.h"
#include "demo/demo_document.h"
#include "demo/document_records.h"
#include "demo/mosa_modifier.h"
#include "generators/mesh_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier.h"
#include "patterns/builder.h"
#include "patterns/object_registry.h"
#include "patterns/parameter_block.h"
#include "platform/services.h"

namespace Mosa {

namespace Patterns = Orka::Patterns;

CRestoredObjects::CRestoredObjects() = default;
CRestoredObjects::~CRestoredObjects() = default;

namespace {

// Passes debug lines on and drops the trace lines ("RD array ...") that
// the document writer and reader print: a history state is no save.
class CQuietTrace : public Orka::Platform::DebugOutput {
 public:
  CQuietTrace() : previous_(Orka::Platform::GetDebugOutput()) {
    Orka::Platform::SetDebugOutput(this);
  }
  ~CQuietTrace() override { Orka::Platform::SetDebugOutput(&previous_); }
  CQuietTrace(const CQuietTrace&) = delete;
  CQuietTrace& operator=(const CQuietTrace&) = delete;
  void Debug(const std::string& text) override { previous_.Debug(text); }
  void Error(const std::string& text) override { previous_.Error(text); }
  void Diagnostic(const std::string& text) override { previous_.Diagnostic(text); }
  void Print(const std::string&) override {}

 private:
  Orka::Platform::DebugOutput& previous_;
};

std::string BlockBytes(const Patterns::ParameterBlock& block) {
  std::ostringstream out(std::ios::binary);
  Patterns::WriteParameterBlock(out, block);
  return out.str();
}

std::string ParameterBytes(Patterns::CParametrizable& object) {
  std::ostringstream out(std::ios::binary);
  object.WriteParameters(out);
  return out.str();
}

// Gives object the parameter block; true when it then writes the block
// exactly (a merge cannot take a variable away again, say).
bool TakeParameters(Patterns::CParametrizable& object, const std::string& block) {
  if (ParameterBytes(object) == block) return true;
  std::istringstream in(block, std::ios::binary);
  object.ReadParameters(in);
  return ParameterBytes(object) == block;
}

//-----------------------------------------------------------------------------
// [SECTION] Groups and effects
//-----------------------------------------------------------------------------

// An effect made as the editor makes one (entered in the effect registry,
// so that the timeline does not hand out its name again), or as a load
// does when the registry still holds the name.
EffectPtr MakeEffect(const EffectRecord& record, const std::string& block) {
  EffectPtr effect(CreateNamedEffect(record.className, record.name));
  if (effect) {
    effect->Init();
    effect->OnResetDevice();
  } else {
    effect.reset(CreateEffect(record.className));
  }
  if (!effect) return nullptr;
  effect->name = record.name;
  effect->start = record.start;
  effect->end = record.end;
  effect->layer = record.layer;
  std::istringstream in(block, std::ios::binary);
  effect->ReadParameters(in);
  return effect;
}

// The effect of the record: the old one under its name when it can take
// the record's values, else a new one (the old one is then destroyed: the
// editor finds what it shows again by name after a restore).
EffectPtr RestoreEffect(const EffectRecord& record, std::multimap<std::string, EffectPtr>& pool) {
  const std::string block = BlockBytes(record.parameters);
  const auto found = pool.find(record.name);
  if (found != pool.end()) {
    EffectPtr effect = std::move(found->second);
    pool.erase(found);
    if (effect->GetClassName() == record.className && TakeParameters(*effect, block)) {
      // The document holds times as floats: a time that writes the same
      // stays as it is.
      if (static_cast<float>(effect->start) != record.start) effect->start = record.start;
      if (static_cast<float>(effect->end) != record.end) effect->end = record.end;
      effect->layer = record.layer;
      return effect;
    }
    effect.reset();  // leaves the registries, so that the new one takes its name
  }
  return MakeEffect(record, block);
}

bool RestoreGroups(CDemo& demo, const std::vector<GroupRecord>& records, CRestoredObjects& store) {
  std::multimap<std::string, std::unique_ptr<CGroup>> groups;
  std::multimap<std::string, EffectPtr> effects;
  for (auto& group : demo.groups) {
    for (EffectPtr& effect : group->effects) {
      if (effect) {
        const std::string name = effect->name;
        effects.emplace(name, std::move(effect));
      }
    }
    group->effects.clear();
    const std::string name = group->name;
    groups.emplace(name, std::move(group));
  }
  demo.groups.clear();

  bool whole = true;
  for (const GroupRecord& record : records) {
    std::unique_ptr<CGroup> group;
    const auto found = groups.find(record.name);
    if (found != groups.end()) {
      group = std::move(found->second);
      groups.erase(found);
    } else {
      group = std::make_unique<CGroup>(record.name);
    }
    group->length = record.length;
    for (const EffectRecord& effectRecord : record.effects) {
      EffectPtr effect = RestoreEffect(effectRecord, effects);
      if (!effect) {
        whole = false;
        continue;
      }
      group->effects.push_back(std::move(effect));
    }
    demo.groups.push_back(std::move(group));
  }
  // Effects the state does not hold are destroyed: they leave the
  // registries, so that their names are free again.
  effects.clear();
  for (auto& [name, group] : groups) store.groups.push_back(std::move(group));
  return whole;
}

//-----------------------------------------------------------------------------
// [SECTION] Operators
//-----------------------------------------------------------------------------

bool RestoreOperators(const std::vector<OperatorRecord>& records) {
  auto& operators = GetOperatorMap();
  std::map<std::string, const OperatorRecord*> wanted;
  for (const OperatorRecord& record : records) wanted.emplace(record.name, &record);
  for (auto it = operators.begin(); it != operators.end();) {
    const auto keep = wanted.find(it->first);
    const bool same =
        it->second && keep != wanted.end() && it->second->GetClassName() == keep->second->className;
    if (same || !it->second) {
      ++it;
      continue;
    }
    // Gone, or of another class: it leaves as a deleted operator does.
    if (it->second) Patterns::UnregisterObject(it->first, it->second);
    it = operators.erase(it);
  }
  bool whole = true;
  for (const auto& [name, record] : wanted) {
    const std::string block = BlockBytes(record->parameters);
    const auto found = operators.find(name);
    if (found != operators.end() && found->second && TakeParameters(*found->second, block))
      continue;
    // New, or one that cannot take the values (a merge keeps variables the
    // state does not have): made afresh; the old one leaves as a deleted
    // operator does.
    if (found != operators.end()) {
      if (found->second) Patterns::UnregisterObject(name, found->second);
      operators.erase(found);
    }
    IMosaModifier* op = CreateOperator(record->className, name);
    whole = op && TakeParameters(*op, block) && whole;
  }
  return whole;
}

//-----------------------------------------------------------------------------
// [SECTION] Mesh and texture objects
//-----------------------------------------------------------------------------

// The stack of the records, reusing the old modifiers that are of the same
// class and take the same values (a move up or down keeps every
// modifier); the others go to spare.
template <class Modifier>
void RestoreStack(std::vector<std::unique_ptr<Modifier>>& stack,
                  const std::vector<StackModifierRecord>& records,
                  std::vector<std::unique_ptr<Modifier>>& spare, bool& whole) {
  std::vector<std::unique_ptr<Modifier>> old = std::move(stack);
  stack.clear();
  std::vector<std::unique_ptr<Modifier>> made;
  for (const StackModifierRecord& record : records) {
    const std::string block = BlockBytes(record.parameters);
    auto same = std::find_if(old.begin(), old.end(), [&](const std::unique_ptr<Modifier>& m) {
      return m && m->GetClassName() == record.className && ParameterBytes(*m) == block;
    });
    if (same != old.end()) {
      made.push_back(std::move(*same));
      continue;
    }
    std::unique_ptr<Modifier> modifier(
        Patterns::IBuilder<Modifier>::CreateByName(record.className));
    if (!modifier) {
      whole = false;
      continue;
    }
    whole = TakeParameters(*modifier, block) && whole;
    made.push_back(std::move(modifier));
  }
  for (auto& modifier : old) {
    if (modifier) spare.push_back(std::move(modifier));
  }
  stack = std::move(made);
}

template <class Object>
bool SameStack(Object& object, const StackedObjectRecord& record) {
  if (object.name != record.name || object.modifiers.size() != record.modifiers.size())
    return false;
  for (size_t k = 0; k < record.modifiers.size(); ++k) {
    auto& modifier = object.modifiers[k];
    if (!modifier || modifier->GetClassName() != record.modifiers[k].className ||
        ParameterBytes(*modifier) != BlockBytes(record.modifiers[k].parameters))
      return false;
  }
  return true;
}

// The map's objects take the records' names and stacks; changed is called
// for each object whose stack changed or that was made.
template <class Object, class Modifier, class Changed>
bool RestoreStackedObjects(std::map<std::string, Object*>& map,
                           const std::vector<StackedObjectRecord>& records,
                           std::vector<std::unique_ptr<Object>>& made,
                           std::vector<std::unique_ptr<Modifier>>& spare, Changed&& changed) {
  std::map<std::string, const StackedObjectRecord*> wanted;
  for (const StackedObjectRecord& record : records) wanted.emplace(record.key, &record);
  // An object the document no longer holds leaves the map; its owner keeps
  // it alive.
  for (auto it = map.begin(); it != map.end();) {
    if (it->second && !wanted.count(it->first))
      it = map.erase(it);
    else
      ++it;
  }
  bool whole = true;
  for (const auto& [key, record] : wanted) {
    Object*& object = map[key];
    if (object && SameStack(*object, *record)) continue;
    if (!object) {
      made.push_back(std::make_unique<Object>());
      object = made.back().get();
    }
    object->name = record->name;
    RestoreStack(object->modifiers, record->modifiers, spare, whole);
    changed(*object);
  }
  return whole;
}

//-----------------------------------------------------------------------------
// [SECTION] Curves
//-----------------------------------------------------------------------------

bool RestoreCurves(const std::vector<CurveRecord>& records) {
  auto& curves = GetCurveMap();
  std::map<std::string, const CurveRecord*> wanted;
  for (const CurveRecord& record : records) wanted.emplace(record.key, &record);
  for (auto it = curves.begin(); it != curves.end();) {
    if (it->second && !wanted.count(it->first)) {
      // As a deleted curve: it stays alive, references stop finding it.
      Patterns::UnregisterObject(it->first, it->second);
      it = curves.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& [key, record] : wanted) {
    CCurve* curve = curves.count(key) ? curves[key] : nullptr;
    if (!curve) {
      curves.erase(key);
      curve = CreateCurve(key);
      if (!curve) return false;
    }
    curve->keys = record->points;
    curve->start = record->start;
    curve->end = record->end;
    curve->scale = record->scale;
  }
  return true;
}

// References resolve by name: each name of the document names its object
// in the registry again (a restored effect takes the place of the one a
// deletion left registered).
void RegisterUnder(const std::string& name, Patterns::CParametrizable* object) {
  Patterns::CParametrizable* registered = Patterns::FindObject(name);
  if (registered == object) return;
  if (registered) Patterns::UnregisterObject(name, registered);
  Patterns::RegisterObject(name, object);
}

void RegisterDocumentNames(const CDemo& demo) {
  for (const auto& group : demo.groups) {
    for (const EffectPtr& effect : group->effects) {
      if (effect) RegisterUnder(effect->name, effect.get());
    }
  }
  for (const auto& [name, op] : GetOperatorMap()) {
    if (op) RegisterUnder(name, op);
  }
  for (const auto& [name, curve] : GetCurveMap()) {
    if (curve) RegisterUnder(name, curve);
  }
}

}  // namespace

std::string DemoDocumentBytes(const CDemo& demo) {
  CQuietTrace quiet;
  std::ostringstream out(std::ios::binary);
  WriteDemoDocument(out, demo);
  return std::move(out).str();
}

std::unique_ptr<CDemo> ReadDocumentState(const std::string& document) {
  CQuietTrace quiet;
  return LoadDemoFromBytes(document, "of the edit history");
}

bool RestoreDocumentInPlace(CDemo& demo, const std::string& document, CRestoredObjects& store) {
  DocumentRecords records;
  std::istringstream in(document, std::ios::binary);
  if (!ReadDocumentRecords(in, records, nullptr) || !records.trailing.empty()) return false;

  demo.name = records.name;
  bool whole = RestoreGroups(demo, records.groups, store);
  whole = RestoreOperators(records.operators) && whole;
  whole = RestoreStackedObjects(GetMeshMap(), records.meshes, store.meshes, store.meshModifiers,
                                [](CMosaMesh& mesh) {
                                  // Made again from its new stack, as a load does.
                                  mesh.Evaluate();
                                  if (mesh.HasGeometry()) mesh.Draw(0.0, true);
                                }) &&
          whole;
  // Texture objects run their stack at every use: nothing to make here.
  whole = RestoreStackedObjects(GetTextureMap(), records.textures, store.textures,
                                store.textureModifiers, [](CTexture&) {}) &&
          whole;
  whole = RestoreCurves(records.curves) && whole;
  RegisterDocumentNames(demo);
  return whole && DemoDocumentBytes(demo) == document;
}

}  // namespace Mosa
