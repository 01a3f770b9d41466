// Built-in profiles as other colour software sees them: LittleCMS must open
// each one and convert through it, Argyll's iccdump must read it cleanly.
// Both are outside oracles used only here.

#include <gtest/gtest.h>
#include <lcms2.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cms/builtin.h"
#include "cms/printer_model.h"

namespace cms {
namespace {

// Deleters hand LittleCMS handles back to their close calls. unique_ptr calls them only for
// non-null handles, so a failed open needs no special case.
struct ProfileCloser {
    void operator()(void* h) const { cmsCloseProfile(h); }
};
struct TransformCloser {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using LcmsProfile = std::unique_ptr<void, ProfileCloser>;
using LcmsTransform = std::unique_ptr<void, TransformCloser>;

uint32_t be32_at(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Needs raw_icc to be set. LittleCMS returns null for bytes it cannot open, which the tests check
// through ASSERT_TRUE.
LcmsProfile open(const Profile& p) {
    return LcmsProfile(cmsOpenProfileFromMem(p.raw_icc->data(), static_cast<cmsUInt32Number>(p.raw_icc->size())));
}

// Double formats take Lab in its natural units and CMYK ink as 0..100. Every other colour space is
// treated as RGB.
cmsUInt32Number format_of(const Profile& p) {
    switch (p.color_space.kind) {
        case ColorSpaceKind::Gray: return TYPE_GRAY_DBL;
        case ColorSpaceKind::Cmyk: return TYPE_CMYK_DBL;  // ink 0..100
        case ColorSpaceKind::Lab: return TYPE_Lab_DBL;
        default: return TYPE_RGB_DBL;
    }
}

// Every built-in profile, shared by the LittleCMS tests and the iccdump test.
constexpr BuiltinProfile kAll[] = {BuiltinProfile::Srgb,
                                   BuiltinProfile::DisplayP3,
                                   BuiltinProfile::AdobeRgbCompatible,
                                   BuiltinProfile::ProPhotoCompatible,
                                   BuiltinProfile::LinearSrgb,
                                   BuiltinProfile::AcesCg,
                                   BuiltinProfile::Rec2020,
                                   BuiltinProfile::GrayGamma22,
                                   BuiltinProfile::SGray,
                                   BuiltinProfile::DotGain20,
                                   BuiltinProfile::LabD50Identity,
                                   BuiltinProfile::CoatedCmyk};

TEST(Interop, LittleCmsConvertsToAndFromEveryBuiltin) {
    // A null white point makes LittleCMS build its version 4 Lab profile for D50.
    LcmsProfile lab(cmsCreateLab4Profile(nullptr));
    for (BuiltinProfile id : kAll) {
        const Profile& p = builtin_profile(id);
        LcmsProfile h = open(p);
        ASSERT_TRUE(h) << p.description;
        // 0x04300000 is the header encoding of version 4.3.
        EXPECT_EQ(cmsGetEncodedICCversion(h.get()), 0x04300000u) << p.description;
        // cmsFLAGS_NOCACHE disables the cache of the previous pixel, so every cmsDoTransform call
        // is computed.
        LcmsTransform to_lab(cmsCreateTransform(h.get(), format_of(p), lab.get(), TYPE_Lab_DBL,
                                                INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
        LcmsTransform from_lab(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, h.get(), format_of(p),
                                                  INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
        ASSERT_TRUE(to_lab && from_lab) << p.description;

        // Device white (ink-free paper for CMYK, encoded white for Lab) is PCS white.
        std::array<double, 4> white{1.0, 1.0, 1.0, 0.0};
        if (p.color_space.kind == ColorSpaceKind::Cmyk) white = {0, 0, 0, 0};
        if (p.color_space.kind == ColorSpaceKind::Lab) white = {100.0, 0.0, 0.0, 0.0};
        cmsCIELab out{};
        cmsDoTransform(to_lab.get(), white.data(), &out, 1);
        EXPECT_NEAR(out.L, 100.0, 0.2) << p.description;
        EXPECT_NEAR(out.a, 0.0, 0.2) << p.description;
        EXPECT_NEAR(out.b, 0.0, 0.2) << p.description;

        // A mid grey goes there and back.
        const cmsCIELab grey{50.0, 0.0, 0.0};
        std::array<double, 4> device{};
        // Lab 50, 0, 0 goes to the device and back and must come within 1 on each axis.
        cmsDoTransform(from_lab.get(), &grey, device.data(), 1);
        cmsDoTransform(to_lab.get(), device.data(), &out, 1);
        EXPECT_NEAR(out.L, 50.0, 1.0) << p.description;
        EXPECT_NEAR(out.a, 0.0, 1.0) << p.description;
        EXPECT_NEAR(out.b, 0.0, 1.0) << p.description;
    }
}

TEST(Interop, SrgbAgreesWithLittleCmsOwnSrgb) {
    LcmsProfile ours = open(builtin_profile(BuiltinProfile::Srgb));
    // Our sRGB converted into LittleCMS's own sRGB must leave each 8-bit value within 1.
    LcmsProfile theirs(cmsCreate_sRGBProfile());
    LcmsTransform t(cmsCreateTransform(ours.get(), TYPE_RGB_8, theirs.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOCACHE));
    ASSERT_TRUE(t);
    const uint8_t in[][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},    {0, 255, 0},
                             {0, 0, 255}, {12, 200, 97},   {128, 128, 128}};
    for (const auto& px : in) {
        uint8_t out[3];
        cmsDoTransform(t.get(), px, out, 1);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out[c], px[c], 1) << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
    }
}

TEST(Interop, CoatedCmykForwardTableFollowsTheModel) {
    LcmsProfile cmyk = open(builtin_profile(BuiltinProfile::CoatedCmyk));
    LcmsProfile lab(cmsCreateLab4Profile(nullptr));
    LcmsTransform t(cmsCreateTransform(cmyk.get(), TYPE_CMYK_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOCACHE));
    ASSERT_TRUE(t);
    const std::array<double, 4> inks[] = {
        {100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 100}, {30, 60, 20, 10}};
    for (const auto& ink : inks) {
        cmsCIELab out{};
        cmsDoTransform(t.get(), ink.data(), &out, 1);
        // LittleCMS takes ink in percent while model_lab takes 0..1, hence the division by 100.
        const LabColor expected = model_lab(ink[0] / 100, ink[1] / 100, ink[2] / 100, ink[3] / 100);
        EXPECT_NEAR(out.L, expected.l, 0.6) << ink[0] << "," << ink[1] << "," << ink[2] << "," << ink[3];
        EXPECT_NEAR(out.a, expected.a, 0.6);
        EXPECT_NEAR(out.b, expected.b, 0.6);
    }
}

// Runs iccdump through the shell with both paths in single quotes and stdout and stderr sent to
// the log, then returns the log's text. std::system gives -1 only when no shell could be started,
// so a non-zero exit status still returns the log.
std::string run_iccdump(const std::filesystem::path& file, const std::filesystem::path& log) {
    const std::string cmd = "iccdump -v3 '" + file.string() + "' >'" + log.string() + "' 2>&1";
    if (std::system(cmd.c_str()) == -1) return "iccdump could not be started";
    std::ifstream in(log);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opened in binary mode so the profile bytes are written unchanged.
void write_file(const std::filesystem::path& file, std::vector<uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Lines in which iccdump complains, minus those `tolerated` accepts.
std::vector<std::string> complaints(const std::string& dump, bool (*tolerated)(const std::string&)) {
    std::vector<std::string> found;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        // The fragments drop the first letter so both Error and error, Warning and warning, and
        // Invalid and invalid match. A null tolerated keeps every complaint.
        const bool complaint = line.find("rror") != std::string::npos || line.find("arning") != std::string::npos ||
                               line.find("Unable") != std::string::npos || line.find("nvalid") != std::string::npos;
        if (complaint && !(tolerated && tolerated(line))) found.push_back(line);
    }
    return found;
}

// Argyll's icclib as packaged reads only version 2 profiles: it refuses every
// version 4 file, ours or anyone's. When it does, the built-ins are checked
// with the header version lowered to 2.4, which makes iccdump walk every tag;
// it may then only object to the element types that version 2 lacks (mluc
// texts, para curves, lutAtoB/lutBtoA), all of which LittleCMS reads above.
bool version4_only_type(const std::string& line) {
    for (const char* reader :
         {"icmTextDescription_read: Wrong tag type", "icmCurve_read: Wrong tag type", "icmLut_read: Wrong tag type"})
        if (line.find(reader) != std::string::npos) return true;
    return false;
}

TEST(Interop, IccdumpReadsEveryBuiltin) {
    // Skips when iccdump is not on the PATH.
    if (std::system("command -v iccdump >/dev/null 2>&1") != 0) GTEST_SKIP() << "iccdump missing";
    // The process id in the directory name keeps parallel runs from sharing files.
    const auto dir = std::filesystem::temp_directory_path() / ("velmora-iccdump-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto log = dir / "dump.txt";

    // Assumed true when the reference file is absent. Otherwise it is false if iccdump rejects
    // that version 4 file.
    bool reads_v4 = true;
    const std::filesystem::path reference = "/usr/share/color/icc/colord/sRGB.icc";  // a version 4 file of colord's
    if (std::filesystem::exists(reference))
        reads_v4 = run_iccdump(reference, log).find("V4 not supported") == std::string::npos;

    for (BuiltinProfile id : kAll) {
        const Profile& p = builtin_profile(id);
        std::vector<uint8_t> bytes = *p.raw_icc;
        const auto file = dir / ("builtin" + std::to_string(int(id)) + ".icc");
        if (!reads_v4) {
            // Header bytes 8 and 9 hold the version: major 2, then minor 4 and bugfix 0 as
            // nibbles, which gives 2.4.
            bytes[8] = 0x02;
            bytes[9] = 0x40;
        }
        write_file(file, bytes);
        const std::string dump = run_iccdump(file, log);
        EXPECT_NE(dump.find("size         = " + std::to_string(bytes.size()) + " bytes"), std::string::npos)
            << p.description << "\n"
            << dump.substr(0, 1500);
        // The tag count sits at offset 128 and tags are numbered from 0, so nine tags must reach a
        // line for tag 8, meaning iccdump read the whole table.
        EXPECT_NE(dump.find("tag " + std::to_string(be32_at(bytes, 128) - 1) + ":"), std::string::npos)
            << p.description;
        for (const std::string& line : complaints(dump, reads_v4 ? nullptr : version4_only_type))
            ADD_FAILURE() << p.description << ": " << line;
        if (reads_v4) {
            // Checked only for version 4 reads, since a lowered header leaves the description tag
            // unread.
            EXPECT_NE(dump.find(p.description), std::string::npos) << p.description;
        }
    }
    // Clears the temporary files after all profiles are checked.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cms
