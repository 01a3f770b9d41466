#pragma once
// Where things sit in an ICC profile, and how much of each the engine
// accepts. The reader, the writer and the test fixtures all take their
// offsets from here, so the three cannot drift apart. Offsets are in bytes;
// header and tag-table offsets from the start of the profile, element
// offsets from the start of the tag's data.

#include <cstddef>
#include <cstdint>

namespace cms::icc {

// The 128-byte profile header.
namespace header {
inline constexpr std::size_t kProfileSize = 0;
inline constexpr std::size_t kPreferredCmm = 4;
inline constexpr std::size_t kVersion = 8;  // major byte, then minor and bug-fix nibbles
inline constexpr std::size_t kClass = 12;
inline constexpr std::size_t kColorSpace = 16;
inline constexpr std::size_t kPcs = 20;
inline constexpr std::size_t kDateTime = 24;  // six 16-bit numbers
inline constexpr std::size_t kMagic = 36;     // "acsp"
inline constexpr std::size_t kRenderingIntent = 64;
inline constexpr std::size_t kIlluminant = 68;  // three s15Fixed16 numbers
inline constexpr std::size_t kCreator = 80;
inline constexpr std::size_t kSize = 128;
}  // namespace header

// The tag count, then one entry per tag right after it.
namespace tag_table {
inline constexpr std::size_t kCount = header::kSize;
inline constexpr std::size_t kFirstEntry = kCount + 4;
inline constexpr std::size_t kEntrySize = 12;
// Within an entry.
inline constexpr std::size_t kSignature = 0;
inline constexpr std::size_t kOffset = 4;
inline constexpr std::size_t kLength = 8;
}  // namespace tag_table

// Every element starts with its type signature and four reserved bytes.
namespace element {
inline constexpr std::size_t kType = 0;
inline constexpr std::size_t kData = 8;
}  // namespace element

// "XYZ " holds three s15Fixed16 numbers; "sf32" nine (a 3×3 matrix).
namespace xyz {
inline constexpr std::size_t kValues = element::kData;
inline constexpr std::size_t kSize = kValues + 3 * 4;
}  // namespace xyz
namespace sf32 {
inline constexpr std::size_t kValues = element::kData;
inline constexpr std::size_t kMatrixSize = kValues + 9 * 4;
}  // namespace sf32

// "curv": an entry count, then 16-bit entries (one entry is a u8Fixed8 gamma).
namespace curv {
inline constexpr std::size_t kCount = element::kData;
inline constexpr std::size_t kEntries = kCount + 4;
}  // namespace curv

// "para": a 16-bit function type, two reserved bytes, s15Fixed16 parameters.
namespace para {
inline constexpr std::size_t kFunctionType = element::kData;
inline constexpr std::size_t kParameters = kFunctionType + 4;
inline constexpr std::uint16_t kMaxFunctionType = 4;
// Parameters per function type 0..4: g; g a b; g a b c; g a b c d; g..f.
inline constexpr std::size_t kParameterCount[kMaxFunctionType + 1] = {1, 3, 4, 5, 7};
}  // namespace para

// "mft1" (lut8) and "mft2" (lut16).
namespace lut8_16 {
inline constexpr std::size_t kInputChannels = 8;
inline constexpr std::size_t kOutputChannels = 9;
inline constexpr std::size_t kGridPoints = 10;
inline constexpr std::size_t kMatrix = 12;      // nine s15Fixed16 numbers
inline constexpr std::size_t kLut8Tables = 48;  // input tables, CLUT, output tables
inline constexpr std::size_t kLut8TableLength = 256;
inline constexpr std::size_t kLut16InputEntries = 48;
inline constexpr std::size_t kLut16OutputEntries = 50;
inline constexpr std::size_t kLut16Tables = 52;
}  // namespace lut8_16

// "mAB " and "mBA ": channel counts, then the offsets of five optional
// blocks (0 when absent), in this order.
namespace lut_ab {
inline constexpr std::size_t kInputChannels = 8;
inline constexpr std::size_t kOutputChannels = 9;
inline constexpr std::size_t kBCurves = 12;
inline constexpr std::size_t kMatrix = 16;
inline constexpr std::size_t kMCurves = 20;
inline constexpr std::size_t kClut = 24;
inline constexpr std::size_t kACurves = 28;
inline constexpr std::size_t kSize = 32;
// The matrix block: nine coefficients, then three offsets.
inline constexpr std::size_t kMatrixOffsets = 9 * 4;
inline constexpr std::size_t kMatrixBlockSize = 12 * 4;
// The CLUT block: sixteen grid-point bytes, the precision byte, three
// reserved bytes, then the values.
inline constexpr std::size_t kClutGridPoints = 0;
inline constexpr std::size_t kClutMaxDimensions = 16;
inline constexpr std::size_t kClutPrecision = 16;
inline constexpr std::size_t kClutValues = 20;
}  // namespace lut_ab

// "desc" (version 2): an ASCII count, then the ASCII text.
namespace desc {
inline constexpr std::size_t kAsciiCount = element::kData;
inline constexpr std::size_t kAscii = kAsciiCount + 4;
}  // namespace desc

// "text": ASCII up to the end of the element.
namespace plain_text {
inline constexpr std::size_t kAscii = element::kData;
}  // namespace plain_text

// "mluc": a record count and record size, then the records, each naming
// its language, country, and the length and offset of UTF-16BE text.
namespace mluc {
inline constexpr std::size_t kRecordCount = element::kData;
inline constexpr std::size_t kRecordSizeField = 12;
inline constexpr std::size_t kRecords = 16;
// The record size every writer uses (the field allows others).
inline constexpr std::size_t kRecordSize = 12;
// Within a record.
inline constexpr std::size_t kLanguage = 0;
inline constexpr std::size_t kCountry = 2;
inline constexpr std::size_t kTextLength = 4;
inline constexpr std::size_t kTextOffset = 8;
}  // namespace mluc

// What the reader accepts. Each bound is far above what real profiles use
// and keeps what a hostile file can make the engine allocate or loop over
// small.
namespace limit {
// Profiles carry a few dozen tags; 1024 entries is a 12 KiB table.
inline constexpr std::uint32_t kMaxTags = 1024;
// 2^20 entries (2 MiB of samples): 16-bit data never needs more than
// 65,536 distinct entries, so longer curves are padding.
inline constexpr std::uint32_t kMaxCurveEntries = 1048576;
// 2^24 values (64 MiB as floats): room for four inputs of 33 points with up
// to 14 outputs; real CMYK tables have 17 or 33 points and 3 or 4 outputs.
inline constexpr std::size_t kMaxClutValues = 16777216;
// The ICC bound on lut16 table lengths.
inline constexpr std::size_t kMinLut16Entries = 2;
inline constexpr std::size_t kMaxLut16Entries = 4096;
// ICC colour spaces have at most 15 channels ("FCLR").
inline constexpr std::uint8_t kMaxChannels = 15;
// One record per language and country; 256 covers every locale a profile
// plausibly names and bounds the search for English.
inline constexpr std::size_t kMaxMlucRecords = 256;
}  // namespace limit

}  // namespace cms::icc
