// The page the web player runs in: what the player tells it (notices to
// show over the picture, the player's status for window.mosaStatus()) and
// what it keeps for the player (the music the browser decoded).
//
// The page's script (mosa-page.js, written by mosa-web-export) fills the
// file system with the demo's files before the player starts and decodes
// the music files with the browser's decoder; these calls reach it through
// the Module object of the player.
#pragma once

#include <cstdint>
#include <string>

namespace Orka::Platform {

enum class PageNotice : int32_t {
  kError = 0,  // a file that is missing, a shader that does not compile, ...
  kInfo = 1,   // something the web player does not do (a video texture)
  kEnded = 2,  // the demo is over, or was closed
};

// Shows text on the page, over the picture (errors stay until the page is
// reloaded; at most a few dozen are kept).
void ShowPageNotice(PageNotice kind, const std::string& text);

struct PageStatus {
  bool ready = false;   // every file loaded, the first frame at the start drawn
  double time = 0.0;    // demo time in seconds
  uint64_t frames = 0;  // frames drawn
  double music = -1.0;  // music position in seconds; negative: none
};
// Hands the status to the page; mosaStatus() returns the last one.
void PublishPageStatus(const PageStatus& status);

// The music the page decoded for the file with this inode of the file
// system: an id (0: none), its rate, channels and length in frames.
struct DecodedMusic {
  int32_t id = 0;
  uint32_t rate = 0, channels = 0;
  uint64_t frames = 0;
};
DecodedMusic FindDecodedMusic(uint64_t inode);
// Copies count frames from frame first of decoded music, interleaved.
void ReadDecodedMusic(int32_t id, uint64_t first, uint32_t count, float* interleaved);

}  // namespace Orka::Platform
