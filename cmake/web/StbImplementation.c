/* Debian's stb is a library on the desktop (libstb); the web build compiles the two parts the
   renderer uses from the same headers. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
