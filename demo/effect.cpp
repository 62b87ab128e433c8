// The effect base: default operations, the run step, and creation by class
// name.
#include "demo/effect.h"

#include "patterns/builder.h"
#include "platform/services.h"

namespace Mosa {

IEffect::~IEffect() {
  // The parametrizable base takes the effect out of the object registry.
  if (registryKey_.empty()) return;
  auto& registry = GetEffectRegistry();
  auto entry = registry.find(registryKey_);
  // The entry is erased only if it still points to this effect, so another effect now held under
  // the same key keeps its place.
  if (entry != registry.end() && entry->second == this) registry.erase(entry);
}

void IEffect::Delete() {
  // Both hooks run here and not in the destructor, where virtual calls would no longer reach the
  // derived class.
  OnLostDevice();
  OnRelease();
  delete this;
}

void IEffect::Render(double) {}
void IEffect::PostRender(double) {}
void IEffect::Activate() {}
void IEffect::Deactivate() {}
void IEffect::Init() {}
void IEffect::OnRelease() {}
void IEffect::Reserved1() {}
void IEffect::Reserved2() {}
void IEffect::Seek(double) {}

void IEffect::RunStep(double groupTime) {
  ActivateOnce();
  // With start 10, group time 12.5 renders at local time 2.5.
  Render(groupTime - start);
}

void IEffect::ActivateOnce() {
  if (active) return;
  Activate();
  active = true;
}

IEffect* CreateEffect(const std::string& className) {
  IEffect* effect = Orka::Patterns::IBuilder<IEffect>::CreateByName(className);
  if (!effect) {
    Orka::Platform::GetMessageBoxes().Show("ieffect invalid type: " + className, "error");
    return nullptr;
  }
  effect->Init();
  effect->OnResetDevice();
  return effect;
}

IEffect* CreateNamedEffect(const std::string& className, const std::string& name) {
  auto& registry = GetEffectRegistry();
  auto entry = registry.find(name);
  // A key that holds a null pointer counts as free and is filled below.
  if (entry != registry.end() && entry->second) return nullptr;
  IEffect* effect = Orka::Patterns::IBuilder<IEffect>::CreateByName(className);
  if (!effect) return nullptr;
  effect->name = name;
  // The key is stored apart from the public name, so the destructor still finds the entry after
  // the effect is renamed.
  effect->registryKey_ = name;
  registry[name] = effect;
  return effect;
}

std::map<std::string, IEffect*>& GetEffectRegistry() {
  static std::map<std::string, IEffect*> registry;
  return registry;
}

}  // namespace Mosa
