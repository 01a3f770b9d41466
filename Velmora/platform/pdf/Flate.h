#pragma once

#include <QByteArray>

#include <cstddef>

namespace velmora::Flate {

// Bytes as a zlib stream, as a PDF's /FlateDecode filter reads them. Throws
// std::bad_alloc when the memory for it cannot be had.
QByteArray compress(const char* bytes, std::size_t length);

}  // namespace velmora::Flate
