// SDL keys to virtual-key codes, key characters, and UTF-8 decoding.
#include "platform/window/virtual_keys.h"

#include <SDL.h>

namespace Orka::Platform {

namespace {

// Keys by SDL keycode: the layout's character keys and every named key.
int32_t FromKeycode(int32_t keycode) {
  // SDL gives letter keys as lower-case characters, while virtual-key codes use the upper-case
  // ones: 'q' (0x71) becomes 'Q' (0x51). Passed on unchanged, 0x71 would mean F2 in the table
  // below.
  if (keycode >= 'a' && keycode <= 'z') return keycode - 'a' + 'A';
  // Digits need no conversion, since the character and the virtual-key code are the same number:
  // '5' is 0x35 in both.
  if (keycode >= '0' && keycode <= '9') return keycode;
  switch (keycode) {
    // Editing and control
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_CLEAR: return 0x0C;
    case SDLK_RETURN: return 0x0D;
    // Return, its second variant and keypad Enter share one code, so a receiver of the key message
    // cannot tell them apart.
    case SDLK_RETURN2: return 0x0D;
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_SELECT: return 0x29;
    case SDLK_EXECUTE: return 0x2B;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_HELP: return 0x2F;
    case SDLK_CANCEL: return 0x03;
    // Modifiers: the generic codes, whichever side
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    case SDLK_LGUI: return 0x5B;
    case SDLK_RGUI: return 0x5C;
    case SDLK_APPLICATION: return 0x5D;
    case SDLK_MENU: return 0x5D;
    case SDLK_SLEEP: return 0x5F;
    case SDLK_NUMLOCKCLEAR: return 0x90;
    case SDLK_SCROLLLOCK: return 0x91;
    // Keypad
    case SDLK_KP_0: return 0x60;
    // Keypad digits keep codes apart from the top row: keypad 5 gives 0x65, the 5 above the
    // letters gives 0x35.
    case SDLK_KP_1: return 0x61;
    case SDLK_KP_2: return 0x62;
    case SDLK_KP_3: return 0x63;
    case SDLK_KP_4: return 0x64;
    case SDLK_KP_5: return 0x65;
    case SDLK_KP_6: return 0x66;
    case SDLK_KP_7: return 0x67;
    case SDLK_KP_8: return 0x68;
    case SDLK_KP_9: return 0x69;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_COMMA: return 0x6C;  // VK_SEPARATOR
    case SDLK_SEPARATOR: return 0x6C;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DECIMAL: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    // Function keys
    case SDLK_F1: return 0x70;
    case SDLK_F2: return 0x71;
    case SDLK_F3: return 0x72;
    case SDLK_F4: return 0x73;
    case SDLK_F5: return 0x74;
    case SDLK_F6: return 0x75;
    case SDLK_F7: return 0x76;
    case SDLK_F8: return 0x77;
    case SDLK_F9: return 0x78;
    case SDLK_F10: return 0x79;
    case SDLK_F11: return 0x7A;
    case SDLK_F12: return 0x7B;
    case SDLK_F13: return 0x7C;
    case SDLK_F14: return 0x7D;
    case SDLK_F15: return 0x7E;
    case SDLK_F16: return 0x7F;
    case SDLK_F17: return 0x80;
    case SDLK_F18: return 0x81;
    case SDLK_F19: return 0x82;
    case SDLK_F20: return 0x83;
    case SDLK_F21: return 0x84;
    case SDLK_F22: return 0x85;
    case SDLK_F23: return 0x86;
    case SDLK_F24: return 0x87;
    // Browser, volume and media keys
    case SDLK_AC_BACK: return 0xA6;
    case SDLK_AC_FORWARD: return 0xA7;
    case SDLK_AC_REFRESH: return 0xA8;
    case SDLK_AC_STOP: return 0xA9;
    case SDLK_AC_SEARCH: return 0xAA;
    case SDLK_AC_BOOKMARKS: return 0xAB;
    case SDLK_AC_HOME: return 0xAC;
    case SDLK_MUTE:
    case SDLK_AUDIOMUTE: return 0xAD;
    case SDLK_VOLUMEDOWN: return 0xAE;
    case SDLK_VOLUMEUP: return 0xAF;
    case SDLK_AUDIONEXT: return 0xB0;
    case SDLK_AUDIOPREV: return 0xB1;
    case SDLK_AUDIOSTOP: return 0xB2;
    case SDLK_AUDIOPLAY: return 0xB3;
    case SDLK_MAIL: return 0xB4;
    case SDLK_MEDIASELECT: return 0xB5;
    case SDLK_COMPUTER: return 0xB6;  // VK_LAUNCH_APP1
    case SDLK_CALCULATOR: return 0xB7;  // VK_LAUNCH_APP2
    // Punctuation, as on a US keyboard
    case ';': return 0xBA;   // VK_OEM_1
    // These labels are the characters the layout assigns to the key, so a key counts as
    // punctuation here wherever it sits on the keyboard.
    case '=': return 0xBB;   // VK_OEM_PLUS
    case ',': return 0xBC;   // VK_OEM_COMMA
    case '-': return 0xBD;   // VK_OEM_MINUS
    case '.': return 0xBE;   // VK_OEM_PERIOD
    case '/': return 0xBF;   // VK_OEM_2
    case '`': return 0xC0;   // VK_OEM_3
    case '[': return 0xDB;   // VK_OEM_4
    case '\\': return 0xDC;  // VK_OEM_5
    case ']': return 0xDD;   // VK_OEM_6
    case '\'': return 0xDE;  // VK_OEM_7
    case SDLK_CRSEL: return 0xF7;
    case SDLK_EXSEL: return 0xF8;
    // 0 tells VirtualKeyFromSdl to try the physical position instead, so a new case added above
    // takes precedence over FromScancode for that key.
    default: return 0;
  }
}

// Character keys by physical position, as on a US keyboard.
int32_t FromScancode(int32_t scancode) {
  // SDL numbers the letter scancodes consecutively, so the offset from A is enough: SDL_SCANCODE_C
  // is 2 past A and gives 'C'.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return scancode - SDL_SCANCODE_A + 'A';
  // SDL places the scancode of 0 after that of 9, so the range covers 1 to 9 only and 0 has its
  // own case below.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return scancode - SDL_SCANCODE_1 + '1';
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    // The extra key of ISO keyboards. A German layout reports it as '<', which FromKeycode does
    // not list, so the lookup ends here with 0xE2.
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;  // VK_OEM_102
    // Leaves the switch instead of returning, so that keys without a position code still reach the
    // keycode lookup below: the scancode of F1 becomes SDLK_F1 and then 0x70.
    default: break;
  }
  // Named keys whose keycode was lost (SDLK_UNKNOWN): their default keycode.
  if (scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES)
    return FromKeycode(SDL_SCANCODE_TO_KEYCODE(scancode));
  return 0;
}

}  // namespace

// The layout wins over the position. On a German keyboard the key at the US Y position has keycode
// 'z' and gives 'Z'; a Cyrillic keycode such as 0x444 at the US A position is unknown to
// FromKeycode and gives 'A' from its scancode.
int32_t VirtualKeyFromSdl(int32_t keycode, int32_t scancode) {
  const int32_t key = FromKeycode(keycode);
  return key != 0 ? key : FromScancode(scancode);
}

// Letters and digits must give 0 here, because text input delivers their characters and they would
// otherwise arrive twice.
int32_t CharacterFromKey(int32_t keycode) {
  switch (keycode) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return 13;
    default: return 0;
  }
}

// Works in one pass: the lead byte sets the length, the following bytes add six bits each, and the
// finished code is checked before it is stored. Each round consumes at least one byte, so the loop
// ends on any input; empty text gives an empty list.
std::vector<int32_t> DecodeUtf8(const std::string& text) {
  constexpr int32_t kReplacement = 0xFFFD;
  std::vector<int32_t> out;
  // Plain char may be signed; a lead byte such as 0xC3 would then be negative and pass the ASCII
  // test below.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    int length = 0;
    int32_t code = 0;
    // The smallest code point that needs this length. It exposes overlong forms: C0 80 decodes to
    // 0, below the 0x80 of a two-byte sequence.
    int32_t minimum = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
      // Reached by a continuation byte without a lead (0x80 to 0xBF) and by 0xF8 and above, which
      // start no sequence.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Must be settled before the loop, whose condition tests it first: a sequence cut off by the
    // end of the text is then never read past the last byte.
    bool valid = i + length <= size;
    for (int k = 1; valid && k < length; ++k) {
      // For E2 82 AC the code grows from 0x2 to 0x82 to 0x20AC, the euro sign.
      if ((bytes[i + k] & 0xC0) != 0x80)
        valid = false;
      else
        code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
      valid = false;
    if (valid) {
      out.push_back(code);
      i += length;
    } else {
      out.push_back(kReplacement);
      // Skips only the lead byte, so that a good character after a broken sequence survives: E2 41
      // gives U+FFFD and then 'A'. The surrogate ED A0 80 gives three replacements, as its last
      // two bytes come round again as stray continuations.
      ++i;
    }
  }
  return out;
}

}  // namespace Orka::Platform
