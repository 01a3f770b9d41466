/*
 * Renders errors as one-line diagnostics: quote_debug escapes a message code point by code point,
 * wrap places the quoted message inside a kind's name, and diagnostic and operator<< are built on
 * both.
 */
#include "cms/error.h"

#include <cstdio>
#include <ostream>

#include "cms/text_codec.h"

namespace cms {

std::string quote_debug(std::string_view s) {
    std::string out = "\"";
    for (char32_t cp : text::decode_utf8(s)) {
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", unsigned(cp));
                    out += buf;
                } else {
                    text::append_utf8(out, cp);
                }
        }
    }
    out += '"';
    return out;
}

namespace {

// The name already carries its opening parenthesis, so only the closing one is appended.
std::string wrap(const char* name, const std::string& message) {
    std::string out = name;
    out.append(quote_debug(message));
    out.push_back(')');
    return out;
}

}  // namespace

std::string CmsError::diagnostic() const {
    switch (kind_) {
        case Kind::Truncated: return "Truncated";
        case Kind::BadSignature: return "BadSignature";
        case Kind::Invalid: return wrap("Invalid(", message_);
        case Kind::Unsupported: return wrap("Unsupported(", message_);
    }
    // Reached only for a kind value that is none of the enumerators.
    return {};
}

std::ostream& operator<<(std::ostream& os, const CmsError& error) { return os << error.diagnostic(); }

}  // namespace cms
