#include "velink/src/OutputKind.h"

#include <string>

namespace velink {

codecs::FileKind cmyk_file_kind(std::string_view path) {
    // Lowercasing ASCII is enough: of the other characters only the Kelvin
    // sign (to k) and dotted capital I (to i + a combining dot) lowercase
    // into ASCII letters, and neither letter is in ".jpg" or ".jpeg".
    std::string lower(path.substr(path.size() > 5 ? path.size() - 5 : 0));
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const std::string_view tail = lower;
    if (tail.ends_with(".jpg") || tail.ends_with(".jpeg")) return codecs::FileKind::Jpeg;
    return codecs::FileKind::Tiff;
}

}  // namespace velink
