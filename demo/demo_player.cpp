// The process-wide pointer to the application that plays the demo.
#include "demo/demo_player.h"

#include "demo/demo.h"

namespace Mosa {

namespace {
IDemoPlayer* g_player = nullptr;
}  // namespace

IDemoPlayer* GetDemoPlayer() { return g_player; }
void SetDemoPlayer(IDemoPlayer* player) { g_player = player; }

double GetDemoTime() { return g_player ? g_player->GetDemoTime() : 0.0; }

CDemo* GetCurrentDemo() { return g_player ? g_player->GetDemo() : nullptr; }

CGroup* FindCurrentGroup(const std::string& name) {
  CDemo* demo = GetCurrentDemo();
  return demo ? demo->FindGroup(name) : nullptr;
}

}  // namespace Mosa
