/*
 * Declares the per-format decoders; each one gets the file bytes and the caller's limits and
 * returns a DecodedImage or an ImageError. decode_recognized in decode.cpp calls the PNG-to-TGA
 * ones named in its switch, and the ICO decoder calls decode_png for PNG-compressed entries.
 */
#pragma once
// One decoder per format that the image input can actually decode. Each
// takes the whole file and returns the first image.

#include <cstdint>
#include <span>

#include "codecs/image/decode.h"

namespace codecs {

using FileBytes = std::span<const std::uint8_t>;

Result<DecodedImage> decode_png(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_jpeg(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_tiff(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_webp(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_gif(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_bmp(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_qoi(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_dds(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_exr(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_hdr(FileBytes file, const DecodeLimits& limits);
// Defined in heif_decoder.cpp over one shared path; libheif reads the bytes in place, so they must
// stay valid for the whole call.
Result<DecodedImage> decode_avif(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_heif(FileBytes file, const DecodeLimits& limits);
// Defined in ico_decoder.cpp; it decodes one directory entry, through decode_png when that entry
// is a PNG.
Result<DecodedImage> decode_ico(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_pnm(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_dpx(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_cineon(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_fits(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_xpm(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_pcx(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_tga(FileBytes file, const DecodeLimits& limits);

}  // namespace codecs
