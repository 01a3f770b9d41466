/* The TGA reader of stb_image (Debian's libstb-dev), as private functions
   so that it cannot meet the BMP build of the same library. */
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS (1 << 18)
#include <stb/stb_image.h>

#include "codecs/tga/stb_tga.h"

unsigned char* tga_stb_load(const unsigned char* data, int length, int* width, int* height, int* channels) {
    return stbi_load_from_memory(data, length, width, height, channels, 0);
}

const char* tga_stb_failure(void) { return stbi_failure_reason(); }

void tga_stb_free(void* pixels) { stbi_image_free(pixels); }
