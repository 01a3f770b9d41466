// Traces generated logos with the real vtracer, renders the SVG back with
// rsvg-convert and compares it with the source picture.
#include <gtest/gtest.h>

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

struct Rgba { uint8_t r, g, b, a; };

struct Picture {
    int w, h;
    std::vector<Rgba> px;
    Rgba& at(int x, int y) { return px[size_t(y) * w + x]; }
    const Rgba& at(int x, int y) const { return px[size_t(y) * w + x]; }
};

Picture paint(int w, int h, const std::function<Rgba(int, int)>& f) {
    Picture p{w, h, std::vector<Rgba>(size_t(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = f(x, y);
    return p;
}

constexpr Rgba kWhite{255, 255, 255, 255}, kRed{208, 32, 48, 255}, kBlue{32, 64, 192, 255},
    kYellow{240, 200, 40, 255}, kBlack{20, 20, 20, 255}, kClear{0, 0, 0, 0};

bool inDisc(int x, int y, double cx, double cy, double r) {
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    return dx * dx + dy * dy <= r * r;
}

Picture twoColourLogo() {
    return paint(160, 120, [](int x, int y) { return inDisc(x, y, 80, 60, 42) ? kRed : kWhite; });
}

Picture flatShapes() {
    return paint(200, 150, [](int x, int y) {
        if (inDisc(x, y, 60, 70, 45) && !inDisc(x, y, 60, 70, 20)) return kRed;   // a ring
        if (x >= 120 && x < 185 && y >= 30 && y < 100) return kBlue;
        if (y >= 110 && y < 140 && x >= 100 + (140 - y) && x < 190) return kYellow;
        return kWhite;
    });
}

Picture strokes() {
    // Letter-like strokes three to four pixels wide.
    return paint(180, 80, [](int x, int y) {
        const bool t = (y >= 10 && y < 14 && x >= 10 && x < 50) || (x >= 28 && x < 32 && y >= 10 && y < 70);
        const bool l = (x >= 60 && x < 64 && y >= 10 && y < 70) || (y >= 66 && y < 70 && x >= 60 && x < 95);
        const bool o = inDisc(x, y, 135, 40, 28) && !inDisc(x, y, 135, 40, 24.5);
        return t || l || o ? kBlack : kWhite;
    });
}

Picture gradient() {
    return paint(240, 80, [](int x, int) {
        const double t = x / 239.0;
        return Rgba{uint8_t(32 + t * 208), uint8_t(64 + t * 136), uint8_t(192 - t * 152), 255};
    });
}

Picture transparentLogo() {
    return paint(120, 120, [](int x, int y) {
        if (inDisc(x, y, 60, 60, 40)) return inDisc(x, y, 60, 60, 18) ? kYellow : kBlue;
        return kClear;
    });
}

struct Detail { const char* name; int precision, speckle, step; };
constexpr Detail kDetails[] = {{"simple", 4, 12, 40}, {"normal", 6, 6, 20}, {"fine", 7, 2, 10}};

class TracerRun : public testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vtracer-test-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string tracer() { return VELMORA_BUNDLE_DIR "/bin/vtracer"; }

    fs::path save(const Picture& p, const std::string& name) {
        const fs::path file = dir / name;
        EXPECT_TRUE(stbi_write_png(file.c_str(), p.w, p.h, 4, p.px.data(), p.w * 4));
        return file;
    }

    static int shell(const std::string& command) { return std::system(command.c_str()); }

    struct Outcome { int status; int paths; Picture back; std::string stderrText; };

    Outcome traceBack(const fs::path& in, const std::string& colorMode, const Detail& d) {
        const fs::path svg = dir / (in.stem().string() + "-" + colorMode + "-" + d.name + ".svg");
        const fs::path err = dir / "stderr.txt";
        std::ostringstream cmd;
        cmd << "'" << tracer() << "' -i '" << in.string() << "' -o '" << svg.string()
            << "' --mode spline --colormode " << colorMode << " --color_precision " << d.precision
            << " --filter_speckle " << d.speckle << " --gradient_step " << d.step << " 2>'" << err.string() << "'";
        Outcome out{shell(cmd.str()), 0, {}, {}};
        std::ifstream e(err);
        out.stderrText.assign(std::istreambuf_iterator<char>(e), {});
        if (out.status != 0) return out;
        std::ifstream s(svg);
        const std::string text((std::istreambuf_iterator<char>(s)), {});
        for (size_t pos = 0; (pos = text.find("<path", pos)) != std::string::npos; pos += 5) ++out.paths;
        const fs::path png = dir / (svg.stem().string() + ".png");
        EXPECT_EQ(shell("rsvg-convert '" + svg.string() + "' -o '" + png.string() + "'"), 0);
        int w = 0, h = 0, c = 0;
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
    auto f = [&](int v) { return uint8_t((v * c.a + 255 * (255 - c.a) + 127) / 255); };
    return {f(c.r), f(c.g), f(c.b), 255};
}

int distance(Rgba a, Rgba b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Mean absolute channel difference, both pictures seen over white.
double meanColourError(const Picture& a, const Picture& b) {
    double sum = 0;
    for (size_t i = 0; i < a.px.size(); ++i) sum += distance(overWhite(a.px[i]), overWhite(b.px[i])) / 3.0;
    return sum / double(a.px.size());
}

// Smallest intersection-over-union over the source's colours, after giving
// every rendered pixel the nearest source colour.
double shapeOverlap(const Picture& src, const Picture& back, const std::vector<Rgba>& palette) {
    double worst = 1.0;
    for (size_t k = 0; k < palette.size(); ++k) {
        long long inter = 0, uni = 0;
        for (size_t i = 0; i < src.px.size(); ++i) {
            const Rgba s = overWhite(src.px[i]), b = overWhite(back.px[i]);
            size_t nearest = 0;
            for (size_t j = 1; j < palette.size(); ++j)
                if (distance(b, overWhite(palette[j])) < distance(b, overWhite(palette[nearest]))) nearest = j;
            const bool inSrc = distance(s, overWhite(palette[k])) == 0, inBack = nearest == k;
            inter += inSrc && inBack;
            uni += inSrc || inBack;
        }
        if (uni > 0) worst = std::min(worst, double(inter) / double(uni));
    }
    return worst;
}

} // namespace

TEST_F(TracerRun, FlatLogosComeBackAlmostExactly) {
    struct Case { const char* name; Picture picture; std::vector<Rgba> palette; double minOverlap; };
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
            std::printf("color %-10s %-6s paths=%3d overlap=%.4f error=%.2f\n", c.name, d.name, o.paths, overlap,
                        error);
            EXPECT_GT(overlap, c.minOverlap) << c.name << " " << d.name;
            EXPECT_LT(error, 4.0) << c.name << " " << d.name;
        }
    }
}

TEST_F(TracerRun, BlackAndWhiteTracesTheDarkParts) {
    struct Case { const char* name; Picture picture; double minOverlap; };
    const Case cases[] = {{"two-colour", twoColourLogo(), 0.98}, {"strokes", strokes(), 0.85}};
    for (const auto& c : cases) {
        const fs::path in = save(c.picture, std::string(c.name) + ".png");
        // What bw should produce: the dark pixels in black on white.
        const Picture expected = paint(c.picture.w, c.picture.h, [&](int x, int y) {
            const Rgba p = c.picture.at(x, y);
            return (p.r * 299 + p.g * 587 + p.b * 114) / 1000 < 128 ? Rgba{0, 0, 0, 255} : kWhite;
        });
        for (const Detail& d : kDetails) {
            const Outcome o = traceBack(in, "bw", d);
            ASSERT_EQ(o.status, 0) << o.stderrText;
            const double overlap = shapeOverlap(expected, o.back, {kWhite, Rgba{0, 0, 0, 255}});
            std::printf("bw    %-10s %-6s paths=%3d overlap=%.4f\n", c.name, d.name, o.paths, overlap);
            EXPECT_GT(overlap, c.minOverlap) << c.name << " " << d.name;
            for (const Rgba& p : o.back.px) {
                if (p.a > 0) {
                    ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0) << "bw draws only black";
                }
            }
        }
    }
}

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
        clearInBoth += o.back.px[i].a == 0;
    }
    EXPECT_GT(double(clearInBoth) / double(clearInSource), 0.97);
    EXPECT_GT(shapeOverlap(p, o.back, {kClear, kBlue, kYellow}), 0.95);
}

TEST_F(TracerRun, BadInputFailsWithoutWritingAFile) {
    const fs::path garbage = dir / "garbage.png";
    std::ofstream(garbage) << "not a picture at all";
    const fs::path good = save(twoColourLogo(), "good.png");
    struct Case { const char* name; std::string args; fs::path output; };
    const Case cases[] = {
        {"missing input", "-i '" + (dir / "absent.png").string() + "'", dir / "a.svg"},
        {"not an image", "-i '" + garbage.string() + "'", dir / "b.svg"},
        {"unknown option", "-i '" + good.string() + "' --speed 3", dir / "c.svg"},
        {"folder missing", "-i '" + good.string() + "'", dir / "no-such-folder" / "d.svg"},
    };
    for (const auto& c : cases) {
        const fs::path err = dir / "err.txt";
        const int status = shell("'" + tracer() + "' " + c.args + " -o '" + c.output.string() + "' 2>'" +
                                 err.string() + "'");
        EXPECT_NE(status, 0) << c.name;
        EXPECT_FALSE(fs::exists(c.output)) << c.name;
        std::ifstream e(err);
        std::string line;
        std::getline(e, line);
        EXPECT_EQ(line.rfind("vtracer: ", 0), 0u) << c.name << ": " << line;
    }
    // Nothing but the inputs is left behind, not even a temporary file.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_TRUE(entry.path().extension() == ".png" || entry.path().filename() == "err.txt") << entry.path();
}
