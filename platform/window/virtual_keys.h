// Keyboard input in the program's terms: SDL key events become Windows
// virtual-key codes (as the controls and the editor name keys), and text
// input becomes one character message per code point. Pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orka::Platform {

// The virtual-key code of a key, from SDL's keycode (SDL_Keycode, which
// follows the keyboard layout) and scancode (SDL_Scancode, the physical
// position, used when the keycode has no virtual key, as for letters of a
// non-Latin layout). Letters are 'A'..'Z', digits '0'..'9', punctuation the
// VK_OEM codes of a US keyboard, both Shift, Control and Alt keys the
// generic codes. 0 when the key has no virtual-key code.
int32_t VirtualKeyFromSdl(int32_t keycode, int32_t scancode);

// The character a key press delivers by itself, as Windows does for
// Backspace (8), Return and keypad Enter (13) and Tab (9); 0 for any other
// key, whose characters come from text input.
int32_t CharacterFromKey(int32_t keycode);

// The code points of UTF-8 text. Each byte of a malformed, overlong or
// surrogate sequence becomes U+FFFD.
std::vector<int32_t> DecodeUtf8(const std::string& text);

}  // namespace Orka::Platform
