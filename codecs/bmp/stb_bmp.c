/* The BMP reader of stb_image (Debian's libstb-dev), built with nothing but
   BMP and memory input. Dimensions are also checked by our own limits first. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS (1 << 18)
#include <stb/stb_image.h>
