/*
 * Loads an image file into an RgbaImage: the whole file is read into memory, its header is probed
 * with stb_image so the size is checked before decoding, then the pixels are decoded to four
 * channels and copied into the image's own buffer. Each failure returns false with a message in
 * `error` and leaves `image` untouched.
 */
#include "tracer/src/RgbaImage.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include <stb_image.h>

namespace vtracer {

bool loadImage(const std::string& path, RgbaImage& image, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // stb_image takes the length as an int, so files longer than INT32_MAX bytes are refused, as
    // are empty ones.
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) {
        error = "cannot read " + path;
        return false;
    }
    int w = 0, h = 0, channels = 0;
    const int len = int(bytes.size());
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels)) {
        error = "not a readable image: " + path;
        return false;
    }
    if (w <= 0 || h <= 0 || (long long)w * h > kMaxPixels) {
        error = "image too large: " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    unsigned char* data = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
    if (!data) {
        error = std::string("cannot decode ") + path + ": " + stbi_failure_reason();
        return false;
    }
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace vtracer
