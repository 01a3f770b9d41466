#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "codecs/image/library_decoder_module.h"
#include "codecs/image/library_decoders.h"

namespace codecs {
namespace {

struct Module {
    LibraryDecoderEntry entry = nullptr;
    std::string why_not;  // when there is no entry
};

// Only from the program's own folder, never from a search path, so that
// nothing in the environment or the working folder chooses the code run.
Module load_module() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {nullptr, "the program's folder is unknown"};
    const std::filesystem::path path = program.parent_path() / kLibraryDecoderModule;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = ::dlerror();
        return {nullptr, text ? text : "cannot load " + path.string()};
    }
    auto entry = reinterpret_cast<LibraryDecoderEntry>(::dlsym(handle, kLibraryDecoderEntry));
    if (!entry) return {nullptr, "no decoder entry in " + path.string()};
    return {entry, {}};
}

}  // namespace

Result<DecodedImage> decode_with_library(ImageFormat format, FileBytes file, const DecodeLimits& limits) {
    static const Module module = load_module();
    if (!module.entry)
        return ImageError::io(std::string(format_name(format)), "decoder not available: " + module.why_not);
    return module.entry(format, file, limits);
}

}  // namespace codecs
