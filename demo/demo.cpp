// The demo: its groups, rendering, preparation after a load, the editor's
// seek and adding effects to groups.
#include "demo/demo.h"

#include "base/demo_player.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier_file.h"
#include "patterns/object_registry.h"
#include "platform/image/image_file.h"
#include "platform/startup_trace.h"

namespace Mosa {

CDemo::CDemo() { groups.push_back(std::make_unique<CGroup>("main")); }

CGroup* CDemo::FindGroup(const std::string& groupName) const {
  for (const auto& group : groups) {
    if (group->name == groupName) return group.get();
  }
  return nullptr;
}

CGroup* CDemo::AddGroup(const std::string& groupName) {
  if (FindGroup(groupName)) return nullptr;
  groups.push_back(std::make_unique<CGroup>(groupName));
  return groups.back().get();
}

void CDemo::Render(double demoTime) {
  if (CGroup* main = FindGroup("main")) main->Render(demoTime);
}

void CDemo::Prepare() {
  for (const auto& group : groups) group->ActivateAll();
  Orka::Platform::TraceStartup("effects activated");
  // The image files are decoded on worker threads while the textures
  // evaluate in their order, each taking its picture when it loads.
  Orka::Platform::PrefetchImageFiles(ImageFilesToLoad());
  for (const auto& [key, texture] : GetTextureMap()) {
    const Orka::Platform::StartupSpan span("texture " + key);
    if (texture) texture->Evaluate();
  }
  Orka::Platform::DropPrefetchedImages();
  for (const auto& [key, mesh] : GetMeshMap()) {
    const Orka::Platform::StartupSpan span("mesh " + key);
    if (!mesh) continue;
    mesh->Evaluate();
    // Draw runs the stack again (from the modifiers' cached results) before
    // drawing, at time 0 without the animation track.
    if (mesh->HasGeometry()) mesh->Draw(0.0, true);
  }
}

void CDemo::SeekAll(double x, const CGroup* editedGroup) {
  double offset = 0.0;
  bool found = false;
  for (const auto& group : groups) {
    for (const EffectPtr& effect : group->effects) {
      if (editedGroup && effect->GetClassName() == kDrawGroupClass &&
          effect->Orka::Patterns::CParametrizableAgregation<std::string>::GetValue("group_id") ==
              editedGroup->name) {
        offset = effect->start;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  for (const auto& group : groups) group->Seek(offset + x);
}

IEffect* CDemo::AddEffect(const std::string& className, const std::string& effectName,
                          const std::string& groupName, double start, double end,
                          int32_t layer) {
  CGroup* group = FindGroup(groupName);
  if (!group) return nullptr;
  if (EffectNameTaken(effectName)) return nullptr;
  IEffect* effect = CreateNamedEffect(className, effectName);
  if (!effect) return nullptr;
  effect->start = start;
  effect->end = end;
  effect->layer = layer;
  Orka::Patterns::RegisterObject(effectName, effect);
  group->effects.emplace_back(effect);
  effect->Init();
  effect->OnResetDevice();
  return effect;
}

bool EffectNameTaken(const std::string& name) {
  if (Orka::Patterns::FindObject(name)) return true;
  const auto& named = GetEffectRegistry();
  const auto entry = named.find(name);
  return entry != named.end() && entry->second;
}

CGroup* FindCurrentGroup(const std::string& name) {
  CDemo* demo = GetCurrentDemo();
  return demo ? demo->FindGroup(name) : nullptr;
}

}  // namespace Mosa
