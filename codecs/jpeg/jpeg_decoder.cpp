// JPEG input through libjpeg-turbo. YCbCr and RGB decode to RGB, gray stays
// gray and CMYK/YCCK decode to ink amounts; the ICC profile is reassembled
// from its APP2 chunks.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include <string>

#include "codecs/image/decoders.h"
#include "codecs/image/limits.h"
#include "codecs/jpeg/jpeg_error.h"

namespace codecs {
namespace {

constexpr int kMaxScans = 1000;  // real progressive files use about ten

struct Decompressor {
    jpeg_decompress_struct cinfo;
    jpeg::ErrorManager errors;
    jpeg_progress_mgr progress;
    bool created = false;
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

void on_progress(j_common_ptr common) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    if (cinfo->input_scan_number > kMaxScans) {
        auto* manager = reinterpret_cast<jpeg::ErrorManager*>(common->err);
        std::snprintf(manager->message, sizeof manager->message, "more than %d scans", kMaxScans);
        std::longjmp(manager->jump, 1);
    }
}

// The libjpeg calls live in these functions, which hold nothing with a
// destructor: errors leave them by longjmp.
bool read_header(Decompressor& d, FileBytes file, std::uint64_t max_memory) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.cinfo.mem->max_memory_to_use = long(std::min<std::uint64_t>(max_memory, 0x7FFFFFFF));
    d.progress.progress_monitor = on_progress;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, file.data(), (unsigned long)file.size());
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&d.cinfo, TRUE);
    switch (d.cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE: d.cinfo.out_color_space = JCS_GRAYSCALE; break;
        case JCS_CMYK:
        case JCS_YCCK: d.cinfo.out_color_space = JCS_CMYK; break;
        default: d.cinfo.out_color_space = JCS_RGB; break;
    }
    return true;
}

bool read_pixels(Decompressor& d, std::uint8_t* pixels, std::size_t row_bytes) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_start_decompress(&d.cinfo);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row = pixels + std::size_t(d.cinfo.output_scanline) * row_bytes;
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

// The chunks may come in any order; a missing, repeated or inconsistent
// chunk makes the whole profile unusable, which is not an error.
std::optional<std::vector<std::uint8_t>> reassemble_icc(jpeg_saved_marker_ptr markers) {
    constexpr std::size_t kHeader = 14;
    std::vector<std::pair<int, jpeg_saved_marker_ptr>> chunks;
    int total = 0;
    for (auto m = markers; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 2 || m->data_length < kHeader || std::memcmp(m->data, "ICC_PROFILE\0", 12) != 0)
            continue;
        const int sequence = m->data[12], count = m->data[13];
        if (count == 0 || sequence == 0 || sequence > count || (total && count != total)) return std::nullopt;
        total = count;
        chunks.emplace_back(sequence, m);
    }
    if (chunks.empty() || int(chunks.size()) != total) return std::nullopt;
    std::sort(chunks.begin(), chunks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::uint8_t> profile;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].first != int(i) + 1) return std::nullopt;
        const auto* m = chunks[i].second;
        profile.insert(profile.end(), m->data + kHeader, m->data + m->data_length);
    }
    return profile;
}

}  // namespace

Result<DecodedImage> decode_jpeg(FileBytes file, const DecodeLimits& limits) {
    Decompressor d;
    d.cinfo.err = jpeg::install_error_manager(d.errors);
    if (!read_header(d, file, limits.max_bytes)) return ImageError::malformed("JPEG", d.errors.message);

    const int channels = d.cinfo.out_color_space == JCS_GRAYSCALE ? 1 : d.cinfo.out_color_space == JCS_CMYK ? 4 : 3;
    if (auto error = check_limits(d.cinfo.image_width, d.cinfo.image_height, channels, limits)) return *error;

    DecodedImage image;
    image.width = d.cinfo.image_width;
    image.height = d.cinfo.image_height;
    image.layout = channels == 1 ? ChannelLayout::Gray : channels == 4 ? ChannelLayout::Cmyk : ChannelLayout::Rgb;
    // Saved markers are released when decompression finishes.
    image.icc = reassemble_icc(d.cinfo.marker_list);
    image.pixels.resize(image.row_bytes() * image.height);
    if (!read_pixels(d, image.pixels.data(), image.row_bytes())) return ImageError::malformed("JPEG", d.errors.message);
    if (d.cinfo.output_width != image.width || d.cinfo.output_height != image.height)
        return ImageError::malformed("JPEG", "unexpected output size");

    // Files with an Adobe segment store CMYK inverted; convert to ink.
    if (channels == 4 && d.cinfo.saw_Adobe_marker)
        for (auto& v : image.pixels) v = std::uint8_t(255 - v);
    return image;
}

}  // namespace codecs
