#include "Velmora/platform/pdf/Flate.h"

#include <libdeflate.h>

#include <limits>
#include <memory>
#include <new>

namespace velmora::Flate {

namespace {

// libdeflate's middle level: print-sized rasters compress several times
// faster than with zlib at its default, to about the same size.
constexpr int level = 6;

}  // namespace

QByteArray compress(const char* bytes, std::size_t length) {
    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    if (!compressor) throw std::bad_alloc();
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), length);
    if (bound > std::size_t(std::numeric_limits<qsizetype>::max())) throw std::bad_alloc();
    QByteArray packed(qsizetype(bound), Qt::Uninitialized);
    const std::size_t size = libdeflate_zlib_compress(compressor.get(), bytes, length, packed.data(), bound);
    if (size == 0) throw std::bad_alloc();  // the bound leaves room for any input
    packed.truncate(qsizetype(size));
    return packed;
}

}  // namespace velmora::Flate
