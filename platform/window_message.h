// The window messages the application handles, as the framework delivers
// them: pointer positions in back-buffer pixels, keys as Windows virtual-key
// codes, characters as their code points.
#pragma once

#include <cstdint>

namespace Orka::Platform {

struct WindowMessage {
  enum class Kind {
    kMouseMove,
    kLeftButtonDown,
    kLeftButtonUp,
    kRightButtonDown,
    kRightButtonUp,
    kKeyDown,
    kKeyUp,
    kChar,
    // The wheel turned: key holds the notches, positive away from the user
    // (scrolling up), negative towards; it acts where the pointer last was.
    kMouseWheel,
  };
  Kind kind = Kind::kMouseMove;
  int16_t x = 0, y = 0;  // pointer messages: pixel position in the window
  int32_t key = 0;       // key messages: virtual-key code; kChar: character code;
                         // kMouseWheel: notches
};

// Virtual-key codes the program names.
namespace VK {
constexpr int32_t kBack = 0x08;
constexpr int32_t kTab = 0x09;
constexpr int32_t kReturn = 0x0D;
constexpr int32_t kShift = 0x10;
constexpr int32_t kControl = 0x11;
constexpr int32_t kMenu = 0x12;  // Alt
constexpr int32_t kEscape = 0x1B;
constexpr int32_t kSpace = 0x20;
constexpr int32_t kPrior = 0x21;
constexpr int32_t kNext = 0x22;
constexpr int32_t kEnd = 0x23;
constexpr int32_t kHome = 0x24;
constexpr int32_t kLeft = 0x25;
constexpr int32_t kUp = 0x26;
constexpr int32_t kRight = 0x27;
constexpr int32_t kDown = 0x28;
constexpr int32_t kInsert = 0x2D;
constexpr int32_t kDelete = 0x2E;
constexpr int32_t kF1 = 0x70;  // F1..F24 are consecutive
}  // namespace VK

}  // namespace Orka::Platform
