/*
 * Turns errno values into text for the user. A fixed set of common codes map to Korean phrases
 * from PlatformTexts, and any other code falls back to strerror in the locale's encoding.
 * withSystemTextInKorean recognises a message ending with strerror's text for one of those codes
 * and swaps that ending.
 */
#include "Velmora/platform/SystemErrorText.h"

#include "Velmora/platform/Texts.h"

#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

// The reasons said in Korean.
constexpr int translated[] = {ENOSPC, EDQUOT,       EROFS, ENOENT, ENOTDIR, EACCES, EPERM,
                              EEXIST, ENAMETOOLONG, EIO,   ENOMEM, EMFILE,  ENFILE, EISDIR};

}  // namespace

QString systemErrorText(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return PlatformTexts::noSpace;
        case EROFS: return PlatformTexts::readOnlyFolder;
        case ENOENT:
        case ENOTDIR: return PlatformTexts::noFolder;
        case EACCES:
        case EPERM: return PlatformTexts::noPermission;
        case EEXIST: return PlatformTexts::nameTaken;
        case ENAMETOOLONG: return PlatformTexts::nameTooLong;
        case EIO: return PlatformTexts::diskError;
        case ENOMEM: return PlatformTexts::noMemory;
        case EMFILE:
        case ENFILE: return PlatformTexts::tooManyOpenFiles;
        case EISDIR: return PlatformTexts::isFolder;
        default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString withSystemTextInKorean(const QString& message) {
    // Codes are tried in the order of translated, and the first whose system text ends the message
    // wins. E.g. "...: No space left on device" ends with PlatformTexts::noSpace instead.
    for (const int error : translated) {
        const QString system = QString::fromLocal8Bit(std::strerror(error));
        if (message.endsWith(system)) return message.chopped(system.size()) + systemErrorText(error);
    }
    return message;
}

PlatformError systemError(const QString& what, int error) {
    return PlatformError(what + QStringLiteral(": ") + systemErrorText(error));
}

}  // namespace velmora
