#pragma once
// libjpeg reports fatal errors through a callback that must not return; ours
// jumps back to the call site with the library's own message.

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace codecs::jpeg {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Installs the manager; warnings are kept silent (velink prints one line).
jpeg_error_mgr* install_error_manager(ErrorManager& manager);

}  // namespace codecs::jpeg
