#include "codecs/jpeg/jpeg_error.h"

#include <jerror.h>

namespace codecs::jpeg {
namespace {

void on_error(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings stay silent, except those that mean pixels are missing or
// garbled: a file ending before its image does, a marker or corrupt codes
// inside the image data. The missing part would otherwise come out as flat
// gray.
void on_message(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    switch (cinfo->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
        case JWRN_HUFF_BAD_CODE: on_error(cinfo);
        default: break;
    }
}

}  // namespace

jpeg_error_mgr* install_error_manager(ErrorManager& manager) {
    jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
    err->error_exit = on_error;
    err->emit_message = on_message;
    manager.message[0] = '\0';
    return err;
}

}  // namespace codecs::jpeg
