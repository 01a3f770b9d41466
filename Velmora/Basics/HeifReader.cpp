/*
 * Decodes the primary image of a HEIF file through libheif into an 8-bit QImage that carries the
 * file's colour space. HeifFree gives each libheif object its matching release call, so every
 * early return frees whatever has been obtained so far. read refuses pictures whose size would
 * pass maxBytes, checking both before decoding and again on the decoded image. It returns a null
 * image on any failure.
 */
#include "Velmora/Basics/HeifReader.h"

#include <QColorSpace>
#include <QFile>
#include <cstring>
#include <libheif/heif.h>
#include <memory>

namespace velmora {

namespace {

struct HeifFree {
    void operator()(heif_context* p) const { heif_context_free(p); }
    void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
    void operator()(heif_image* p) const { heif_image_release(p); }
    void operator()(heif_color_profile_nclx* p) const { heif_nclx_color_profile_free(p); }
};
template <class T>
using HeifPtr = std::unique_ptr<T, HeifFree>;

QColorSpace colorSpaceOf(const heif_image_handle* handle) {
    switch (heif_image_handle_get_color_profile_type(handle)) {
        case heif_color_profile_type_prof:
        case heif_color_profile_type_rICC: {
            // The profile's size fixes the buffer; a size of zero leaves the picture as sRGB.
            QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
            if (icc.isEmpty()) break;
            if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok) break;
            return QColorSpace::fromIccProfile(icc);
        }
        case heif_color_profile_type_nclx: {
            heif_color_profile_nclx* raw = nullptr;
            if (heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok) break;
            // Owning the profile from here frees it on either return.
            HeifPtr<heif_color_profile_nclx> nclx(raw);
            // Phones store wide-gamut pictures with Display P3 primaries and the
            // sRGB transfer curve; everything else is treated as sRGB.
            if (nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1)
                return QColorSpace(QColorSpace::DisplayP3);
            break;
        }
        default: break;
    }
    return QColorSpace(QColorSpace::SRgb);
}

}  // namespace

bool HeifReader::isHeif(const QByteArray& head) {
    const heif_filetype_result type =
        heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()));
    // Files that libheif recognises but cannot decode still count as HEIF.
    return type == heif_filetype_yes_supported || type == heif_filetype_yes_unsupported;
}

QImage HeifReader::read(const QString& path, qint64 maxBytes) {
    HeifPtr<heif_context> context(heif_context_alloc());
    if (!context) return {};
    // The C API takes a file name in the local 8-bit encoding.
    const QByteArray name = QFile::encodeName(path);
    if (heif_context_read_from_file(context.get(), name.constData(), nullptr).code != heif_error_Ok) return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) return {};
    HeifPtr<heif_image_handle> handle(rawHandle);

    // Refuse oversized pictures before decoding (dimensions before rotation
    // bound the decoded size just as well).
    const qint64 w0 = heif_image_handle_get_width(handle.get());
    const qint64 h0 = heif_image_handle_get_height(handle.get());
    // Four bytes per pixel bound both output formats: 4000 × 3000 needs 48,000,000 bytes of
    // maxBytes.
    if (w0 <= 0 || h0 <= 0 || w0 * h0 * 4 > maxBytes) return {};

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok)
        return {};
    HeifPtr<heif_image> image(rawImage);

    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The decoded size is checked again, since that is what gets copied into the QImage.
    if (!plane || width <= 0 || height <= 0 || qint64(width) * height * 4 > maxBytes) return {};
    // Only 8 bits per channel fit the byte-wise copy below.
    if (heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8) return {};

    QImage out(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (out.isNull()) return {};
    const qsizetype rowBytes = qsizetype(width) * (alpha ? 4 : 3);
    if (stride < rowBytes) return {};
    // Rows are copied one at a time because libheif's stride may be wider than a packed row.
    for (int y = 0; y < height; ++y) std::memcpy(out.scanLine(y), plane + qsizetype(y) * stride, size_t(rowBytes));
    out.setColorSpace(colorSpaceOf(handle.get()));
    return out;
}

}  // namespace velmora
