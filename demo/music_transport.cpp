// The process-wide music transport and the silent one.
#include "demo/music_transport.h"

namespace Mosa {

namespace {

class CSilentTransport : public IMusicTransport {
 public:
  void Hold(bool) override {}
  void Release() override {}
  void StartOver(const CDemo&) override {}
  double Seconds() const override { return -1.0; }
};

CSilentTransport g_silent;
IMusicTransport* g_transport = &g_silent;

}  // namespace

IMusicTransport& GetMusicTransport() { return *g_transport; }

void SetMusicTransport(IMusicTransport* transport) {
  g_transport = transport ? transport : &g_silent;
}

}  // namespace Mosa
