// Decodes one image file the way velink does and prints the decoding time:
//   codecs_decode_file <file> [runs]          median milliseconds of decode_image
//   codecs_decode_file --exr-from-ppm <in.ppm> <out.exr>
// The second form writes the OpenEXR input of the side-decoder benchmark,
// which no image tool on the machine writes.

#include <ImfRgbaFile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/file/read_file.h"
#include "codecs/image/decode.h"

namespace {

// Returns the process exit status: 0 on success and 1 when reading, decoding or the input's format
// fails.
int write_exr(const char* ppm_path, const char* exr_path) {
    auto file = codecs::read_file(ppm_path, codecs::DecodeLimits{}.max_bytes);
    // The comma operator prints the error and then yields 1 as the return value.
    if (!file) return std::fprintf(stderr, "%s\n", file.error().text().c_str()), 1;
    auto image = codecs::decode_image(file.value());
    // Only 8-bit RGB input is accepted. Any other decoded layout or sample type is refused.
    if (!image || image->layout != codecs::ChannelLayout::Rgb || image->sample_type != codecs::SampleType::U8)
        return std::fprintf(stderr, "need an 8-bit RGB PPM\n"), 1;
    std::vector<Imf::Rgba> pixels(std::size_t(image->width) * image->height);
    // Each 8-bit channel is scaled to 0…1 by dividing by 255, and alpha is set to 1; for example,
    // 255 becomes 1.0.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Imf::Rgba(image->pixels[3 * i] / 255.0f, image->pixels[3 * i + 1] / 255.0f,
                              image->pixels[3 * i + 2] / 255.0f, 1.0f);
    // WRITE_RGB stores no alpha channel.
    Imf::RgbaOutputFile out(exr_path, int(image->width), int(image->height), Imf::WRITE_RGB);
    // Strides are in Rgba elements: 1 between pixels and the image width between rows.
    out.setFrameBuffer(pixels.data(), 1, image->width);
    out.writePixels(int(image->height));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The EXR form needs exactly three arguments; anything else is treated as a decode run.
    if (argc == 4 && std::string(argv[1]) == "--exr-from-ppm") return write_exr(argv[2], argv[3]);
    if (argc < 2) return std::fprintf(stderr, "usage: %s <file> [runs]\n", argv[0]), 2;
    // The run count defaults to 3. A non-numeric or zero count parses as 0 or less and is raised
    // to 1.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // The file is read once. Only decode_image is timed, so disk reading is excluded.
    auto file = codecs::read_file(argv[1], codecs::DecodeLimits{}.max_bytes);
    if (!file) return std::fprintf(stderr, "%s\n", file.error().text().c_str()), 1;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto image = codecs::decode_image(file.value());
        const auto end = std::chrono::steady_clock::now();
        // A failed decode on any run exits with status 1 before anything is printed.
        if (!image) return std::fprintf(stderr, "%s\n", image.error().text().c_str()), 1;
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // This prints the median after sorting. With an even count it takes the upper middle: four
    // runs print the third smallest.
    std::printf("%.1f\n", ms[ms.size() / 2]);
    return 0;
}
