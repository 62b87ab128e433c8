// What the demo model needs of the application that plays it: the demo time
// kept by the playback frame (the frame clock of effects, curves, operators
// and generators) and the current demo. The editor application
// registers itself here; curves, the operator output "time" and the
// draw-group effect read through these accessors.
#pragma once

namespace Mosa {

class CDemo;

class IDemoPlayer {
 public:
  // The demo time of the frame being drawn, in seconds.
  virtual double GetDemoTime() const = 0;
  // The demo being played; never null while the player exists.
  virtual CDemo* GetDemo() const = 0;

 protected:
  ~IDemoPlayer() = default;
};

// The registered player, or null. Setting null unregisters.
IDemoPlayer* GetDemoPlayer();
void SetDemoPlayer(IDemoPlayer* player);

// The demo time of the registered player; 0 when there is none.
double GetDemoTime();
// The registered player's demo; null when there is none.
CDemo* GetCurrentDemo();

}  // namespace Mosa
