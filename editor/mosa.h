// Mosa::CMosa: the editor application, the one application object of the
// program. It owns the current demo and the demo clock, and its per-frame
// operation is the playback frame: the first frame loads "demo.dem", the
// following ones advance the demo time with the millisecond timer, end the
// process once the demo time passes the length of "main", and render the
// demo. The editing interface is added to this class later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "demo/demo.h"
#include "base/demo_player.h"

namespace Mosa {

class CMosa : public Orka::App::CApplication, public IDemoPlayer {
 public:
  // Starts with a fresh demo (one empty group "main") and registers itself
  // as the demo player.
  CMosa();
  ~CMosa() override;

  // The playback frame. The framework time and the statistics text are not
  // used; the result is always 0.
  int OnFrameRender(double time, const std::string& frameStats) override;

  // IDemoPlayer
  double GetDemoTime() const override { return demoTime; }
  CDemo* GetDemo() const override { return demo.get(); }

  // Replaces the demo with the document in fileName (see LoadDemo in
  // demo/demo_document.h). The replaced demo stays alive, so whatever still
  // points at its groups and effects stays valid.
  void LoadDemo(const std::string& fileName);
  // A group of the current demo, or null.
  CGroup* FindGroup(const std::string& name) const { return demo->FindGroup(name); }
  // Creates a named effect in a group of the current demo (CDemo::AddEffect).
  IEffect* AddEffect(const std::string& className, const std::string& name,
                     const std::string& groupName, double start, double end, int32_t layer);

  // The document the first frame loads.
  static constexpr const char* kDefaultDocument = "demo.dem";

  std::unique_ptr<CDemo> demo;  // never null
  double demoTime = 0.0;        // seconds, written by the playback frame

 private:
  bool firstFrame_ = true;
  // The millisecond timer's reading at the first drawn frame, taken once.
  bool clockStarted_ = false;
  uint32_t t0_ = 0;
  // Demos replaced by loads, kept until the application ends.
  std::vector<std::unique_ptr<CDemo>> replacedDemos_;
};

}  // namespace Mosa
