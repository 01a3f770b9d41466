/*
 * Encodes a CMYK OutputImage as a baseline JPEG in memory. encode_cmyk_jpeg validates the image
 * and, if it has a row source, fills a whole buffer from it and calls itself again. It then
 * collects the JFIF, Adobe and ICC segments as vectors whose first byte is the marker code.
 * compress drives libjpeg row by row into a vector that grows as needed, writing each sample as
 * 255 minus its ink amount.
 */
#include "codecs/jpeg/cmyk_jpeg_writer.h"

#include <algorithm>
#include <string>

#include "codecs/jpeg/jpeg_error.h"
#include "codecs/resolution/resolution.h"

namespace codecs {
namespace {

using Bytes = std::vector<std::uint8_t>;

// libjpeg destination that grows a vector, so the file is built once.
struct VectorDestination {
    // Must stay the first member: libjpeg holds a pointer to pub, and the callbacks cast that
    // pointer back to the whole struct.
    jpeg_destination_mgr pub;
    Bytes* out;
    // The first buffer size, and also the smallest step by which the buffer grows.
    static constexpr std::size_t kBlock = 1 << 16;

    static void init(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
        // libjpeg starts with 65,536 bytes of free space.
        self->out->resize(kBlock);
        self->pub.next_output_byte = self->out->data();
        self->pub.free_in_buffer = self->out->size();
    }
    static boolean empty(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
        const std::size_t used = self->out->size();
        // Called when the buffer is full, so used is the whole size. The buffer grows by half of
        // that, but at least one block: 65,536 bytes become 131,072, then 196,608, then 294,912.
        self->out->resize(used + std::max(kBlock, used / 2));
        self->pub.next_output_byte = self->out->data() + used;
        self->pub.free_in_buffer = self->out->size() - used;
        // TRUE tells libjpeg the buffer has room again and compression continues.
        return TRUE;
    }
    static void term(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
        // Cuts off the unused tail, so out holds exactly the file.
        self->out->resize(self->out->size() - self->pub.free_in_buffer);
    }
};

Bytes jfif_segment(const std::optional<Resolution>& resolution) {
    const JfifDensity d = jfif_density(resolution);
    // The identifier with its zero, version 1.02, the density unit, big-endian X and Y densities,
    // then a 0 × 0 thumbnail.
    return {'J',
            'F',
            'I',
            'F',
            0,
            1,
            2,
            d.unit,
            std::uint8_t(d.x >> 8),
            std::uint8_t(d.x),
            std::uint8_t(d.y >> 8),
            std::uint8_t(d.y),
            0,
            0};
}

// Version 0, both flag words 0, transform 0: the channels are stored as they
// are. libjpeg's own Adobe segment says version 100, so it stays off.
Bytes adobe_segment() { return {'A', 'd', 'o', 'b', 'e', 0, 0, 0, 0, 0, 0, 0}; }

std::vector<Bytes> icc_segments(std::span<const std::uint8_t> icc) {
    std::vector<Bytes> segments;
    // Ceiling division: a 100,000-byte profile needs 2 chunks, the second holding 34,481 bytes.
    const std::size_t total = (icc.size() + kIccChunkBytes - 1) / kIccChunkBytes;
    for (std::size_t i = 0; i < total; ++i) {
        const auto chunk = icc.subspan(i * kIccChunkBytes, std::min(kIccChunkBytes, icc.size() - i * kIccChunkBytes));
        // A 14-byte header: ICC_PROFILE with its zero, then the 1-based sequence number and the
        // total count. Adding the 2-byte length to kIccChunkBytes gives 65,535, the most a marker
        // segment can hold.
        Bytes segment = {
            'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, std::uint8_t(i + 1), std::uint8_t(total)};
        segment.insert(segment.end(), chunk.begin(), chunk.end());
        segments.push_back(std::move(segment));
    }
    return segments;
}

// The libjpeg part, free of objects with destructors because an error
// leaves it by longjmp. Returns false with the library's message.
bool compress(const OutputImage& image, int quality, const std::vector<Bytes>& markers, JSAMPLE* row, Bytes& out,
              std::string& message) {
    jpeg_compress_struct cinfo;
    jpeg::ErrorManager errors;
    VectorDestination dest;
    JSAMPROW row_pointer[1] = {row};

    cinfo.err = jpeg::install_error_manager(errors);
    // Reached a second time by longjmp from a libjpeg error; the message is copied out and cinfo
    // released before returning false.
    if (setjmp(errors.jump)) {
        message = errors.message;
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    // The error manager is installed first so that a failure during creation also lands at the
    // setjmp.
    jpeg_create_compress(&cinfo);
    dest.pub.init_destination = VectorDestination::init;
    dest.pub.empty_output_buffer = VectorDestination::empty;
    dest.pub.term_destination = VectorDestination::term;
    dest.out = &out;
    cinfo.dest = &dest.pub;

    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // in_color_space must already be set, because jpeg_set_defaults derives its choices from it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_CMYK);
    // TRUE keeps the quantisation values baseline-compatible, within 8 bits.
    jpeg_set_quality(&cinfo, quality, TRUE);
    // libjpeg's automatic segments are replaced by the hand-built ones in markers.
    cinfo.write_JFIF_header = FALSE;
    cinfo.write_Adobe_marker = FALSE;
    cinfo.optimize_coding = FALSE;
    cinfo.restart_interval = 0;
    // Every component keeps full resolution.
    for (int c = 0; c < 4; ++c) {
        jpeg_component_info& comp = cinfo.comp_info[c];
        comp.h_samp_factor = 1;
        comp.v_samp_factor = 1;
        const int table = c < 3 ? 1 : 0;  // C, M, Y chrominance; K luminance
        comp.quant_tbl_no = table;
        comp.dc_tbl_no = table;
        comp.ac_tbl_no = table;
    }

    jpeg_start_compress(&cinfo, TRUE);
    // Markers may only be written between jpeg_start_compress and the first scanline.
    for (const Bytes& marker : markers) {
        const int code = marker[0];
        jpeg_write_marker(&cinfo, code, marker.data() + 1, unsigned(marker.size() - 1));
    }
    const std::size_t row_bytes = std::size_t(image.width) * 4;
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint8_t* ink = image.pixels.data() + std::size_t(cinfo.next_scanline) * row_bytes;
        // Inverts the row into the scratch buffer: no ink becomes sample 255, full ink sample 0.
        for (std::size_t i = 0; i < row_bytes; ++i) row[i] = JSAMPLE(255 - ink[i]);
        jpeg_write_scanlines(&cinfo, row_pointer, 1);
    }
    // Flushes the last data and calls term, which trims out to the file's size.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_cmyk_jpeg(const OutputImage& image, const EncodeOptions& options) {
    if (image.width == 0 || image.height == 0) return ImageError::invalid_image("cannot encode an empty image");
    // 65,535 is the most the 16-bit width and height fields of a JPEG frame header can hold.
    if (image.width > kJpegMaxSide || image.height > kJpegMaxSide)
        return ImageError::encode_failed("JPEG", "JPEG dimensions are limited to 65535");
    if (image.layout != ChannelLayout::Cmyk)
        return ImageError::invalid_image("a CMYK JPEG needs 4-channel CMYK pixels");
    // Only a plain buffer is checked here, with a 64-bit product; a row source fills a buffer of
    // exactly this size below.
    if (!image.rows && image.pixels.size() < std::uint64_t(image.width) * image.height * 4)
        return ImageError::invalid_image("pixel buffer smaller than " + std::to_string(image.width) + " x " +
                                         std::to_string(image.height) + " CMYK pixels");
    // libjpeg takes rows one after the other under its own error handling;
    // rows from a source are made first, in one go.
    std::vector<std::uint8_t> made;
    // All rows are requested at once. Since rows is cleared, the recursive call takes the
    // plain-buffer path.
    if (image.rows) {
        made.resize(std::size_t(image.width) * image.height * 4);
        image.rows(0, image.height, made.data());
        OutputImage whole = image;
        whole.rows = nullptr;
        whole.pixels = made;
        return encode_cmyk_jpeg(whole, options);
    }

    std::vector<Bytes> markers;
    auto add = [&](int code, Bytes payload) {
        payload.insert(payload.begin(), std::uint8_t(code));
        markers.push_back(std::move(payload));
    };
    // write_metadata only decides whether the resolution reaches the density fields; the JFIF
    // segment is always written.
    add(JPEG_APP0, jfif_segment(options.write_metadata ? image.resolution : std::nullopt));
    // APP0 + 14 is APP14 for the Adobe segment; APP0 + 2 below is APP2 for the ICC chunks.
    add(JPEG_APP0 + 14, adobe_segment());
    if (options.embed_icc && image.icc && !image.icc->empty()) {
        auto segments = icc_segments(*image.icc);
        // 254 chunks of 65,519 bytes cap the profile at 16,641,826 bytes; a larger one fails here.
        if (segments.size() > kMaxIccChunks)
            return ImageError::encode_failed("JPEG", "ICC profile too large for 254 APP2 segments");
        for (auto& segment : segments) add(JPEG_APP0 + 2, std::move(segment));
    }

    // Quality out of range is clamped rather than refused: 0 becomes 1 and 150 becomes 100.
    const int quality = std::clamp(options.jpeg_quality, 1, 100);
    Bytes out;
    std::string message;
    // The scratch row for inverted samples is allocated here, outside the longjmp region.
    std::vector<JSAMPLE> row(std::size_t(image.width) * 4);
    if (!compress(image, quality, markers, row.data(), out, message)) return ImageError::encode_failed("JPEG", message);
    return out;
}

}  // namespace codecs
