/*
 * Turns a Profile into ICC profile bytes. tag_list encodes each present Profile field as a
 * signature plus element bytes, in a fixed order. write_profile lays out one table entry per tag
 * and stores each distinct block of element bytes once, 4-byte aligned, after the table. It then
 * emits the header, the count and the entries, followed by the data. The total size is patched
 * into the header last, because it is known only once everything has been appended.
 */
#include "cms/write.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "cms/icc_elements.h"
#include "cms/icc_layout.h"
#include "cms/icc_writer_buffer.h"

namespace cms {
namespace {

// One tag as it will be written: its four-character signature and its element bytes, already
// encoded.
struct TagData {
    uint32_t signature;
    std::vector<uint8_t> data;
};

// Absent optional fields add no tag, and a LUT that lut_element cannot encode is dropped too. The
// list can therefore be shorter than the fields set, and its order alone fixes the table order.
std::vector<TagData> tag_list(const Profile& p) {
    std::vector<TagData> tags;
    // The array reference holds exactly four characters plus the terminator, so a signature of the
    // wrong length does not compile.
    auto add = [&](const char(&sig)[5], std::vector<uint8_t> data) { tags.push_back({sig4(sig), std::move(data)}); };
    add("desc", icc::text_element(p.description));
    add("cprt", icc::text_element(p.copyright));
    add("wtpt", icc::xyz_element(p.media_white));
    if (p.black_point) add("bkpt", icc::xyz_element(*p.black_point));
    if (p.chromatic_adaptation) add("chad", icc::sf32_element(*p.chromatic_adaptation));
    if (p.colorants) {
        const Matrix3& c = *p.colorants;
        // Each colorant takes every third element, starting at 0, 1 and 2 for red, green and blue.
        // If the matrix is stored row by row, these are its columns.
        add("rXYZ", icc::xyz_element({c[0], c[3], c[6]}));
        add("gXYZ", icc::xyz_element({c[1], c[4], c[7]}));
        add("bXYZ", icc::xyz_element({c[2], c[5], c[8]}));
    }
    if (p.rgb_trc) {
        add("rTRC", icc::curve_element((*p.rgb_trc)[0]));
        add("gTRC", icc::curve_element((*p.rgb_trc)[1]));
        add("bTRC", icc::curve_element((*p.rgb_trc)[2]));
    }
    if (p.gray_trc) add("kTRC", icc::curve_element(*p.gray_trc));
    // Slot i of a_to_b and b_to_a maps to the tag with the same digit, so a_to_b[1] becomes A2B1.
    static constexpr char kAToB[3][5] = {"A2B0", "A2B1", "A2B2"};
    static constexpr char kBToA[3][5] = {"B2A0", "B2A1", "B2A2"};
    for (int i = 0; i < 3; ++i) {
        if (!p.a_to_b[i]) continue;
        // An empty optional means no lut8, lut16 or lutAB layout fits these stages, and the tag is
        // left out rather than failing the whole profile.
        if (auto data = icc::lut_element(*p.a_to_b[i], icc::LutDirection::AToB)) add(kAToB[i], std::move(*data));
    }
    for (int i = 0; i < 3; ++i) {
        if (!p.b_to_a[i]) continue;
        if (auto data = icc::lut_element(*p.b_to_a[i], icc::LutDirection::BToA)) add(kBToA[i], std::move(*data));
    }
    return tags;
}

// Fields not set here (preferred CMM, platform, flags, device, creator,
// profile ID) stay zero. The total size is patched in at the end.
void write_header(IccBuffer& out, const Profile& p) {
    namespace header = icc::header;
    // The whole header is zeroed first, so every later field is a patch into bytes that already
    // exist, and fields never patched stay zero.
    out.zeros(header::kSize);
    out.patch_u32(header::kVersion, 0x04300000);
    out.patch_u32(header::kClass, p.profile_class.signature());
    out.patch_u32(header::kColorSpace, p.color_space.signature());
    out.patch_u32(header::kPcs, p.pcs_is_lab ? sig4("Lab ") : sig4("XYZ "));
    // A fixed creation date keeps the bytes the same from build to build.
    const uint32_t date[6] = {2026, 1, 1, 0, 0, 0};
    // Six 16-bit fields at consecutive 2-byte offsets: year, month, day, hour, minute, second.
    for (std::size_t i = 0; i < 6; ++i) out.patch_u16(header::kDateTime + 2 * i, date[i]);
    out.patch_u32(header::kMagic, sig4("acsp"));
    out.patch_u32(header::kRenderingIntent, p.rendering_intent);
    // The illuminant is three s15Fixed16 numbers, one per kD50 component, each 4 bytes apart.
    for (std::size_t i = 0; i < 3; ++i)
        out.patch_u32(header::kIlluminant + 4 * i, static_cast<uint32_t>(IccBuffer::to_s15f16(kD50[i])));
}

}  // namespace

// Tag data is collected in its own buffer first. Only then can the table, whose offsets point past
// itself, be written before the data.
std::vector<uint8_t> write_profile(const Profile& profile) {
    const std::vector<TagData> tags = tag_list(profile);

    struct Entry {
        uint32_t signature, offset, size;
    };
    std::vector<Entry> table;
    IccBuffer data;
    // Offsets are absolute from the profile start, so the first data byte sits after the count and
    // all entries. For 5 tags that is kFirstEntry + 5 × kEntrySize.
    const std::size_t data_start = icc::tag_table::kFirstEntry + icc::tag_table::kEntrySize * tags.size();
    for (std::size_t t = 0; t < tags.size(); ++t) {
        std::optional<Entry> shared;
        // Exactly one entry is pushed per earlier tag, so table[i] belongs to tags[i]. A later tag
        // whose bytes equal an earlier one points at that tag's offset and size, and its bytes are
        // not appended again.
        for (std::size_t i = 0; i < table.size() && !shared; ++i) {
            if (tags[i].data == tags[t].data) shared = Entry{tags[t].signature, table[i].offset, table[i].size};
        }
        if (shared) {
            table.push_back(*shared);
            continue;
        }
        // The recorded size is the unpadded length. pad4 afterwards keeps the next offset on a
        // 4-byte boundary.
        table.push_back({tags[t].signature, static_cast<uint32_t>(data_start + data.size()),
                         static_cast<uint32_t>(tags[t].data.size())});
        data.append(tags[t].data);
        data.pad4();
    }

    IccBuffer out;
    write_header(out, profile);
    // The tag count comes first, followed by three 32-bit words per entry, in the same order as
    // table.
    out.u32(static_cast<uint32_t>(table.size()));
    for (const Entry& e : table) {
        out.u32(e.signature);
        out.u32(e.offset);
        out.u32(e.size);
    }
    out.append(data.bytes());
    // The size counts header, table and data together. It is written last, once out holds them
    // all.
    out.patch_u32(icc::header::kProfileSize, static_cast<uint32_t>(out.size()));
    return out.take();
}

}  // namespace cms
