// The bridge to the page's script (see web_page.h). Each call goes to a
// function of the Module object that mosa-page.js sets up; without the
// page (the player run by itself) the calls do nothing.
#include "platform/window/web_page.h"

#include <emscripten.h>

namespace Orka::Platform {

namespace {

EM_JS(void, PageNoticeJs, (int kind, const char* text), {
  if (Module.mosaNotice) Module.mosaNotice(kind, UTF8ToString(text));
});

EM_JS(void, PageStatusJs, (int ready, double time, double frames, double music), {
  if (Module.mosaSetStatus) Module.mosaSetStatus(ready != 0, time, frames, music);
});

// Returns the id, and writes rate, channels and frames to out[0..2].
EM_JS(int, FindDecodedJs, (double inode, double* out), {
  const all = Module.mosaDecodedMusic || [];
  for (let i = 0; i < all.length; ++i) {
    const music = all[i];
    if (music.inode !== inode) continue;
    HEAPF64[(out >> 3) + 0] = music.rate;
    HEAPF64[(out >> 3) + 1] = music.channels.length;
    HEAPF64[(out >> 3) + 2] = music.channels[0].length;
    return i + 1;
  }
  return 0;
});

EM_JS(void, ReadDecodedJs, (int id, double first, int count, float* out), {
  const music = (Module.mosaDecodedMusic || [])[id - 1];
  if (!music) return;
  const channels = music.channels;
  const n = channels.length;
  let at = out >> 2;
  for (let c = 0; c < n; ++c) {
    const data = channels[c];
    for (let i = 0; i < count; ++i) HEAPF32[at + i * n + c] = data[first + i];
  }
});

}  // namespace

void ShowPageNotice(PageNotice kind, const std::string& text) {
  PageNoticeJs(static_cast<int>(kind), text.c_str());
}

void PublishPageStatus(const PageStatus& status) {
  PageStatusJs(status.ready ? 1 : 0, status.time, static_cast<double>(status.frames),
               status.music);
}

DecodedMusic FindDecodedMusic(uint64_t inode) {
  double values[3] = {0, 0, 0};
  DecodedMusic music;
  music.id = FindDecodedJs(static_cast<double>(inode), values);
  if (music.id == 0) return music;
  music.rate = static_cast<uint32_t>(values[0]);
  music.channels = static_cast<uint32_t>(values[1]);
  music.frames = static_cast<uint64_t>(values[2]);
  return music;
}

void ReadDecodedMusic(int32_t id, uint64_t first, uint32_t count, float* interleaved) {
  ReadDecodedJs(id, static_cast<double>(first), static_cast<int>(count), interleaved);
}

}  // namespace Orka::Platform
