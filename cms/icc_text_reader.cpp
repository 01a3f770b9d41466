/*
 * Turns a text element's bytes into a UTF-8 string by dispatching on its four-byte type signature.
 * "desc" and "text" decode single-byte text up to the first NUL, while "mluc" picks one record and
 * decodes its UTF-16BE text. Every field is range-checked against the tag first, and any failed
 * check yields an empty string.
 */
#include "cms/icc_text_reader.h"

#include <algorithm>

#include "cms/color_space.h"
#include "cms/icc_layout.h"
#include "cms/text_codec.h"

namespace cms::icc {

namespace {

// With no zero byte the whole span is decoded.
std::vector<char32_t> bytes_to_nul(std::span<const uint8_t> b) {
    const auto nul = std::find(b.begin(), b.end(), uint8_t(0));
    return text::decode_utf8(b.first(std::size_t(nul - b.begin())));
}

std::vector<char32_t> read_mluc(const Bytes& d) {
    if (!d.has(mluc::kRecords)) return {};
    // Capping the count keeps a huge count field from driving the loop, and records are strided by
    // the header's own size field.
    const std::size_t count = std::min<std::size_t>(d.u32(mluc::kRecordCount), limit::kMaxMlucRecords);
    const std::size_t record_size = d.u32(mluc::kRecordSizeField);
    std::size_t chosen = 0;
    bool found_any = false;
    // Takes the first readable record, replaced by the first whose language starts "en". For
    // example, records fr, en, de give en. The loop stops at the first record that does not fit.
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t start = mluc::kRecords + r * record_size;
        if (!d.has(start, mluc::kRecordSize)) break;
        if (!found_any) {
            chosen = start;
            found_any = true;
        }
        if (d.u8(start + mluc::kLanguage) == 'e' && d.u8(start + mluc::kLanguage + 1) == 'n') {
            chosen = start;
            break;
        }
    }
    if (!found_any) return {};
    // Text offsets count from the start of the tag, not from the record.
    const std::size_t length = d.u32(chosen + mluc::kTextLength), offset = d.u32(chosen + mluc::kTextOffset);
    if (!d.has(offset, length)) return {};
    // Trailing NUL code points are dropped before returning.
    std::vector<char32_t> cps = text::decode_utf16be(d.span().subspan(offset, length));
    while (!cps.empty() && cps.back() == 0) cps.pop_back();
    return cps;
}

}  // namespace

std::string read_text(const Bytes& d) {
    if (!d.has(element::kType + 4)) return {};
    const uint32_t type = d.u32(element::kType);
    std::vector<char32_t> cps;
    if (type == sig4("desc")) {
        if (!d.has(desc::kAscii)) return {};
        const std::size_t count = d.u32(desc::kAsciiCount);
        // The declared count must fit inside the tag, and the text then ends at the first NUL
        // within it.
        if (!d.has(desc::kAscii, count)) return {};
        cps = bytes_to_nul(d.span().subspan(desc::kAscii, count));
    } else if (type == sig4("text")) {
        if (!d.has(plain_text::kAscii)) return {};
        // The text runs from kAscii to the end of the tag.
        cps = bytes_to_nul(d.span().subspan(plain_text::kAscii));
    } else if (type == sig4("mluc")) {
        cps = read_mluc(d);
    } else {
        return {};
    }
    return text::encode_utf8(text::trim(cps));
}

}  // namespace cms::icc
