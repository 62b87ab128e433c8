// Feeds arbitrary bytes to the scene reader. Beyond not crashing, a scene
// that reads back must write, and what it writes must read back into a
// scene that writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "objects/object_io.h"
#include "objects/scene_impl.h"
#include "platform/services.h"

namespace {

// The reader prints a line per member; formatting them is part of what is
// exercised, printing them would only slow the fuzzer down.
class SilentOutput : public Orka::Platform::DebugOutput {
 public:
  void Debug(const std::string&) override {}
  void Print(const std::string&) override {}
};

std::string Written(Orka::Objects::CScene& scene) {
  std::ostringstream out(std::ios::binary);
  if (!Orka::WriteAttributedObject(out, scene)) std::abort();
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentOutput silent;
  Orka::Platform::SetDebugOutput(&silent);

  Orka::Objects::CScene scene;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!Orka::Objects::ReadScene(bytes, scene)) return 0;

  const std::string first = Written(scene);
  Orka::Objects::CScene reread;
  if (!Orka::Objects::ReadScene(first, reread)) std::abort();
  if (Written(reread) != first) std::abort();
  return 0;
}
