// The process-wide pointer to the application that plays the demo.
#include "base/demo_player.h"

namespace Mosa {

namespace {
IDemoPlayer* g_player = nullptr;
}  // namespace

IDemoPlayer* GetDemoPlayer() { return g_player; }
void SetDemoPlayer(IDemoPlayer* player) { g_player = player; }

double GetDemoTime() { return g_player ? g_player->GetDemoTime() : 0.0; }

CDemo* GetCurrentDemo() { return g_player ? g_player->GetDemo() : nullptr; }

}  // namespace Mosa
