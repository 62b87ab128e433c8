// stb_image and stb_image_write compiled into the web player. On the
// desktop they come built in Debian's libstb; the web build compiles the
// same headers of libstb-dev here.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
