// Binding a texture object by name for the next draws: the effects name
// their textures by string parameters and bind them before drawing.
#pragma once

#include <string>

namespace Mosa {

// Finds the texture object named name (the default texture object when
// there is none), evaluates it and makes the result the engine's current
// texture (null binds the engine's placeholder). Nothing happens without
// an engine.
void BindTexture(const std::string& name);

}  // namespace Mosa
