// The image files decoded ahead (PrefetchImageFiles in image_file.h), as
// DecodeImageFile takes them, and the decoding both share.
#pragma once

#include <cstdio>
#include <string>

#include "platform/image/image_file.h"

namespace Orka::Platform {

// Moves the picture decoded ahead for path into *image and forgets it.
// False when there is none for path, it was not decoded yet (it will not
// be now), it failed, or the file changed since: the caller decodes it
// itself.
bool TakePrefetchedImage(const std::string& path, Image* image);

// Waits until the workers decoded every file queued so far.
void WaitForPrefetchedImages();

// Decodes an open image file (the stream stays the caller's), without a
// word on the debug output. False when it is no image stb_image reads or
// exceeds the limits of image_file.h.
bool DecodeImageStream(std::FILE* file, Image* image);

}  // namespace Orka::Platform
