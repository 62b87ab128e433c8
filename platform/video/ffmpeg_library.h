// FFmpeg, loaded when it is first needed instead of with the program.
//
// FFmpeg's libraries bring well over a hundred more (every codec library
// they were built with), and the dynamic linker resolves all their symbols
// at start: linked with the program, they took about 45 ms of every
// start-up, video textures and capture or not. So the program does not
// link them: ffmpeg_library.cpp defines each FFmpeg function the platform
// calls, under FFmpeg's own name and declaration, as a forwarder that
// loads the libraries (dlopen, by the sonames of the headers built
// against) on its first call and goes on to the real function. Code using
// FFmpeg includes its headers and calls it as usual, after LoadFfmpeg()
// said the libraries are there.
#pragma once

#include <string>

namespace Orka::Platform {

// Loads FFmpeg's libraries, once per process. False, with the loader's
// reason in *error, when one of them cannot be loaded.
bool LoadFfmpeg(std::string* error = nullptr);

}  // namespace Orka::Platform
