#pragma once
// Lossy text decoding shared by the profile reader and error messages.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cms::text {

inline constexpr char32_t kReplacement = 0xFFFD;

// Code points of UTF-8 bytes; each maximal invalid subpart becomes U+FFFD.
std::vector<char32_t> decode_utf8(std::span<const uint8_t> bytes);
inline std::vector<char32_t> decode_utf8(std::string_view s) {
    return decode_utf8(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

// Code points of UTF-16BE bytes (a trailing odd byte is ignored); unpaired
// surrogates become U+FFFD.
std::vector<char32_t> decode_utf16be(std::span<const uint8_t> bytes);

void append_utf8(std::string& out, char32_t cp);
std::string encode_utf8(const std::vector<char32_t>& cps);

// Valid UTF-8 from arbitrary bytes.
inline std::string utf8_lossy(std::span<const uint8_t> bytes) { return encode_utf8(decode_utf8(bytes)); }

bool is_white_space(char32_t cp);
// Drops leading and trailing Unicode white space.
std::vector<char32_t> trim(const std::vector<char32_t>& cps);

}  // namespace cms::text
