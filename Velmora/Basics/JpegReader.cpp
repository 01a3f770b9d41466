/*
 * Decodes a whole JPEG held in memory with libjpeg and refuses damaged data rather than returning
 * a filled-in picture. read installs error handlers that leave by longjmp. decode runs every
 * libjpeg call under a setjmp guard and collects the pixels, the APP2 profile and the APP1
 * orientation. read then destroys the decompressor whether decoding succeeded or failed, attaches
 * the colour space and turns the picture upright.
 */
#include "Velmora/Basics/JpegReader.h"

#include "Velmora/Basics/ExifOrientation.h"

#include <QColorSpace>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace velmora::JpegReader {

namespace {

// libjpeg hands the pub pointer back as cinfo->err, so pub must stay the first member for
// onError's cast back to ErrorManager to hold.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

// Warnings that mean pixels are missing or garbled end the read; the others
// (extra bytes between segments and the like) do not.
void onMessage(j_common_ptr cinfo, int level) {
    // In libjpeg a negative level is a warning; levels of zero and above are trace messages and
    // are ignored.
    if (level >= 0) return;
    switch (cinfo->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
        case JWRN_HUFF_BAD_CODE: onError(cinfo);
        default: break;
    }
}

constexpr int app1 = JPEG_APP0 + 1;
constexpr int app2 = JPEG_APP0 + 2;

// The profile from its APP2 chunks; empty when missing or inconsistent.
QByteArray iccOf(jpeg_saved_marker_ptr markers) {
    QList<QByteArray> chunks;
    for (auto m = markers; m; m = m->next) {
        if (m->marker != app2 || m->data_length < 14 || std::memcmp(m->data, "ICC_PROFILE\0", 12) != 0) continue;
        const int sequence = m->data[12], count = m->data[13];
        // Sequence numbers run from 1 to count, so with count 3, sequence 2 fills chunks[1]. A
        // zero or out-of-range sequence, a repeated sequence, or a count that differs between
        // chunks drops the whole profile.
        if (count == 0 || sequence == 0 || sequence > count) return {};
        if (chunks.isEmpty()) chunks.resize(count);
        if (chunks.size() != count || !chunks[sequence - 1].isEmpty()) return {};
        chunks[sequence - 1] = QByteArray(reinterpret_cast<const char*>(m->data) + 14, m->data_length - 14);
    }
    QByteArray icc;
    for (const QByteArray& chunk : chunks) {
        // A gap, such as chunk 2 of 3 never seen, also yields no profile.
        if (chunk.isEmpty()) return {};
        icc += chunk;
    }
    return icc;
}

int orientationOf(jpeg_saved_marker_ptr markers) {
    for (auto m = markers; m; m = m->next)
        if (m->marker == app1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return ExifOrientation::ofExif(
                QByteArrayView(reinterpret_cast<const char*>(m->data), qsizetype(m->data_length)));
    return 1;
}

// The libjpeg calls, which leave by longjmp on errors: nothing here has a
// destructor to skip. Returns false on any error.
bool decode(jpeg_decompress_struct& cinfo, ErrorManager& errors, const QByteArray& file, qint64 maxImageBytes,
            QImage& image, QByteArray& icc, int& orientation) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.constData()), (unsigned long)file.size());
    jpeg_save_markers(&cinfo, app1, 0xFFFF);
    jpeg_save_markers(&cinfo, app2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    if (!gray && cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB) return false;
    // This is checked before decompression starts, so an oversized picture is refused without
    // allocating anything: 20000 × 15000 pixels would need 1,200,000,000 bytes.
    if (qint64(cinfo.image_width) * qint64(cinfo.image_height) * 4 > maxImageBytes) return false;
    cinfo.out_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    icc = iccOf(cinfo.marker_list);
    orientation = orientationOf(cinfo.marker_list);

    jpeg_start_decompress(&cinfo);
    image = QImage(int(cinfo.output_width), int(cinfo.output_height),
                   gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull()) return false;
    // Rows are decoded straight into the image one scanline at a time. A truncated file raises
    // JWRN_JPEG_EOF here, which onMessage turns into the jump back to setjmp.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

bool isJpeg(const QByteArray& head) { return head.startsWith("\xFF\xD8\xFF"); }

QImage read(const QByteArray& file, qint64 maxImageBytes) {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    QImage image;
    QByteArray icc;
    int orientation = 1;
    const bool ok = decode(cinfo, errors, file, maxImageBytes, image, icc, orientation);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) return {};
    if (!icc.isEmpty()) image.setColorSpace(QColorSpace::fromIccProfile(icc));
    return ExifOrientation::applied(image, orientation);
}

}  // namespace velmora::JpegReader
