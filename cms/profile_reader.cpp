/*
 * Turns the bytes of an ICC profile into a Profile. parse_profile checks the magic, cuts the input
 * to the declared size and reads the header fields, then builds a TagTable of (signature, offset,
 * size) entries that the tag readers look tags up in. A tag's bytes are bounds-checked only when
 * that tag is read, through TagTable::data. Colorimetry, tone curves, the AToB and BToA LUT tags
 * and the text tags are read in that order, and any failure ends the parse through VELMORA_TRY.
 * The LUT channel counts are checked last, and the input is copied into the profile only after
 * every step has succeeded.
 */
#include <optional>
#include <string>

#include "cms/color_space.h"
#include "cms/icc_bytes.h"
#include "cms/icc_curve_reader.h"
#include "cms/icc_layout.h"
#include "cms/icc_lut_reader.h"
#include "cms/icc_text_reader.h"
#include "cms/profile.h"

namespace cms {

namespace {

using icc::Bytes;
namespace header = icc::header;
namespace tag_table = icc::tag_table;

struct TagEntry {
    uint32_t signature;
    uint32_t offset;
    uint32_t size;
};

class TagTable {
public:
    // file_ is the view already cut to the declared length, so data() bounds tags against that
    // length and not against the whole input.
    TagTable(Bytes file, std::vector<TagEntry> entries) : file_(file), entries_(std::move(entries)) {}

    // The first entry with this signature.
    const TagEntry* find(uint32_t signature) const {
        // Linear scan: when the table repeats a signature, the later entries are never returned.
        for (const auto& e : entries_)
            if (e.signature == signature) return &e;
        return nullptr;
    }

    // The bytes of a tag the reader is about to read; Truncated when the tag
    // does not lie inside the profile.
    Result<Bytes> data(const TagEntry& e) const {
        // Offsets and sizes are not checked when the table is read, so an entry pointing outside
        // the file fails only when its tag is asked for.
        if (!file_.has(e.offset, e.size)) return CmsError::truncated();
        return file_.slice(e.offset, e.size);
    }

private:
    Bytes file_;
    std::vector<TagEntry> entries_;
};

std::string xyz_type_error(uint32_t signature) { return "tag " + signature_text(signature) + " is not XYZType"; }

// nullopt when the tag is absent.
Result<std::optional<Xyz>> read_xyz_tag(const TagTable& tags, uint32_t signature) {
    const TagEntry* e = tags.find(signature);
    // An absent tag is a successful result holding nullopt. A present tag that is too short or is
    // not XYZType gives Invalid, and one lying outside the file gives Truncated.
    if (!e) return std::optional<Xyz>();
    const Bytes d = VELMORA_TRY(tags.data(*e));
    if (!d.has(icc::xyz::kSize) || d.u32(icc::element::kType) != sig4("XYZ "))
        return CmsError::invalid(xyz_type_error(signature));
    const std::size_t at = icc::xyz::kValues;
    // Three s15Fixed16 numbers at consecutive 4-byte positions.
    return std::optional<Xyz>(Xyz{d.s15f16(at), d.s15f16(at + 4), d.s15f16(at + 8)});
}

Result<std::optional<Curve>> read_curve_tag(const TagTable& tags, uint32_t signature) {
    const TagEntry* e = tags.find(signature);
    if (!e) return std::optional<Curve>();
    auto element = VELMORA_TRY(icc::read_curve(VELMORA_TRY(tags.data(*e))));
    return std::optional<Curve>(std::move(element.curve));
}

// Reads the three LUT tags of one direction. Profiles often point several
// intents at the same data; those share one decoded copy (whose CLUTs are
// shared by reference), which gives the same result as reading it again.
Result<void> read_lut_tags(const TagTable& tags, const uint32_t (&signatures)[3], icc::LutDirection dir,
                           std::array<std::optional<LutTag>, 3>& out) {
    // The entries found for earlier intents are kept so that later intents can compare their
    // offset and size against them.
    const TagEntry* entries[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const TagEntry* e = entries[i] = tags.find(signatures[i]);
        if (!e) continue;
        bool shared = false;
        for (std::size_t j = 0; j < i && !shared; ++j) {
            // Sharing needs an earlier entry that was found and decoded, with the same offset and
            // size. For example, if A2B0 and A2B1 are both at offset 300 with size 5000, A2B1
            // takes A2B0's LutTag instead of decoding it again.
            if (entries[j] && out[j] && entries[j]->offset == e->offset && entries[j]->size == e->size) {
                out[i] = out[j];
                shared = true;
            }
        }
        if (shared) continue;
        // A failure here aborts the whole direction; slots already filled stay in out, but
        // parse_profile then discards the profile.
        out[i] = VELMORA_TRY(icc::read_lut(VELMORA_TRY(tags.data(*e)), dir));
    }
    return {};
}

Result<std::string> read_text_tag(const TagTable& tags, uint32_t signature) {
    const TagEntry* e = tags.find(signature);
    // An absent text tag gives an empty string, not an error.
    if (!e) return std::string();
    return icc::read_text(VELMORA_TRY(tags.data(*e)));
}

std::string channel_error(const char* direction, const LutTag& lut, ColorSpace space) {
    return std::string(direction) + " tag has " + std::to_string(lut.input_channels) + "→" +
           std::to_string(lut.output_channels) + " channels for a " + to_string(space) + " profile";
}

Result<void> check_channels(const Profile& p, uint32_t pcs_signature) {
    // A count of zero turns off that side of the check below.
    const uint32_t d = channel_count(p.color_space);
    // In a device link, the PCS field names the second device space, so its channel count is used.
    // Every other class has a three-channel PCS (Lab or XYZ).
    const uint32_t pcs = p.profile_class.kind == ProfileClassKind::DeviceLink
                             ? channel_count(ColorSpace::from_signature(pcs_signature))
                             : 3;
    for (const auto& lut : p.a_to_b) {
        if (!lut) continue;
        // For a CMYK output profile, for example, every AToB tag must be 4→3 and every BToA tag
        // 3→4.
        if ((d != 0 && lut->input_channels != d) || (pcs != 0 && lut->output_channels != pcs))
            return CmsError::invalid(channel_error("AToB", *lut, p.color_space));
    }
    for (const auto& lut : p.b_to_a) {
        if (!lut) continue;
        if ((pcs != 0 && lut->input_channels != pcs) || (d != 0 && lut->output_channels != d))
            return CmsError::invalid(channel_error("BToA", *lut, p.color_space));
    }
    return {};
}

// The header fields the engine uses; returns the PCS signature, which only
// the channel check needs beyond pcs_is_lab.
uint32_t read_header(const Bytes& file, Profile& p) {
    p.version_major = file.u8(header::kVersion);
    p.version_minor = file.u8(header::kVersion + 1);
    p.class_signature = file.u32(header::kClass);
    p.profile_class = ProfileClass::from_signature(p.class_signature);
    p.color_space = ColorSpace::from_signature(file.u32(header::kColorSpace));
    const uint32_t pcs_signature = file.u32(header::kPcs);
    p.pcs_is_lab = pcs_signature == sig4("Lab ");
    const uint32_t intent = file.u32(header::kRenderingIntent);
    // A value with any of bits 2 to 15 set becomes 0 (perceptual); otherwise the low byte is kept.
    // So 3 stays 3, while 4 or 5 become 0.
    p.rendering_intent = (intent & 0xFFFCu) != 0 ? 0 : uint8_t(intent & 0xFF);
    return pcs_signature;
}

Result<TagTable> read_tag_table(const Bytes& file) {
    const uint32_t count = file.u32(tag_table::kCount);
    // The count is capped before reserve, so a huge declared count allocates nothing.
    if (count > icc::limit::kMaxTags) return CmsError::invalid(std::to_string(count) + " tags");
    std::vector<TagEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = tag_table::kFirstEntry + tag_table::kEntrySize * i;
        // Each entry must lie wholly inside the file, or the parse fails as Truncated.
        if (!file.has(at, tag_table::kEntrySize)) return CmsError::truncated();
        entries.push_back({file.u32(at + tag_table::kSignature), file.u32(at + tag_table::kOffset),
                           file.u32(at + tag_table::kLength)});
    }
    return TagTable(file, std::move(entries));
}

// Media white and black, chromatic adaptation and the colorant columns.
Result<void> read_colorimetry(const TagTable& tags, Profile& p) {
    // A damaged wtpt is an error; an absent one leaves the D50 default.
    auto white = VELMORA_TRY(read_xyz_tag(tags, sig4("wtpt")));
    if (white) p.media_white = *white;

    // Optional content: a damaged black point is left out, not an error.
    if (auto black = read_xyz_tag(tags, sig4("bkpt")); black.ok()) p.black_point = black.value();

    if (const TagEntry* e = tags.find(sig4("chad"))) {
        auto d = VELMORA_TRY(tags.data(*e));
        // A chad of the wrong type or too short is silently skipped, but one lying outside the
        // file still fails through TRY.
        if (d.has(icc::sf32::kMatrixSize) && d.u32(icc::element::kType) == sig4("sf32")) {
            Matrix3 m;
            // The nine values are stored in m in the order they appear in the tag.
            for (std::size_t k = 0; k < 9; ++k) m[k] = d.s15f16(icc::sf32::kValues + 4 * k);
            p.chromatic_adaptation = m;
        }
    }

    auto red = VELMORA_TRY(read_xyz_tag(tags, sig4("rXYZ")));
    auto green = VELMORA_TRY(read_xyz_tag(tags, sig4("gXYZ")));
    auto blue = VELMORA_TRY(read_xyz_tag(tags, sig4("bXYZ")));
    // Errors in any one of the three tags fail the parse, but colorants is set only when all three
    // are present.
    if (red && green && blue) {
        const Xyz* columns[3] = {&*red, &*green, &*blue};
        Matrix3 m;
        for (std::size_t row = 0; row < 3; ++row)
            for (std::size_t col = 0; col < 3; ++col) entry(m, row, col) = (*columns[col])[row];
        p.colorants = m;
    }
    return {};
}

Result<void> read_tone_curves(const TagTable& tags, Profile& p) {
    static constexpr uint32_t kSignatures[4] = {sig4("rTRC"), sig4("gTRC"), sig4("bTRC"), sig4("kTRC")};
    std::array<std::optional<Curve>, 4> trc;
    // All four curves are read whatever the colour space, so a damaged curve fails the parse even
    // for a profile that would not use it.
    for (std::size_t i = 0; i < 4; ++i) trc[i] = VELMORA_TRY(read_curve_tag(tags, kSignatures[i]));
    // An incomplete set of RGB curves is dropped; the gray curve is kept on its own.
    if (trc[0] && trc[1] && trc[2])
        p.rgb_trc = std::array<Curve, 3>{std::move(*trc[0]), std::move(*trc[1]), std::move(*trc[2])};
    p.gray_trc = std::move(trc[3]);
    return {};
}

}  // namespace

Result<Profile> parse_profile(std::span<const uint8_t> input) {
    const Bytes all(input);
    // The input must reach the first tag entry, which covers the header and the tag count.
    if (!all.has(tag_table::kFirstEntry)) return CmsError::truncated();
    if (all.u32(header::kMagic) != sig4("acsp")) return CmsError::bad_signature();

    // The declared size may only shorten the input, and only when sensible.
    const uint32_t declared = all.u32(header::kProfileSize);
    // With a 3000-byte input: a declared size of 2000 gives 2000, a declared size of 5000 gives
    // 3000, and a declared size of 0 (below the first entry) is ignored, giving 3000.
    const std::size_t length =
        declared >= tag_table::kFirstEntry ? std::min<std::size_t>(declared, input.size()) : input.size();
    const Bytes file = all.slice(0, length);

    Profile p;
    const uint32_t pcs_signature = read_header(file, p);
    const TagTable tags = VELMORA_TRY(read_tag_table(file));
    VELMORA_TRY(read_colorimetry(tags, p));
    VELMORA_TRY(read_tone_curves(tags, p));

    static constexpr uint32_t kAToB[3] = {sig4("A2B0"), sig4("A2B1"), sig4("A2B2")};
    static constexpr uint32_t kBToA[3] = {sig4("B2A0"), sig4("B2A1"), sig4("B2A2")};
    VELMORA_TRY(read_lut_tags(tags, kAToB, icc::LutDirection::AToB, p.a_to_b));
    VELMORA_TRY(read_lut_tags(tags, kBToA, icc::LutDirection::BToA, p.b_to_a));

    auto description = VELMORA_TRY(read_text_tag(tags, sig4("desc")));
    auto copyright = VELMORA_TRY(read_text_tag(tags, sig4("cprt")));
    p.description = std::move(description);
    p.copyright = std::move(copyright);

    // Runs after both LUT directions are read, because it checks every tag against the header
    // spaces.
    VELMORA_TRY(check_channels(p, pcs_signature));

    // Made last, so a failed parse never allocates the copy.
    p.raw_icc = std::make_shared<const std::vector<uint8_t>>(input.begin(), input.end());
    return p;
}

}  // namespace cms
