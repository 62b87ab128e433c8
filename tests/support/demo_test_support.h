// Shared pieces of the demo-model tests: effects that write what happens to
// them into one event log, a stand-in demo player whose time the test sets,
// and a fixture that registers the test builders and leaves every
// process-wide map of the demo model empty before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo/curve.h"
#include "demo/demo.h"
#include "base/demo_player.h"
#include "demo/effect.h"
#include "demo/modifier_operate.h"
#include "demo/mosa_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "patterns/builder.h"
#include "patterns/object_registry.h"
#include "platform/services/recording_services.h"

namespace Mosa::Testing {

using EventLog = std::vector<std::string>;

// Where logging effects write; set by the fixture.
inline EventLog*& EffectLog() {
  static EventLog* log = nullptr;
  return log;
}

// Times in log lines: shortest form, so "Render 0.5", "Seek 2".
inline std::string TimeText(double t) {
  std::ostringstream text;
  text << t;
  return text.str();
}

// An effect that logs each operation as "<name>.<operation>[ <time>]".
class CLoggingEffect : public CEffect<CLoggingEffect> {
 public:
  static constexpr const char* kClassName = "Mosa::CLoggingEffect";

  CLoggingEffect() { ++Created(); }

  void OnResetDevice() override { Note("OnResetDevice"); }
  void OnLostDevice() override { Note("OnLostDevice"); }
  void Render(double localTime) override { Note("Render " + TimeText(localTime)); }
  void PostRender(double groupTime) override { Note("PostRender " + TimeText(groupTime)); }
  void Activate() override { Note("Activate"); }
  void Init() override { Note("Init"); }
  void OnRelease() override { Note("OnRelease"); }
  void Seek(double localTime) override { Note("Seek " + TimeText(localTime)); }

  // How many were constructed since the fixture started.
  static int& Created() {
    static int created = 0;
    return created;
  }

 protected:
  void Note(const std::string& operation) {
    if (EffectLog()) EffectLog()->push_back(name + "." + operation);
  }
};

// Registered under the class name of the effect that replays a group, with
// its string parameter "group_id", so the editor's seek can be checked
// without the real effect.
class CTestDrawGroup : public CEffect<CTestDrawGroup> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectDrawGroup";

  CTestDrawGroup() { CParametrizableAgregation<std::string>::AddVariable("group_id", ""); }
  void SetGroupId(const std::string& groupName) {
    CParametrizableAgregation<std::string>::SetValue("group_id", groupName);
  }
};

// A demo player whose time and demo the test sets.
class CTestPlayer : public IDemoPlayer {
 public:
  double GetDemoTime() const override { return time; }
  CDemo* GetDemo() const override { return demo; }

  double time = 0.0;
  CDemo* demo = nullptr;
};

// Empties every process-wide map of the demo model.
inline void ResetDemoModel() {
  ResetCurves();
  ResetOperators();
  GetEffectRegistry().clear();
  GetTextureMap().clear();
  GetMeshMap().clear();
  Orka::Patterns::ClearObjects();
}

// Appends a logging effect to a group, as the document reader does.
inline CLoggingEffect* AddLoggingEffect(CGroup& group, const std::string& name, double start,
                                        double end, int32_t layer = 0) {
  auto* effect = new CLoggingEffect;
  effect->name = name;
  effect->start = start;
  effect->end = end;
  effect->layer = layer;
  group.effects.emplace_back(effect);
  return effect;
}

class DemoModelFixture : public ::testing::Test {
 protected:
  DemoModelFixture() {
    ResetDemoModel();
    EffectLog() = &log;
    CLoggingEffect::Created() = 0;
    SetDemoPlayer(&player);
  }
  ~DemoModelFixture() override {
    SetDemoPlayer(nullptr);
    EffectLog() = nullptr;
    ResetDemoModel();
  }

  Orka::Platform::ScopedRecordingServices services;
  Orka::Patterns::CBuilder<IEffect, CLoggingEffect> loggingBuilder;
  Orka::Patterns::CBuilder<IEffect, CTestDrawGroup> drawGroupBuilder;
  Orka::Patterns::CBuilder<IMosaModifier, CModifierOperate> operateBuilder;
  CTestPlayer player;
  EventLog log;
};

}  // namespace Mosa::Testing
