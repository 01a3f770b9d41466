/*
 * Lets libtiff read a TIFF held in a byte span through its client I/O callbacks. The MemoryFile is
 * the shared state: read and seek move its position, size and map expose the span, writes are
 * refused, and messages land in its last_error. open_memory_tiff silences the global handlers
 * once, then opens with per-handle error and warning handlers and a cap on any single allocation.
 * The MemoryFile must stay alive as long as the handle, because every callback reaches it through
 * the client handle.
 */
#include "codecs/tiff/tiff_memory.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdint>

namespace codecs::tiff {
namespace {

MemoryFile& file_of(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }

tmsize_t on_read(thandle_t handle, void* out, tmsize_t size) {
    MemoryFile& f = file_of(handle);
    // A read at or past the end returns 0 bytes; a read that crosses the end returns only the
    // bytes that remain.
    if (size <= 0 || f.position >= f.bytes.size()) return 0;
    const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(size), f.bytes.size() - f.position);
    std::memcpy(out, f.bytes.data() + f.position, n);
    f.position += n;
    return tmsize_t(n);
}

tmsize_t on_write(thandle_t, void*, tmsize_t) { return 0; }

// The new position is not checked against the size; after a seek past the end, on_read returns 0.
toff_t on_seek(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& f = file_of(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = f.position;
    else if (whence == SEEK_END)
        base = f.bytes.size();
    f.position = base + offset;
    return f.position;
}

int on_close(thandle_t) { return 0; }

toff_t on_size(thandle_t handle) { return file_of(handle).bytes.size(); }

// Gives libtiff the span itself as the mapped file, so no copy is made.
int on_map(thandle_t handle, void** base, toff_t* size) {
    MemoryFile& f = file_of(handle);
    *base = const_cast<std::uint8_t*>(f.bytes.data());
    *size = f.bytes.size();
    return 1;
}

void on_unmap(thandle_t, void*, toff_t) {}

// The message is cut to 511 characters and replaces any earlier one, so only the last error is
// kept.
int on_error(TIFF*, void* user, const char* module, const char* fmt, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, args);
    auto* f = static_cast<MemoryFile*>(user);
    f->last_error = text;
    (void)module;
    return 1;
}

// Warnings are dropped.
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TiffHandle open_memory_tiff(MemoryFile& file, std::uint64_t max_single_allocation) {
    // Messages raised before a handle exists go to the global handlers,
    // which would print; the per-handle ones below capture the rest.
    static const bool silenced = [] {
        // The lambda runs once per process, so the global handlers are cleared exactly once even
        // with concurrent first calls.
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)silenced;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        file.last_error = "cannot create the TIFF reader";
        return nullptr;
    }
    // Clamped so a large limit still fits the signed tmsize_t.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min<std::uint64_t>(max_single_allocation, INT64_MAX)));
    TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, &file);
    TIFF* tif = TIFFClientOpenExt("memory", "r", &file, on_read, on_write, on_seek, on_close, on_size, on_map, on_unmap,
                                  options);
    TIFFOpenOptionsFree(options);
    // If the open fails without raising an error, a generic message is set, so a null handle
    // always comes with a message.
    if (!tif && file.last_error.empty()) file.last_error = "cannot open the file";
    return TiffHandle(tif);
}

}  // namespace codecs::tiff
