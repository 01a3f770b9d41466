#pragma once
/* stb_image's TGA reader, kept private to its own translation unit. */

#ifdef __cplusplus
extern "C" {
#endif

unsigned char* tga_stb_load(const unsigned char* data, int length, int* width, int* height, int* channels);
const char* tga_stb_failure(void);
void tga_stb_free(void* pixels);

#ifdef __cplusplus
}
#endif
