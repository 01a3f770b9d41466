// Traces generated logos with the real vtracer, renders the SVG back with
// rsvg-convert and compares it with the source picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <stb_image.h>
#include <stb_image_write.h>

namespace fs = std::filesystem;

namespace {

// Four bytes in r, g, b, a order, the same layout as stb's four-channel buffers, so px.data() goes
// straight to stbi_write_png and a loaded buffer is copied in with memcpy.
struct Rgba {
    uint8_t r, g, b, a;
};

struct Picture {
    int w, h;
    std::vector<Rgba> px;
    // Row-major index with no check: callers keep x in [0, w) and y in [0, h).
    Rgba& at(int x, int y) { return px[size_t(y) * w + x]; }
    const Rgba& at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Calls f once per pixel, row by row.
Picture paint(int w, int h, const std::function<Rgba(int, int)>& f) {
    Picture p{w, h, std::vector<Rgba>(size_t(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = f(x, y);
    return p;
}

// kClear has alpha 0, so overWhite turns it into the same white as kWhite.
constexpr Rgba kWhite{255, 255, 255, 255}, kRed{208, 32, 48, 255}, kBlue{32, 64, 192, 255}, kYellow{240, 200, 40, 255},
    kBlack{20, 20, 20, 255}, kClear{0, 0, 0, 0};

bool inDisc(int x, int y, double cx, double cy, double r) {
    // Measures from the pixel's centre: pixel (80, 60) is tested at (80.5, 60.5).
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    return dx * dx + dy * dy <= r * r;
}

Picture twoColourLogo() {
    return paint(160, 120, [](int x, int y) { return inDisc(x, y, 80, 60, 42) ? kRed : kWhite; });
}

Picture flatShapes() {
    return paint(200, 150, [](int x, int y) {
        // The ring is 25 pixels thick, the area between radius 20 and radius 45.
        if (inDisc(x, y, 60, 70, 45) && !inDisc(x, y, 60, 70, 20)) return kRed;  // a ring
        if (x >= 120 && x < 185 && y >= 30 && y < 100) return kBlue;
        // The left edge slants: at y = 110 the yellow starts at x = 130, and at y = 139 it starts
        // at x = 101.
        if (y >= 110 && y < 140 && x >= 100 + (140 - y) && x < 190) return kYellow;
        return kWhite;
    });
}

Picture strokes() {
    // Letter-like strokes three to four pixels wide.
    return paint(180, 80, [](int x, int y) {
        // A T shape: a bar four pixels high and a stem four pixels wide.
        const bool t = (y >= 10 && y < 14 && x >= 10 && x < 50) || (x >= 28 && x < 32 && y >= 10 && y < 70);
        const bool l = (x >= 60 && x < 64 && y >= 10 && y < 70) || (y >= 66 && y < 70 && x >= 60 && x < 95);
        // The ring between radii 24.5 and 28 is about 3.5 pixels thick.
        const bool o = inDisc(x, y, 135, 40, 28) && !inDisc(x, y, 135, 40, 24.5);
        return t || l || o ? kBlack : kWhite;
    });
}

Picture gradient() {
    return paint(240, 80, [](int x, int) {
        // t runs from 0 to 1 across the 240 columns, so column 0 is (32, 64, 192), which is kBlue,
        // and column 239 is (240, 200, 40), which is kYellow.
        const double t = x / 239.0;
        return Rgba{uint8_t(32 + t * 208), uint8_t(64 + t * 136), uint8_t(192 - t * 152), 255};
    });
}

Picture transparentLogo() {
    return paint(120, 120, [](int x, int y) {
        // A yellow core inside a blue disc; everything outside radius 40 has alpha 0.
        if (inDisc(x, y, 60, 60, 40)) return inDisc(x, y, 60, 60, 18) ? kYellow : kBlue;
        return kClear;
    });
}

struct Detail {
    const char* name;
    int precision, speckle, step;
};
// Each level sets --color_precision, --filter_speckle and --gradient_step, ordered coarse to fine.
// Tests pick kDetails[1] for normal and kDetails[2] for fine by index.
constexpr Detail kDetails[] = {{"simple", 4, 12, 40}, {"normal", 6, 6, 20}, {"fine", 7, 2, 10}};

class TracerRun : public testing::Test {
protected:
    fs::path dir;
    // The process id and test name keep concurrent runs and separate tests out of each other's
    // files.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vtracer-test-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Setting KEEP_TRACER_TEST_DIR keeps the PNGs and SVGs for inspection.
        if (!std::getenv("KEEP_TRACER_TEST_DIR")) fs::remove_all(dir);
    }

    // Adjacent string literals are joined, so VELMORA_BUNDLE_DIR must expand to a string literal.
    static std::string tracer() { return VELMORA_BUNDLE_DIR "/bin/vtracer"; }

    fs::path save(const Picture& p, const std::string& name) {
        const fs::path file = dir / name;
        // Four channels with a stride of w * 4 bytes, matching the Rgba layout.
        EXPECT_TRUE(stbi_write_png(file.c_str(), p.w, p.h, 4, p.px.data(), p.w * 4));
        return file;
    }

    // Returns the raw wait status from std::system; callers only compare it with 0.
    static int shell(const std::string& command) { return std::system(command.c_str()); }

    struct Outcome {
        int status;
        int paths;
        Picture back;
        std::string stderrText;
    };

    Outcome traceBack(const fs::path& in, const std::string& colorMode, const Detail& d) {
        // For example, two-colour.png traced in color at normal becomes
        // two-colour-color-normal.svg. Later tests rebuild this name to reread the SVG, so both
        // must stay in step.
        const fs::path svg = dir / (in.stem().string() + "-" + colorMode + "-" + d.name + ".svg");
        const fs::path err = dir / "stderr.txt";
        std::ostringstream cmd;
        // Paths go inside plain single quotes, so the folder and file names must not contain a
        // quote. Standard error is redirected so a failing run can show its message.
        cmd << "'" << tracer() << "' -i '" << in.string() << "' -o '" << svg.string() << "' --mode spline --colormode "
            << colorMode << " --color_precision " << d.precision << " --filter_speckle " << d.speckle
            << " --gradient_step " << d.step << " 2>'" << err.string() << "'";
        // On a non-zero status, back stays an empty picture and paths stays 0.
        Outcome out{shell(cmd.str()), 0, {}, {}};
        std::ifstream e(err);
        out.stderrText.assign(std::istreambuf_iterator<char>(e), {});
        if (out.status != 0) return out;
        std::ifstream s(svg);
        const std::string text((std::istreambuf_iterator<char>(s)), {});
        // Counts the occurrences of "<path" in the text, moving five characters past each match.
        for (size_t pos = 0; (pos = text.find("<path", pos)) != std::string::npos; pos += 5) ++out.paths;
        const fs::path png = dir / (svg.stem().string() + ".png");
        // Renders at the SVG's own size. The comparisons index both pictures by the same position,
        // so this relies on the render having the source's width and height.
        EXPECT_EQ(shell("rsvg-convert '" + svg.string() + "' -o '" + png.string() + "'"), 0);
        int w = 0, h = 0, c = 0;
        // Asks stb for four channels whatever the PNG holds, so the copy is w * h * 4 bytes.
        unsigned char* data = stbi_load(png.c_str(), &w, &h, &c, 4);
        EXPECT_NE(data, nullptr);
        if (data) {
            out.back = Picture{w, h, std::vector<Rgba>(size_t(w) * h)};
            std::memcpy(out.back.px.data(), data, size_t(w) * h * 4);
            stbi_image_free(data);
        }
        return out;
    }
};

Rgba overWhite(Rgba c) {
    // Blends over white with rounding. A black value at alpha 128 gives (0 + 255 * 127 + 127) /
    // 255 = 127, and alpha 0 gives 255.
    auto f = [&](int v) { return uint8_t((v * c.a + 255 * (255 - c.a) + 127) / 255); };
    return {f(c.r), f(c.g), f(c.b), 255};
}

// Sum of the three channel differences, from 0 to 765; alpha is ignored, so callers blend over
// white first.
int distance(Rgba a, Rgba b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Mean absolute channel difference, both pictures seen over white.
double meanColourError(const Picture& a, const Picture& b) {
    double sum = 0;
    // Dividing by 3 turns the sum into a mean per channel. The loop runs over a's pixels, so b
    // needs at least as many.
    for (size_t i = 0; i < a.px.size(); ++i) sum += distance(overWhite(a.px[i]), overWhite(b.px[i])) / 3.0;
    return sum / double(a.px.size());
}

// Smallest intersection-over-union over the source's colours, after giving
// every rendered pixel the nearest source colour.
double shapeOverlap(const Picture& src, const Picture& back, const std::vector<Rgba>& palette) {
    // Starts at a perfect 1. A colour missing from both pictures has an empty union and is
    // skipped.
    double worst = 1.0;
    for (size_t k = 0; k < palette.size(); ++k) {
        long long inter = 0, uni = 0;
        for (size_t i = 0; i < src.px.size(); ++i) {
            const Rgba s = overWhite(src.px[i]), b = overWhite(back.px[i]);
            size_t nearest = 0;
            // The strict < leaves ties with the earlier palette entry.
            for (size_t j = 1; j < palette.size(); ++j)
                if (distance(b, overWhite(palette[j])) < distance(b, overWhite(palette[nearest]))) nearest = j;
            // Source pixels must equal the palette colour exactly, so anti-aliased source pixels
            // belong to no colour. In the rendering, every pixel is assigned to its nearest
            // colour.
            const bool inSrc = distance(s, overWhite(palette[k])) == 0, inBack = nearest == k;
            inter += inSrc && inBack;
            uni += inSrc || inBack;
        }
        if (uni > 0) worst = std::min(worst, double(inter) / double(uni));
    }
    return worst;
}

}  // namespace

TEST_F(TracerRun, FlatLogosComeBackAlmostExactly) {
    struct Case {
        const char* name;
        Picture picture;
        std::vector<Rgba> palette;
        double minOverlap;
    };
    const Case cases[] = {
        {"two-colour", twoColourLogo(), {kWhite, kRed}, 0.98},
        {"shapes", flatShapes(), {kWhite, kRed, kBlue, kYellow}, 0.95},
        {"strokes", strokes(), {kWhite, kBlack}, 0.85},
    };
    for (const auto& c : cases) {
        const fs::path in = save(c.picture, std::string(c.name) + ".png");
        for (const Detail& d : kDetails) {
            const Outcome o = traceBack(in, "color", d);
            ASSERT_EQ(o.status, 0) << o.stderrText;
            const double overlap = shapeOverlap(c.picture, o.back, c.palette);
            const double error = meanColourError(c.picture, o.back);
            // Prints the measurements so the log shows how far each case is from its threshold.
            std::printf("color %-10s %-6s paths=%3d overlap=%.4f error=%.2f\n", c.name, d.name, o.paths, overlap,
                        error);
            EXPECT_GT(overlap, c.minOverlap) << c.name << " " << d.name;
            // At most 4 levels of mean difference per channel, both pictures seen over white.
            EXPECT_LT(error, 4.0) << c.name << " " << d.name;
        }
    }
}

TEST_F(TracerRun, BlackAndWhiteTracesTheDarkParts) {
    struct Case {
        const char* name;
        Picture picture;
        double minOverlap;
    };
    const Case cases[] = {{"two-colour", twoColourLogo(), 0.98}, {"strokes", strokes(), 0.85}};
    for (const auto& c : cases) {
        const fs::path in = save(c.picture, std::string(c.name) + ".png");
        // What bw should produce: the dark pixels in black on white.
        const Picture expected = paint(c.picture.w, c.picture.h, [&](int x, int y) {
            const Rgba p = c.picture.at(x, y);
            // Integer luma with weights of 299, 587 and 114 thousandths. kRed gives (62192 + 18784
            // + 5472) / 1000 = 86, which is below 128 and so black; kWhite gives 255 and stays
            // white.
            return (p.r * 299 + p.g * 587 + p.b * 114) / 1000 < 128 ? Rgba{0, 0, 0, 255} : kWhite;
        });
        for (const Detail& d : kDetails) {
            const Outcome o = traceBack(in, "bw", d);
            ASSERT_EQ(o.status, 0) << o.stderrText;
            const double overlap = shapeOverlap(expected, o.back, {kWhite, Rgba{0, 0, 0, 255}});
            std::printf("bw    %-10s %-6s paths=%3d overlap=%.4f\n", c.name, d.name, o.paths, overlap);
            EXPECT_GT(overlap, c.minOverlap) << c.name << " " << d.name;
            // Pixels with alpha 0 are skipped. Because drawn pixels must be pure black, white
            // areas have to be left undrawn, and overWhite counts them as white in the overlap.
            for (const Rgba& p : o.back.px) {
                if (p.a > 0) {
                    ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0) << "bw draws only black";
                }
            }
        }
    }
}

// Going from coarse to fine must raise the path count and lower the colour error.
TEST_F(TracerRun, FinerDetailKeepsMoreOfAGradient) {
    const Picture g = gradient();
    const fs::path in = save(g, "gradient.png");
    std::vector<int> paths;
    std::vector<double> errors;
    for (const Detail& d : kDetails) {
        const Outcome o = traceBack(in, "color", d);
        ASSERT_EQ(o.status, 0) << o.stderrText;
        paths.push_back(o.paths);
        errors.push_back(meanColourError(g, o.back));
        std::printf("color gradient   %-6s paths=%3d error=%.2f\n", d.name, o.paths, errors.back());
    }
    EXPECT_LT(paths.front(), paths.back());
    EXPECT_GT(errors.front(), errors.back());
    // The finest level must also come within 6 levels per channel.
    EXPECT_LT(errors.back(), 6.0);
}

TEST_F(TracerRun, TransparentPixelsStayEmpty) {
    const Picture p = transparentLogo();
    const fs::path in = save(p, "transparent.png");
    const Outcome o = traceBack(in, "color", kDetails[1]);
    ASSERT_EQ(o.status, 0) << o.stderrText;
    long long clearInSource = 0, clearInBoth = 0;
    for (size_t i = 0; i < p.px.size(); ++i) {
        if (p.px[i].a != 0) continue;
        ++clearInSource;
        // Indexes the rendering by source position, relying on both pictures having the same size.
        clearInBoth += o.back.px[i].a == 0;
    }
    // More than 97 % of the source's transparent pixels must stay transparent.
    EXPECT_GT(double(clearInBoth) / double(clearInSource), 0.97);
    // kClear blends to white, so this matches transparent areas with white ones and checks the
    // blue and yellow shapes.
    EXPECT_GT(shapeOverlap(p, o.back, {kClear, kBlue, kYellow}), 0.95);
}

TEST_F(TracerRun, BadInputFailsWithoutWritingAFile) {
    const fs::path garbage = dir / "garbage.png";
    // Plain text with a .png name, to check that the tracer rejects the content and does not trust
    // the extension.
    std::ofstream(garbage) << "not a picture at all";
    const fs::path good = save(twoColourLogo(), "good.png");
    struct Case {
        const char* name;
        std::string args;
        fs::path output;
    };
    // Each case must exit non-zero, leave no output file, and begin standard error with "vtracer:
    // ". The last case names an output folder that does not exist.
    const Case cases[] = {
        {"missing input", "-i '" + (dir / "absent.png").string() + "'", dir / "a.svg"},
        {"not an image", "-i '" + garbage.string() + "'", dir / "b.svg"},
        {"unknown option", "-i '" + good.string() + "' --speed 3", dir / "c.svg"},
        {"folder missing", "-i '" + good.string() + "'", dir / "no-such-folder" / "d.svg"},
    };
    for (const auto& c : cases) {
        const fs::path err = dir / "err.txt";
        // Calls the tracer directly, because traceBack would try to read and render an SVG.
        const int status =
            shell("'" + tracer() + "' " + c.args + " -o '" + c.output.string() + "' 2>'" + err.string() + "'");
        EXPECT_NE(status, 0) << c.name;
        EXPECT_FALSE(fs::exists(c.output)) << c.name;
        std::ifstream e(err);
        std::string line;
        std::getline(e, line);
        // rfind with position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(line.rfind("vtracer: ", 0), 0u) << c.name << ": " << line;
    }
    // Nothing but the inputs is left behind, not even a temporary file.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_TRUE(entry.path().extension() == ".png" || entry.path().filename() == "err.txt") << entry.path();
}

namespace {

// A disc drawn with anti-aliased edges (4 x 4 samples per pixel) over `under`.
Rgba blendDisc(Rgba under, Rgba colour, int x, int y, double cx, double cy, double r) {
    // Counts which of the 16 sample points, a 4 x 4 grid inside the pixel, fall in the disc (0 to
    // 16).
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const double dx = x + (sx + 0.5) / 4 - cx, dy = y + (sy + 0.5) / 4 - cy;
            inside += dx * dx + dy * dy <= r * r;
        }
    // Mixes by coverage with rounding: at 8 of 16 samples, a = 255 and b = 32 give (2040 + 256 +
    // 8) / 16 = 144.
    auto mix = [&](int a, int b) { return uint8_t((a * (16 - inside) + b * inside + 8) / 16); };
    return {mix(under.r, colour.r), mix(under.g, colour.g), mix(under.b, colour.b), 255};
}

// Three overlapping discs with soft edges, and optionally the blotchy noise
// of a compressed file on top.
Picture softDiscs(int noise) {
    return paint(200, 140, [noise](int x, int y) {
        Rgba c = kWhite;
        c = blendDisc(c, kBlue, x, y, 70, 70, 50);
        c = blendDisc(c, kRed, x, y, 125, 65, 40);
        c = blendDisc(c, kYellow, x, y, 125, 65, 15);
        // Deterministic noise, constant over 4 x 4 blocks like compression blocks.
        const unsigned h = unsigned((x / 4) * 73856093u ^ (y / 4) * 19349663u) * 2654435761u;
        // h >> 24 is 0 to 255, and taking it modulo 2 * noise + 1 and subtracting noise gives an
        // offset from -noise to noise. For noise 10 that is -10 to 10, the same for a whole 4 x 4
        // block.
        const int n = noise ? int(h >> 24) % (2 * noise + 1) - noise : 0;
        auto add = [n](int v) { return uint8_t(std::clamp(v + n, 0, 255)); };
        return Rgba{add(c.r), add(c.g), add(c.b), 255};
    });
}

// Smooth colour waves with fine texture: every pixel differs from its neighbours.
Picture photoLike() {
    return paint(160, 120, [](int x, int y) {
        const double u = x / 160.0, v = y / 120.0;
        // A per-pixel hash gives an offset from -4 to 4, so neighbouring pixels rarely match.
        const int grain = int((unsigned(x * 2654435761u ^ y * 40503u) >> 13) % 9) - 4;
        auto ch = [&](double f) { return uint8_t(std::clamp(int(f) + grain, 0, 255)); };
        return Rgba{ch(128 + 100 * std::sin(6 * u + 2 * v)), ch(128 + 90 * std::cos(5 * v - 3 * u)),
                    ch(128 + 80 * std::sin(4 * (u + v))), 255};
    });
}

double darkness(Rgba c) {
    const Rgba w = overWhite(c);
    // 0 for white and close to 1 for black; kBlack gives about 0.92. Transparent pixels count as
    // white.
    return 1.0 - (w.r * 0.299 + w.g * 0.587 + w.b * 0.114) / 255.0;
}

}  // namespace

TEST_F(TracerRun, NoBackgroundShowsBetweenRegions) {
    struct Case {
        const char* name;
        Picture picture;
    };
    const Case cases[] = {{"photo", photoLike()}, {"gradient", gradient()}, {"soft-discs", softDiscs(0)}};
    for (const auto& c : cases) {
        const fs::path in = save(c.picture, std::string(c.name) + ".png");
        for (const Detail& d : kDetails) {
            const Outcome o = traceBack(in, "color", d);
            ASSERT_EQ(o.status, 0) << o.stderrText;
            // Hairline cracks average away at the picture's size: look at 4x.
            const fs::path svg = dir / (in.stem().string() + "-color-" + d.name + ".svg");
            const fs::path big = dir / "x4.png";
            // Reads the SVG that traceBack just wrote, rebuilt from the same name pattern. -z 4
            // renders at four times the size so thin cracks show as pixels.
            ASSERT_EQ(shell("rsvg-convert -z 4 '" + svg.string() + "' -o '" + big.string() + "'"), 0);
            int w = 0, h = 0, ch = 0;
            unsigned char* data = stbi_load(big.c_str(), &w, &h, &ch, 4);
            ASSERT_NE(data, nullptr);
            long thin = 0;
            // Alpha below 250 out of 255, about 98 % coverage, counts as a crack.
            for (long i = 0; i < long(w) * h; ++i) thin += data[i * 4 + 3] < 250;
            stbi_image_free(data);
            EXPECT_EQ(thin, 0) << c.name << " " << d.name << ": pixels less than 98 % covered at 4x";
        }
    }
}

TEST_F(TracerRun, SoftAndNoisyEdgesFoldIntoTheShapes) {
    // Four shapes: the background, two discs and the yellow core.
    struct Case {
        const char* name;
        int noise;
    };
    // Noise 10 shifts every channel of a 4 x 4 block by up to 10 levels.
    for (const Case c : {Case{"anti-aliased", 0}, Case{"compressed", 10}}) {
        const Picture p = softDiscs(c.noise);
        const fs::path in = save(p, std::string(c.name) + ".png");
        for (const Detail& d : {kDetails[1], kDetails[2]}) {
            const Outcome o = traceBack(in, "color", d);
            ASSERT_EQ(o.status, 0) << o.stderrText;
            const double error = meanColourError(p, o.back);
            std::printf("color %-12s %-6s paths=%3d error=%.2f\n", c.name, d.name, o.paths, error);
            // Four shapes are expected; the limit of 6 leaves room for two extra paths.
            EXPECT_LE(o.paths, 6) << c.name << " " << d.name;
            // The noisy picture gets a looser bound, because the trace is expected to smooth the
            // noise away and so differs from the source.
            EXPECT_LT(error, c.noise ? 8.0 : 3.0) << c.name << " " << d.name;
        }
    }
}

namespace {

// A badge on transparency: a teal disc with a yellow cap, white letter stems
// crossing the edge between them, drawn at 4 x 4 samples a pixel. Two pairs of
// stems stand less than a pixel apart: the column between them is mostly the
// background, white at its sides, yellow or teal only at its ends.
Picture stemsAcrossAColourEdge() {
    const Rgba teal{42, 157, 143, 255}, yellow{233, 196, 106, 255};
    struct Stem {
        double x0, x1;
    };
    // The gaps between 39.25 and 40 and between 80.25 and 81 are 0.75 pixels wide, so columns 39
    // and 80 are a quarter stem and three quarters background.
    const Stem stems[] = {{34, 39.25}, {40, 45}, {58.5, 63.5}, {76.5, 80.25}, {81, 86}};
    auto colourAt = [&](double x, double y) {
        const double dx = x - 60, dy = y - 45;
        // Outside radius 44 around (60, 45) the badge is transparent.
        if (dx * dx + dy * dy > 44 * 44) return kClear;
        for (const Stem& s : stems)
            if (x >= s.x0 && x < s.x1 && y >= 25 && y < 62) return kWhite;
        // The cap is the part within 45 of (60, 0); at x = 60 that reaches down to y = 45.
        return (x - 60) * (x - 60) + y * y <= 45 * 45 ? yellow : teal;
    };
    return paint(120, 90, [&](int x, int y) {
        int r = 0, g = 0, b = 0, a = 0;
        for (int s = 0; s < 16; ++s) {
            const Rgba c = colourAt(x + (s % 4 + 0.5) / 4, y + (s / 4 + 0.5) / 4);
            r += c.r * c.a;
            g += c.g * c.a;
            b += c.b * c.a;
            a += c.a;
        }
        if (a == 0) return kClear;
        // Colours are averaged by alpha weight, and alpha is the mean of the 16 samples, so edge
        // pixels keep their full colour and only lose opacity.
        return Rgba{uint8_t(r / a), uint8_t(g / a), uint8_t(b / a), uint8_t(a / 16)};
    });
}

}  // namespace

TEST_F(TracerRun, HairlineGapsBetweenStemsFoldIntoTheBackground) {
    // Seven shapes: the disc, its cap and five stems.
    const Picture p = stemsAcrossAColourEdge();
    const fs::path in = save(p, "stems.png");
    // (60, 80) lies in the disc but far from the cap, so it is teal. (60, 10) lies inside the cap
    // and above the stems, which start at y = 25, so it is yellow.
    const Rgba teal = p.at(60, 80), yellow = p.at(60, 10);
    for (const Detail& d : {kDetails[1], kDetails[2]}) {
        const Outcome o = traceBack(in, "color", d);
        ASSERT_EQ(o.status, 0) << o.stderrText;
        std::ifstream s(dir / ("stems-color-" + std::string(d.name) + ".svg"));
        const std::string svg((std::istreambuf_iterator<char>(s)), {});
        for (size_t pos = 0; (pos = svg.find("fill=\"#", pos)) != std::string::npos; pos += 7) {
            // Reads the six hex digits after fill="#, as in fill="#2a9d8f".
            const unsigned long hex = std::stoul(svg.substr(pos + 7, 6), nullptr, 16);
            const Rgba fill{uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), 255};
            // Each fill must be within 12 of teal, yellow or white; a blend from the anti-aliased
            // gap columns would fail this.
            EXPECT_LE(std::min({distance(fill, teal), distance(fill, yellow), distance(fill, kWhite)}), 12)
                << d.name << ": a path in an in-between colour, #" << svg.substr(pos + 7, 6);
        }
        // The gaps are still there, in the colour that shows through them.
        for (int x : {39, 80}) {
            // At x = 39 the cap reaches down to about y = 39.8, so y = 30 is in the yellow and y =
            // 55 is in the teal.
            EXPECT_LE(distance(o.back.at(x, 30), yellow), 12) << d.name << " gap at " << x;
            EXPECT_LE(distance(o.back.at(x, 55), teal), 12) << d.name << " gap at " << x;
        }
        // Seven shapes: the disc, its cap and five stems.
        EXPECT_LE(o.paths, 7) << d.name;
        EXPECT_LT(meanColourError(p, o.back), 2.0) << d.name;
    }
}

TEST_F(TracerRun, ShapesAPixelApartAreOnePathEach) {
    // Two flat squares on a background: three paths, however close they stand.
    struct Case {
        const char* name;
        int dx, dy;  // where the second square stands beside the first
    };
    // An offset of 21 leaves one white column or row between the squares; the first square covers
    // 10 to 29 and the second starts at 31.
    const Case cases[] = {{"side by side", 21, 0}, {"one above the other", 0, 21}};
    for (const Case& c : cases) {
        const Picture p = paint(90, 90, [&](int x, int y) {
            if (x >= 10 && x < 30 && y >= 10 && y < 30) return kRed;
            if (x >= 10 + c.dx && x < 30 + c.dx && y >= 10 + c.dy && y < 30 + c.dy) return kBlue;
            return kWhite;
        });
        const fs::path in = save(p, "squares.png");
        for (const Detail& d : kDetails) {
            const Outcome o = traceBack(in, "color", d);
            ASSERT_EQ(o.status, 0) << o.stderrText;
            EXPECT_EQ(o.paths, 3) << c.name << " " << d.name;
            EXPECT_LT(meanColourError(p, o.back), 1.0) << c.name << " " << d.name;
        }
    }
}

TEST_F(TracerRun, SquareEndsAndOnePixelLinesStay) {
    constexpr Rgba kInk{0, 0, 0, 255};
    struct Bar {
        int x0, x1, y0, y1;
    };
    // The bounds are inclusive, so the bars are 2, 3 and 4 pixels wide and 51 rows high.
    const Bar bars[] = {{10, 11, 10, 60}, {30, 32, 10, 60}, {50, 53, 10, 60}};
    std::vector<std::pair<int, int>> line;
    for (int x = 70; x < 150; ++x) line.push_back({x, 20});         // horizontal
    for (int y = 30; y < 90; ++y) line.push_back({160, y});         // vertical
    // A one-pixel diagonal whose pixels touch only at corners.
    for (int i = 0; i < 40; ++i) line.push_back({80 + i, 40 + i});  // diagonal, corners touching
    Picture card = paint(180, 100, [](int, int) { return kWhite; });
    for (const Bar& b : bars)
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x) card.at(x, y) = kInk;
    for (auto [x, y] : line) card.at(x, y) = kInk;
    const fs::path in = save(card, "card.png");
    for (const char* mode : {"color", "bw"}) {
        for (const Detail& d : kDetails) {
            const Outcome o = traceBack(in, mode, d);
            ASSERT_EQ(o.status, 0) << o.stderrText;
            // Ink summed down each column across an end: four pixels inside,
            // three outside; a tapered end loses ink in its outer columns.
            double worstEnd = 0;
            // The window runs from three rows outside to four rows inside each end. A square black
            // end adds up to 4 in every column, since darkness of kInk is 1.
            for (const Bar& b : bars)
                for (int x = b.x0; x <= b.x1; ++x) {
                    double top = 0, bottom = 0;
                    for (int y = b.y0 - 3; y < b.y0 + 4; ++y) top += darkness(o.back.at(x, y));
                    for (int y = b.y1 - 3; y < b.y1 + 4; ++y) bottom += darkness(o.back.at(x, y));
                    // Keeps the largest difference from 4 over all columns and both ends of all
                    // bars.
                    worstEnd = std::max({worstEnd, std::abs(top - 4), std::abs(bottom - 4)});
                }
            long kept = 0;
            // A line pixel counts as kept when its rendered darkness is at least 0.5.
            for (auto [x, y] : line) kept += darkness(o.back.at(x, y)) >= 0.5;
            const double lineShare = double(kept) / double(line.size());
            std::printf("%-5s card %-6s bar end %.2f px, line %.0f %%\n", mode, d.name, worstEnd, 100 * lineShare);
            EXPECT_LE(worstEnd, 0.5) << mode << " " << d.name;
            EXPECT_GE(lineShare, 0.9) << mode << " " << d.name;
        }
    }
}

TEST_F(TracerRun, SpeckleFilterStillRemovesLoneSpecks) {
    const Picture p = paint(120, 80, [](int x, int y) {
        // x / 2 == 10 covers x = 20 and 21, giving a 2 x 2 speck at (20, 20). x / 3 == 30 covers x
        // = 90 to 92, giving a 3 x 3 speck around (91, 31).
        const bool speck = (x / 2 == 10 && y / 2 == 10) || (x / 3 == 30 && y / 3 == 10);  // 2 x 2 and 3 x 3
        const bool line = y == 60 && x >= 10 && x < 110;
        return speck || line ? kBlack : kWhite;
    });
    const fs::path in = save(p, "specks.png");
    for (const char* mode : {"color", "bw"}) {
        const Outcome o = traceBack(in, mode, kDetails[1]);  // speckles below 6 pixels
        ASSERT_EQ(o.status, 0) << o.stderrText;
        // The first speck's corner pixel and the second speck's centre pixel must both come back
        // near white.
        EXPECT_LT(darkness(o.back.at(20, 20)), 0.1) << mode;
        EXPECT_LT(darkness(o.back.at(91, 31)), 0.1) << mode;
        EXPECT_GT(darkness(o.back.at(60, 60)), 0.9) << mode << ": a one-pixel line is not a speck";
    }
}

// A line of small grey letters, anti-aliased as text is: rings, stems and
// arcs about six pixels high, drawn at 4 x 4 samples a pixel.
Picture smallGreyText(std::vector<int>& glyphLeft, int& pitch) {
    // Glyph i starts at x = 4 + 7 * i. The picture is 4 + 24 * 7 + 4 = 176 pixels wide and 22
    // high.
    pitch = 7;
    const Rgba grey{85, 85, 85, 255};
    const int count = 24;
    for (int i = 0; i < count; ++i) glyphLeft.push_back(4 + i * pitch);
    auto ink = [&](double x, double y) {
        // Finds the glyph box holding x; outside the row of 24 there is no ink.
        const int i = int((x - 4) / pitch);
        if (x < 4 || i >= count) return false;
        const double gx = x - glyphLeft[size_t(i)], gy = y - 8;  // glyph box 5 x 6 from (left, 8)
        const double dx = gx - 2.5, dy = gy - 3, r2 = dx * dx + dy * dy;
        // Glyphs cycle through ring, stem and arc: 0, 3, 6 and so on are rings.
        switch (i % 3) {
            case 0: return r2 <= 2.6 * 2.6 && r2 >= 1.4 * 1.4;                // o
            // The stem runs from gy = -2 to 6, so it rises above the 5 x 6 box.
            case 1: return gx >= 1.9 && gx <= 3.2 && gy >= -2 && gy <= 6;     // l
            default: return r2 <= 2.6 * 2.6 && r2 >= 1.4 * 1.4 && dx <= 1.2;  // c
        }
    };
    return paint(4 + count * pitch + 4, 22, [&](int x, int y) {
        int covered = 0;
        for (int s = 0; s < 16; ++s) covered += ink(x + (s % 4 + 0.5) / 4, y + (s / 4 + 0.5) / 4);
        // Mixes grey into white by coverage, as at 600; fully covered pixels are (85, 85, 85),
        // with darkness about 0.67.
        auto mix = [&](int c) { return uint8_t((c * covered + 255 * (16 - covered) + 8) / 16); };
        return Rgba{mix(grey.r), mix(grey.g), mix(grey.b), 255};
    });
}

TEST_F(TracerRun, SmallAntiAliasedLettersKeepTheirInk) {
    std::vector<int> left;
    int pitch = 0;
    const Picture p = smallGreyText(left, pitch);
    const fs::path in = save(p, "small-grey-text.png");
    for (const Detail& d : {kDetails[1], kDetails[2]}) {
        const Outcome o = traceBack(in, "color", d);
        ASSERT_EQ(o.status, 0) << o.stderrText;
        for (size_t g = 0; g < left.size(); ++g) {
            double source = 0, traced = 0;
            // For each glyph, sums one pitch of columns starting one pixel left of its box, so the
            // anti-aliased left edge is included.
            for (int y = 0; y < p.h; ++y)
                for (int x = left[g] - 1; x < left[g] + pitch - 1; ++x) {
                    source += darkness(p.at(x, y));
                    traced += darkness(o.back.at(x, y));
                }
            // The trace must keep more than 60 % of each letter's ink.
            EXPECT_GT(traced, 0.6 * source) << d.name << ": letter " << g << " lost its ink";
        }
    }
}
