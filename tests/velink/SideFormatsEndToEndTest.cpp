// The side formats, written by outside tools from one picture, through
// `velink cmyk`: lossless 8-bit RGB/RGBA files give the very CMYK file that
// the PNG of the same picture gives, HEIF/AVIF come close, deeper data is
// refused as not 8-bit, and cut files or files claiming a huge size fail
// with the reader's text without the memory such a size would need.

#include <gtest/gtest.h>

#include <ImfRgbaFile.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/velink/VelinkProcess.h"

namespace velink::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the address-space cap in the huge-size test is left off.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// kOnlyRgb is the full refusal line. kCannotOpen is followed by the format name and the reader's
// own text.
const std::string kOnlyRgb = "오류: 8비트 RGB/RGBA 이미지만 받습니다 (Velmora 결과 PNG)\n";
const std::string kCannotOpen = "오류: 이미지를 열 수 없습니다: ";

// command -v exits 0 only when the tool is found; its output is discarded, and only the status is
// used.
bool have(const std::string& tool) {
    int status = 0;
    shell_output("command -v " + tool + " >/dev/null 2>&1", &status);
    return status == 0;
}

// Pillow counts as present when the system python3 can import PIL.
bool have_pillow() {
    int status = 0;
    shell_output("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1", &status);
    return status == 0;
}

// The paths sit in single quotes inside a double-quoted python string, so they must contain
// neither quote. options become extra keyword arguments to save, such as compression='tga_rle'.
std::string pillow_save(const std::string& from, const std::string& to, const std::string& options = "") {
    return "/usr/bin/python3 -c \"from PIL import Image; Image.open('" + from + "').save('" + to + "'" +
           (options.empty() ? "" : ", " + options) + ")\"";
}

// A half-float RGBA OpenEXR file: the format no image tool here writes.
void write_half_exr(const std::string& path, bool cut) {
    // 6 × 4 = 24 pixels, with red rising as i/24 and blue falling as 1 - i/24. The half floats
    // make the file one that must be refused as not 8-bit.
    const int width = 6, height = 4;
    std::vector<Imf::Rgba> pixels(width * height);
    for (int i = 0; i < width * height; ++i) pixels[i] = Imf::Rgba(i / 24.0f, 0.5f, 1.0f - i / 24.0f, 1.0f);
    {
        // The inner scope closes the file, so it is complete on disk before any cutting.
        Imf::RgbaOutputFile file(path.c_str(), width, height, Imf::WRITE_RGBA);
        file.setFrameBuffer(pixels.data(), 1, width);
        file.writePixels(height);
    }
    if (cut) {
        std::string bytes = read_file(path);
        // Keeps the first three quarters; a 1000-byte file becomes 750 bytes.
        write_file(path, bytes.substr(0, bytes.size() * 3 / 4));
    }
}

// The CMYK samples of a TIFF that velink wrote.
std::vector<std::uint8_t> cmyk_samples(const std::string& path) {
    // Stays empty if the TIFF cannot be opened, so a later size comparison fails instead of
    // reading past the buffer. Each scanline is read as width × 4 contiguous bytes.
    std::vector<std::uint8_t> samples;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) return samples;
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    samples.resize(std::size_t(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) TIFFReadScanline(tiff, samples.data() + std::size_t(y) * width * 4, y);
    TIFFClose(tiff);
    return samples;
}

// SameAsRgb and SameAsRgba: byte-identical to ref.tif or refa.tif. SameAsPng: identical to
// velink's result on the tool's own PNG decoding. Near: a mean difference under 20. Converts: only
// succeeds. OnlyRgb: refused.
enum class Expect { SameAsRgb, SameAsRgba, SameAsPng, Near, Converts, OnlyRgb };

struct Fixtures {
    // dir is set by its member initializer before the constructor body runs, so the body can cd
    // into it.
    std::string dir = make_temp_dir("side-formats");
    Fixtures() {
        int status = 0;
        // The fixed seed gives the same plasma picture on every run. srca.png adds an alpha that
        // ramps across the width (i/w), and deep.png is the 16-bit copy.
        const std::string log =
            shell_output("cd '" + dir +
                             "' && convert -seed 3 -size 24x16 plasma: -depth 8 -type TrueColor -strip PNG24:src.png"
                             " && convert src.png -alpha set -channel A -fx 'i/w' +channel PNG32:srca.png"
                             " && convert src.png -depth 16 PNG48:deep.png 2>&1",
                         &status);
        EXPECT_EQ(status, 0) << log;
        // ref.tif and refa.tif are the references that the SameAsRgb and SameAsRgba files must
        // match byte for byte.
        EXPECT_EQ(run_velink({"cmyk", dir + "/src.png", dir + "/ref.tif"}).status, 0);
        EXPECT_EQ(run_velink({"cmyk", dir + "/srca.png", dir + "/refa.tif"}).status, 0);
    }
    ~Fixtures() { remove_tree(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
};

struct Made {
    const char* file;
    std::string tool;     // skipped where missing
    std::string command;  // run inside the fixture folder
    Expect expect;
    // For SameAsPng and Near: the file as the outside tool itself decodes it, as PNG.
    const char* png = nullptr;
};

// half.exr has neither tool nor command: make writes it with write_half_exr instead of running a
// shell command.
std::vector<Made> side_format_files() {
    return {
        {"rgb.qoi", "qoiconv", "qoiconv src.png rgb.qoi", Expect::SameAsRgb},
        {"rgba.qoi", "qoiconv", "qoiconv srca.png rgba.qoi", Expect::SameAsRgba},
        {"rgb.tga", "pillow", pillow_save("src.png", "rgb.tga"), Expect::SameAsRgb},
        {"rle.tga", "pillow", pillow_save("src.png", "rle.tga", "compression='tga_rle'"), Expect::SameAsRgb},
        {"rgba.tga", "pillow", pillow_save("srca.png", "rgba.tga"), Expect::SameAsRgba},
        {"raw.ppm", "convert", "convert src.png raw.ppm", Expect::SameAsRgb},
        {"plain.ppm", "convert", "convert src.png -compress none plain.ppm", Expect::SameAsRgb},
        {"rgba.pam", "convert", "convert srca.png rgba.pam", Expect::SameAsRgba},
        {"deep.ppm", "convert", "convert deep.png deep.ppm", Expect::OnlyRgb},
        {"gray.pgm", "convert", "convert src.png -colorspace Gray gray.pgm", Expect::OnlyRgb},
        {"float.pfm", "convert", "convert src.png float.pfm", Expect::OnlyRgb},
        {"rgb.pcx", "convert", "convert src.png rgb.pcx", Expect::SameAsRgb},
        {"rgba.pcx", "convert", "convert srca.png rgba.pcx", Expect::SameAsRgba},
        {"palette.pcx", "pillow",
         "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.png').convert('P').save('palette.pcx')\" && " +
             pillow_save("palette.pcx", "palette.png"),
         Expect::SameAsPng, "palette.png"},
        {"rgb.dds", "convert", "convert src.png -define dds:compression=none rgb.dds", Expect::SameAsRgb},
        {"rgba.dds", "convert", "convert srca.png -define dds:compression=none rgba.dds", Expect::SameAsRgba},
        {"bc3.dds", "pillow",
         "convert srca.png -define dds:compression=dxt5 bc3.dds && " + pillow_save("bc3.dds", "bc3.png"),
         Expect::SameAsPng, "bc3.png"},
        {"bc1.dds", "pillow",
         "convert src.png -define dds:compression=dxt1 bc1.dds && " + pillow_save("bc1.dds", "bc1.png"),
         Expect::SameAsPng, "bc1.png"},
        {"rgb.hdr", "convert", "convert src.png rgb.hdr", Expect::OnlyRgb},
        {"rgb8.dpx", "convert", "convert src.png -depth 8 rgb8.dpx", Expect::SameAsRgb},
        {"ten.dpx", "convert", "convert src.png -depth 10 ten.dpx", Expect::OnlyRgb},
        {"ten.cin", "convert", "convert src.png -depth 10 ten.cin", Expect::OnlyRgb},
        {"rgb.fits", "convert", "convert src.png -depth 8 rgb.fits", Expect::SameAsRgb},
        {"deep.fits", "convert", "convert deep.png -depth 16 deep.fits", Expect::OnlyRgb},
        // ImageMagick's XPM writer does not keep every colour exactly: its
        // own reading of the file is the reference.
        {"rgb.xpm", "convert", "convert src.png rgb.xpm && convert rgb.xpm PNG24:xpm.png", Expect::SameAsPng,
         "xpm.png"},
        {"rgb.ico", "convert", "convert src.png rgb.ico", Expect::SameAsRgb},
        {"rgba.ico", "convert", "convert srca.png rgba.ico", Expect::SameAsRgba},
        {"rgb.heic", "heif-enc", "heif-enc -q 95 src.png -o rgb.heic && heif-convert rgb.heic heic.png >/dev/null",
         Expect::Near, "heic.png"},
        {"rgb.avif", "heif-enc", "heif-enc -A -q 95 src.png -o rgb.avif && heif-convert rgb.avif avif.png >/dev/null",
         Expect::Near, "avif.png"},
        {"rgba.heic", "heif-enc", "heif-enc -q 95 srca.png -o rgba.heic", Expect::Converts},
        {"ten.heic", "heif-enc", "heif-enc -b 10 deep.png -o ten.heic", Expect::OnlyRgb},
        {"half.exr", "", "", Expect::OnlyRgb},
    };
}

bool make(const Fixtures& f, const Made& m, bool cut_exr = false) {
    // Returns false, skipping the format, when its tool is not installed. Pillow is checked
    // through python; an empty tool always passes.
    if (m.tool == "pillow" ? !have_pillow() : !m.tool.empty() && !have(m.tool)) return false;
    if (m.command.empty()) {
        write_half_exr(f.path(m.file), cut_exr);
        return true;
    }
    int status = 0;
    // The command runs in a subshell inside the fixture folder, with stderr merged, so a failing
    // tool's messages reach the test log.
    const std::string log = shell_output("cd '" + f.dir + "' && (" + m.command + ") 2>&1", &status);
    EXPECT_EQ(status, 0) << m.file << ": " << log;
    return status == 0;
}

TEST(SideFormats, EachFormatConvertsOrIsRefusedAsWhatItHolds) {
    const Fixtures f;
    // Samples of the plain RGB reference, used only by the Near check.
    const auto ref = cmyk_samples(f.path("ref.tif"));
    for (const Made& m : side_format_files()) {
        SCOPED_TRACE(m.file);
        if (!make(f, m)) continue;
        // Output named after the input, for example rgb.qoi.tif.
        const std::string out = f.path(std::string(m.file) + ".tif");
        const ProcessResult r = run_velink({"cmyk", f.path(m.file), out});
        if (m.expect == Expect::OnlyRgb) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, kOnlyRgb);
            EXPECT_FALSE(file_exists(out));
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        // 24x16 is the size of the plasma picture made by the fixtures.
        EXPECT_EQ(r.out, "ok 24x16 cmyk\n");
        if (m.expect == Expect::SameAsRgb) {
            // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing both binary
            // files.
            EXPECT_TRUE(read_file(out) == read_file(f.path("ref.tif")));
        }
        if (m.expect == Expect::SameAsRgba) {
            EXPECT_TRUE(read_file(out) == read_file(f.path("refa.tif")));
        }
        // Set for SameAsPng and Near alike, so a HEIF or AVIF result must also equal velink's
        // conversion of heif-convert's PNG exactly.
        if (m.png) {
            ASSERT_EQ(run_velink({"cmyk", f.path(m.png), f.path("png.tif")}).status, 0);
            EXPECT_TRUE(read_file(out) == read_file(f.path("png.tif")));
        }
        if (m.expect == Expect::Near) {
            // Lossy 4:2:0 coding of a busy picture; a wrong matrix or
            // swapped channels would be far off.
            const auto got = cmyk_samples(out);
            ASSERT_EQ(got.size(), ref.size());
            double total = 0;
            for (std::size_t i = 0; i < got.size(); ++i) total += std::abs(int(got[i]) - int(ref[i]));
            EXPECT_LT(total / double(got.size()), 20.0);
        }
    }
}

TEST(SideFormats, CutFilesAreMalformedAndWriteNothing) {
    const Fixtures f;
    // Each file is paired with the format name expected in the error after kCannotOpen.
    const std::pair<const char*, const char*> cut[] = {
        {"rgb.qoi", "QOI"},          {"rle.tga", "TGA"},  {"rgba.tga", "TGA"},   {"raw.ppm", "PNM"},
        {"plain.ppm", "PNM"},        {"rgb.pcx", "PCX"},  {"rgb.dds", "DDS"},    {"bc3.dds", "DDS"},
        {"rgb.hdr", "Radiance HDR"}, {"rgb8.dpx", "DPX"}, {"ten.cin", "Cineon"}, {"rgb.fits", "FITS"},
        {"rgb.xpm", "XPM"},          {"rgb.ico", "ICO"},  {"rgb.heic", "HEIF"},  {"rgb.avif", "AVIF"},
        {"half.exr", "OpenEXR"},
    };
    const auto made = side_format_files();
    for (const auto& [file, format] : cut) {
        SCOPED_TRACE(file);
        const auto m =
            std::find_if(made.begin(), made.end(), [&](const Made& x) { return x.file == std::string(file); });
        ASSERT_NE(m, made.end());
        // For half.exr, make cuts the file as it writes it; files made by a command are cut just
        // below.
        if (!make(f, *m, true)) continue;
        const std::string path = f.path(file);
        if (m->command.size()) {
            const std::string bytes = read_file(path);
            // Keeps the first three fifths; 1000 bytes become 600.
            write_file(path, bytes.substr(0, bytes.size() * 3 / 5));
        }
        const std::string out = f.path(std::string(file) + "-cut.tif");
        const ProcessResult r = run_velink({"cmyk", path, out});
        EXPECT_EQ(r.status, 1);
        // rfind(prefix, 0) == 0 checks that the error line begins with that prefix.
        EXPECT_EQ(r.err.rfind(kCannotOpen + format + ": ", 0), 0u) << r.err;
        EXPECT_FALSE(file_exists(out));
    }
}

// Bytes patched in place: fixed-width integers in either byte order.
void put(std::string& b, std::size_t at, std::uint32_t v, int bytes, bool big) {
    // Writes the low `bytes` bytes of v, most significant first when big is set. For example,
    // 300000 = 0x493E0 in 4 big-endian bytes is 00 04 93 E0.
    for (int i = 0; i < bytes; ++i) b[at + std::size_t(i)] = char(v >> (8 * (big ? bytes - 1 - i : i)));
}

std::string with_size(std::string b, std::size_t w_at, std::size_t h_at, std::uint32_t w, std::uint32_t h, int bytes,
                      bool big) {
    put(b, w_at, w, bytes, big);
    put(b, h_at, h, bytes, big);
    return b;
}

// The same file with its declared size replaced by 300,000 × 300,000 (or
// the largest the format can state), keeping the real data.
std::string claiming_huge(const std::string& name, const std::string& file) {
    const std::uint32_t n = 300'000;
    // The QOI header holds width and height as big-endian 32-bit values right after the four magic
    // bytes.
    if (name.ends_with(".qoi")) return with_size(file, 4, 8, n, n, 4, true);
    // TGA width and height are little-endian 16-bit fields at 12 and 14, so 65535 is the most they
    // can state.
    if (name.ends_with(".tga")) return with_size(file, 12, 14, 65535, 65535, 2, false);
    if (name.ends_with(".pcx"))
        return with_size(with_size(file, 8, 10, 65534, 65534, 2, false), 66, 66, 65535, 65535, 2, false);
    // DDS stores height at 12 and width at 16, little-endian, which is why the offsets are passed
    // in that order.
    if (name.ends_with(".dds")) return with_size(file, 16, 12, n, n, 4, false);
    // A DPX file starting with 'S' is big-endian, otherwise little-endian. Pixels per line and
    // lines per element sit at 772 and 776.
    if (name.ends_with(".dpx")) return with_size(file, 772, 776, n, n, 4, file[0] == 'S');
    if (name.ends_with(".cin")) {
        std::string b = file;
        // The three Cineon channel entries are 28 bytes apart, each with its own big-endian width
        // and height.
        for (int c = 0; c < 3; ++c) b = with_size(b, 200 + 28 * c, 204 + 28 * c, n, n, 4, true);
        return b;
    }
    if (name.ends_with(".ico")) {
        // Bytes 18 and 19 of the first directory entry give where its bitmap header starts; width
        // and height follow at +4 and +8. The height is doubled because an icon bitmap's height
        // also counts its mask.
        const std::size_t dib = std::uint8_t(file[18]) | std::uint8_t(file[19]) << 8;
        return with_size(file, dib + 4, dib + 8, n, 2 * n, 4, false);
    }
    if (name.ends_with(".exr")) {
        // dataWindow: name, type "box2i", size 16, then x and y min and max.
        const std::size_t window = file.find(std::string("dataWindow\0box2i\0", 17));
        std::string b = file;
        if (window != std::string::npos) {
            // The name (11 bytes) and type (6 bytes) take 17 bytes and the size field 4 more,
            // giving 21. xMax and yMax follow at +8 and +12. With the minimums at 0, n - 1 gives
            // 300000 pixels per side.
            put(b, window + 21 + 8, n - 1, 4, false);
            put(b, window + 21 + 12, n - 1, 4, false);
        }
        return b;
    }
    if (name.ends_with(".heic") || name.ends_with(".avif")) {
        // The width and height follow the "ispe" type and its 4 bytes of version and flags, at +8
        // and +12. Only the first ispe box found is patched.
        const std::size_t ispe = file.find("ispe");
        return ispe == std::string::npos ? file : with_size(file, ispe + 8, ispe + 12, n, n, 4, true);
    }
    return file;
}

TEST(SideFormats, HugeDeclaredSizesHitTheLimitWithoutTheMemory) {
    const Fixtures f;
    // Hand-written headers that claim 300000 by 300000, followed by only a few bytes of data.
    std::vector<std::pair<std::string, std::string>> files = {
        {"huge.ppm", "P6\n300000 300000\n255\n" + std::string(64, '\x80')},
        {"huge.pam",
         "P7\nWIDTH 300000\nHEIGHT 300000\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" + std::string(64, 'x')},
        {"huge.pfm", "PF\n300000 300000\n-1.0\n" + std::string(64, '\0')},
        {"huge.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 300000 +X 300000\n" + std::string(64, '\x02')},
        {"huge.xpm", "/* XPM */\nstatic char *huge[] = {\n\"300000 300000 1 1\",\n\"a c #FF0000\",\n\"aaaa\"};\n"},
    };
    // FITS: 80-character cards in a 2880-byte block.
    std::string fits;
    // Each card is padded with spaces to 80 characters. Six cards take 480 bytes of the first
    // 2880-byte block.
    for (const char* card :
         {"SIMPLE  =                    T", "BITPIX  =                    8", "NAXIS   =                    2",
          "NAXIS1  =               300000", "NAXIS2  =               300000", "END"})
        fits += std::string(card) + std::string(80 - std::strlen(card), ' ');
    // Pads to two blocks: the header block and one block of data.
    fits.resize(2880 + 2880, ' ');
    files.emplace_back("huge.fits", fits);
    for (const char* name : {"rgb.qoi", "rgb.tga", "rgb.pcx", "rgb.dds", "rgb8.dpx", "ten.cin", "rgb.ico", "rgb.heic",
                             "rgb.avif", "half.exr"}) {
        const auto made = side_format_files();
        const auto m =
            std::find_if(made.begin(), made.end(), [&](const Made& x) { return x.file == std::string(name); });
        // Formats whose tool is not installed are left out of the list.
        if (m != made.end() && make(f, *m))
            files.emplace_back(std::string("huge-") + name, claiming_huge(name, read_file(f.path(name))));
    }

    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        write_file(f.path(name), bytes);
        // 200 MB of address space: velink runs in far less, and any buffer
        // sized from these headers would fail to allocate. (AddressSanitizer
        // reserves terabytes of shadow space up front: no cap there.)
        int status = 0;
        const std::string out = f.path("huge.tif");
        const std::string err =
            shell_output(std::string(kAddressSanitizer ? "" : "ulimit -v 200000; ") + "'" + velink_path() + "' cmyk '" +
                             f.path(name) + "' '" + out + "' 2>&1 >/dev/null",
                         &status);
        EXPECT_EQ(status, 1);
        // Every such file must fail up front with the reader's "limit exceeded" text.
        EXPECT_EQ(err.rfind(kCannotOpen + "limit exceeded: ", 0), 0u) << err;
        EXPECT_FALSE(file_exists(out));
    }
}

// The velink executable loads the decoders of the large libraries from the
// module beside it. Without the module those formats fail with the reader's
// text and write nothing, and every other format is untouched.
TEST(SideFormats, WithoutTheDecoderModuleOnlyItsFormatsFail) {
    const Fixtures f;
    write_half_exr(f.path("half.exr"), false);
    const std::string lone = f.path("lone");
    int status = 0;
    // The executable is copied alone into a new folder, so no decoder module sits beside it.
    shell_output("mkdir '" + lone + "' && cp '" + velink_path() + "' '" + lone + "/'", &status);
    ASSERT_EQ(status, 0);
    auto run_lone = [&](const std::string& input, const std::string& output) {
        return shell_output("'" + lone + "/velink' cmyk '" + input + "' '" + output + "' 2>&1", &status);
    };
    const std::string exr_out = f.path("exr.tif");
    // The EXR reader reports that its decoder is unavailable, with status 1 and no output file.
    EXPECT_EQ(run_lone(f.path("half.exr"), exr_out).rfind(kCannotOpen + "OpenEXR: decoder not available: ", 0), 0u);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(file_exists(exr_out));
    // PNG does not depend on the module: it still converts and matches ref.tif byte for byte.
    EXPECT_EQ(run_lone(f.path("src.png"), f.path("png.tif")), "ok 24x16 cmyk\n");
    EXPECT_TRUE(read_file(f.path("png.tif")) == read_file(f.path("ref.tif")));
}

}  // namespace
}  // namespace velink::testing
