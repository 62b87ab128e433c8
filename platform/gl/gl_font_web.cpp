// Fonts of the GL device in the web player: none yet. FreeType and
// fontconfig are desktop libraries; without a font the engine draws no
// text (the F1 box shows without its lines), and everything else plays.
#include "platform/gl/gl_device.h"

namespace Orka::Platform {

std::unique_ptr<Font> GLDevice::CreateFont(const FontDesc&) { return nullptr; }

}  // namespace Orka::Platform
