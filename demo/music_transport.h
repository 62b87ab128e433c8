// Mosa::IMusicTransport: how the player and the editor control the demo's
// music without knowing which effect plays it. The music effect provides
// the process-wide transport; until one is set, a silent one stands in, so
// a program without music effects needs none.
#pragma once

namespace Mosa {

class CDemo;

class IMusicTransport {
 public:
  virtual ~IMusicTransport() = default;
  // Holds the music still (true) or lets it play on from where it stands
  // (false), as the clock stands or runs.
  virtual void Hold(bool held) = 0;
  // The demo that played gives way to another (a load, a new demo): its
  // music stops and the next demo's music starts afresh.
  virtual void Release() = 0;
  // demo, read again, replaces the one that played: its music starts over,
  // at the time the demo is sought to next.
  virtual void StartOver(const CDemo& demo) = 0;
  // Where the playing music stands, in seconds; -1 while none plays.
  virtual double Seconds() const = 0;
};

// The transport in use (never null).
IMusicTransport& GetMusicTransport();
// Makes transport the one in use; null puts the silent one back.
void SetMusicTransport(IMusicTransport* transport);

}  // namespace Mosa
