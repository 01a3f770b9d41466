/*
 * Reads a PNG, TIFF or JPEG file's dimensions, samples, depth and ink flag without decoding
 * pixels, and rejects files with a damaged header or with data past the end. read sniffs the first
 * four bytes and dispatches. PNG reuses the open QFile and checks its first 33 and last 12 bytes.
 * TIFF uses libtiff with messages silenced and bounds every strip or tile. JPEG uses libjpeg,
 * whose fatal errors longjmp back into a small frame.
 */
#include "Velmora/platform/ImageHeader.h"

#include <QFile>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <libdeflate.h>
#include <tiffio.h>

namespace velmora {

namespace {

quint32 bigEndian32(const unsigned char* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The signature, then IHDR first with a matching checksum; the file ends
// with IEND.
std::optional<ImageHeader> readPng(QFile& file) {
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A zero-length IEND chunk with its fixed checksum, which must be the file's last 12 bytes.
    static constexpr unsigned char end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // Signature (8), IHDR length (4), type (4), its 13 data bytes and CRC (4): 8+4+4+13+4 = 33.
    unsigned char head[33];
    unsigned char tail[12];
    if (file.size() < qint64(sizeof head + sizeof tail)) return std::nullopt;
    if (!file.seek(0) || file.read(reinterpret_cast<char*>(head), sizeof head) != qint64(sizeof head))
        return std::nullopt;
    if (!file.seek(file.size() - qint64(sizeof tail)) ||
        file.read(reinterpret_cast<char*>(tail), sizeof tail) != qint64(sizeof tail))
        return std::nullopt;
    // IHDR's CRC covers its type and data, 4+13 = 17 bytes from offset 12, and is stored right
    // after them at offset 29.
    if (std::memcmp(head, signature, 8) != 0 || bigEndian32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0 ||
        libdeflate_crc32(0, head + 12, 17) != bigEndian32(head + 29) || std::memcmp(tail, end, sizeof end) != 0)
        return std::nullopt;
    const quint32 width = bigEndian32(head + 16);
    const quint32 height = bigEndian32(head + 20);
    const int depth = head[24];
    int channels = 0;
    // Colour types grey, RGB, palette (one index per pixel), grey+alpha and RGBA; others are
    // invalid.
    switch (head[25]) {
        case 0: channels = 1; break;
        case 2: channels = 3; break;
        case 3: channels = 1; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return std::nullopt;
    }
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
    return ImageHeader{ImageHeader::Format::png, int(width), int(height), channels, depth, false};
}

int quietTiff(TIFF*, void*, const char*, const char*, va_list) {
    return 1;  // handled: libtiff prints nothing
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// The first directory, and every strip or tile it lists inside the file.
std::optional<ImageHeader> readTiff(const QString& path, qint64 fileSize) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietTiff, nullptr);
    // Quiet handlers let a damaged file fail without printing.
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "rm", options));
    TIFFOpenOptionsFree(options);
    if (!tiff) return std::nullopt;
    TIFF* t = tiff.get();
    uint32_t width = 0, height = 0;
    uint16_t photometric = 0, samples = 0, bits = 0;
    // Width, height and photometric interpretation must be present; samples and bits fall back to
    // the TIFF defaults.
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric))
        return std::nullopt;
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
    // A tiled file lists tiles, otherwise strips; none means no image data.
    const uint32_t pieces = TIFFIsTiled(t) ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
    if (pieces == 0) return std::nullopt;
    for (uint32_t i = 0; i < pieces; ++i) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(t, i, &error);
        const uint64_t bytes = TIFFGetStrileByteCountWithErr(t, i, &error);
        // Checking offset first keeps fileSize - offset from wrapping: fileSize 1000, offset 900,
        // bytes 200 gives 200 > 100, rejected.
        if (error != 0 || bytes == 0 || offset > uint64_t(fileSize) || bytes > uint64_t(fileSize) - offset)
            return std::nullopt;
    }
    return ImageHeader{ImageHeader::Format::tiff,           int(width), int(height), samples, bits,
                       photometric == PHOTOMETRIC_SEPARATED};
}

// manager must stay the first member: jpegFailed casts the error manager pointer that libjpeg
// hands back to the whole struct.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's error_exit, which must not return, with a jump back to frameHeader's setjmp.
[[noreturn]] void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }

void jpegSilent(j_common_ptr) {}

// Only this frame may be jumped back to: nothing in it outlives a failure.
bool frameHeader(jpeg_decompress_struct& info, JpegFailure& failure, std::FILE* file) {
    if (setjmp(failure.jump) != 0) return false;
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    return jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The frame header, read through whatever markers come first (an embedded
// profile may be large); the file ends with the end-of-image marker.
std::optional<ImageHeader> readJpeg(const QString& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rbe"));
    if (!file) return std::nullopt;
    unsigned char last[2] = {0, 0};
    // The last two bytes must be the end-of-image marker FF D9; then the stream is rewound for
    // libjpeg.
    if (std::fseek(file.get(), -2, SEEK_END) != 0 || std::fread(last, 1, 2, file.get()) != 2 || last[0] != 0xFF ||
        last[1] != 0xD9 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return std::nullopt;

    jpeg_decompress_struct info{};
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    failure.manager.output_message = jpegSilent;
    std::optional<ImageHeader> header;
    if (frameHeader(info, failure, file.get()) && info.image_width > 0 && info.image_height > 0)
        header = ImageHeader{
            ImageHeader::Format::jpeg, int(info.image_width),
            int(info.image_height),    info.num_components,
            info.data_precision,       info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK};
    jpeg_destroy_decompress(&info);  // also after a failed creation: it frees what there is
    return header;
}

}  // namespace

std::optional<ImageHeader> ImageHeader::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    char magic[4] = {};
    if (file.read(magic, 4) != 4) return std::nullopt;
    const auto is = [&](const char* prefix, int length) { return std::memcmp(magic, prefix, size_t(length)) == 0; };
    // The PNG reader uses the open file; the others reopen by path, so the size is read before
    // closing.
    if (is("\x89PNG", 4)) return readPng(file);
    const qint64 size = file.size();
    file.close();
    // Little-endian (II) and big-endian (MM) TIFF byte orders, each followed by the magic number
    // 42.
    if (is("II*\0", 4) || is("MM\0*", 4)) return readTiff(path, size);
    if (is("\xFF\xD8\xFF", 3)) return readJpeg(path);
    return std::nullopt;
}

}  // namespace velmora
