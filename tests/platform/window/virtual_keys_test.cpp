// Keys to virtual-key codes, key characters and UTF-8 text input.
#include "platform/window/virtual_keys.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "platform/window_message.h"

namespace Orka::Platform {
namespace {

// Checks the translation of SDL keyboard input with three table-driven tests: a keycode and
// scancode pair to a virtual-key code, a keycode to the character it delivers, and UTF-8 text to
// code points. Rows of KeyCase go through VirtualKeyFromSdl, while the other two tests keep their
// tables local. The checks are EXPECTs, so a failing row does not stop the loop, and the value
// streamed after the check tells which row it was.
struct KeyCase {
  const char* name;
  int32_t keycode;
  // A plain integer, so that a row can also hold a value outside SDL's scancode range, such as
  // 100000.
  int32_t scancode;
  // 0 is expected where the key has no virtual-key code.
  int32_t virtualKey;
};

// Several codes form runs, which the rows probe at their ends: F keys count from kF1, so F13 is
// kF1 + 12, and keypad digits count from 0x60, so keypad 9 is 0x69. The operators are not a full
// run, as 0x6C is passed over between keypad + and keypad -. Left and right Shift, Control and Alt
// share one code, while the two Windows keys have their own.
const KeyCase kKeys[] = {
    {"a", SDLK_a, SDL_SCANCODE_A, 'A'},
    {"z", SDLK_z, SDL_SCANCODE_Z, 'Z'},
    {"0", SDLK_0, SDL_SCANCODE_0, '0'},
    {"9", SDLK_9, SDL_SCANCODE_9, '9'},
    {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, VK::kDelete},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VK::kBack},
    {"Return", SDLK_RETURN, SDL_SCANCODE_RETURN, VK::kReturn},
    {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK::kReturn},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, VK::kTab},
    {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK::kEscape},
    {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, VK::kSpace},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, VK::kLeft},
    {"Up", SDLK_UP, SDL_SCANCODE_UP, VK::kUp},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, VK::kRight},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, VK::kDown},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, VK::kHome},
    {"End", SDLK_END, SDL_SCANCODE_END, VK::kEnd},
    {"PageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK::kPrior},
    {"PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VK::kNext},
    {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, VK::kInsert},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, VK::kF1},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, VK::kF1 + 11},
    {"F13", SDLK_F13, SDL_SCANCODE_F13, VK::kF1 + 12},
    {"F24", SDLK_F24, SDL_SCANCODE_F24, VK::kF1 + 23},
    {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
    {"keypad 1", SDLK_KP_1, SDL_SCANCODE_KP_1, 0x61},
    {"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},
    {"keypad *", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
    {"keypad -", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0x6D},
    {"keypad .", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0x6E},
    {"keypad /", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {"left Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK::kShift},
    {"right Shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK::kShift},
    {"left Control", SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK::kControl},
    {"right Control", SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK::kControl},
    {"left Alt", SDLK_LALT, SDL_SCANCODE_LALT, VK::kMenu},
    {"right Alt", SDLK_RALT, SDL_SCANCODE_RALT, VK::kMenu},
    {";", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
    {"=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0xBB},
    {",", SDLK_COMMA, SDL_SCANCODE_COMMA, 0xBC},
    {"-", SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
    {".", SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0xBE},
    {"/", SDLK_SLASH, SDL_SCANCODE_SLASH, 0xBF},
    {"`", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0xC0},
    {"[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {"\\", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0xDC},
    {"]", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {"'", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
    {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0x14},
    {"Num Lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {"Scroll Lock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0x91},
    {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0x13},
    {"Print Screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {"left Windows", SDLK_LGUI, SDL_SCANCODE_LGUI, 0x5B},
    {"right Windows", SDLK_RGUI, SDL_SCANCODE_RGUI, 0x5C},
    {"Menu", SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0x5D},
    // Layouts: the keycode decides where it names a known key...
    {"AZERTY a (US q position)", SDLK_a, SDL_SCANCODE_Q, 'A'},
    // ...the position decides where it does not.
    {"AZERTY 1 key (&)", SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},
    {"German o-umlaut", 0xF6, SDL_SCANCODE_SEMICOLON, 0xBA},
    {"Cyrillic letter", 0x0444, SDL_SCANCODE_A, 'A'},
    {"ISO extra key", 0x3C, SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {"unknown keycode, named key", SDLK_UNKNOWN, SDL_SCANCODE_F5, VK::kF1 + 4},
    // Keys without a virtual-key code.
    {"unknown", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    {"keypad hex", SDLK_KP_HEXADECIMAL, SDL_SCANCODE_KP_HEXADECIMAL, 0},
    {"out of range scancode", SDLK_UNKNOWN, 100000, 0},
};

TEST(VirtualKeysTest, KeysMapToVirtualKeyCodes) {
  for (const KeyCase& c : kKeys)
    EXPECT_EQ(VirtualKeyFromSdl(c.keycode, c.scancode), c.virtualKey) << c.name;
}

TEST(VirtualKeysTest, OnlyEditingKeysDeliverTheirOwnCharacters) {
  // Escape, Delete and Space have ASCII keycodes in SDL (27, 127 and 32) and still expect 0, so
  // handing the keycode back unchanged would fail here. Keypad Enter tests the opposite: its
  // keycode is not 13, yet it must deliver 13 like Return.
  const struct {
    int32_t keycode;
    int32_t character;
  } cases[] = {
      {SDLK_BACKSPACE, 8}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_TAB, 9},
      {SDLK_a, 0},         {SDLK_ESCAPE, 0},  {SDLK_DELETE, 0},    {SDLK_SPACE, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterFromKey(c.keycode), c.character) << c.keycode;
}

TEST(VirtualKeysTest, Utf8TextBecomesOneCodePointEach) {
  // Malformed input gives one U+FFFD for each rejected byte, not one per sequence: the three bytes
  // of an encoded surrogate give three. Decoding then resumes at the next byte, so the x after a
  // stray continuation byte survives. A valid sequence joins its payload bits: E2 82 AC gives
  // 0x2000 + 0x80 + 0x2C = 0x20AC.
  const struct {
    const char* name;
    // A hex escape takes in as many hex digits as follow it. The rows put z or x after one because
    // neither is a hex digit; a letter from a to f there would become part of the escape.
    std::string text;
    std::vector<int32_t> codes;
  } cases[] = {
      {"ascii", "Ab1 ", {'A', 'b', '1', ' '}},
      {"empty", "", {}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"mixed", "a\xC3\xA9z", {'a', 0xE9, 'z'}},
      {"truncated", "\xE2\x82", {0xFFFD, 0xFFFD}},
      {"stray continuation", "\x80x", {0xFFFD, 'x'}},
      {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"invalid lead", "\xFF", {0xFFFD}},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.codes) << c.name;
}

}  // namespace
}  // namespace Orka::Platform
