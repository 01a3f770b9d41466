// Traces the ten bench pictures with one or more tracer executables at the
// three detail presets, renders every SVG back with rsvg-convert and prints
// path counts, sizes, times, uncovered pixels and colour error side by side.
//
//   [TRACER_BENCH_ONLY=name-part] tracer_quality_bench WORK_DIR LABEL=TRACER [LABEL=TRACER ...]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench_pictures.h"

using namespace tracerbench;
namespace fs = std::filesystem;

namespace {

// The values are passed unchanged to the tracer as --color_precision, --filter_speckle and
// --gradient_step.
struct Preset {
    const char* name;
    int precision, speckle, step;
};
// From simple to fine, colour precision rises while the speckle filter and gradient step shrink.
constexpr Preset kPresets[] = {{"simple", 4, 12, 40}, {"normal", 6, 6, 20}, {"fine", 7, 2, 10}};

// `ok` is set only when tracing and both renderings loaded; `paths` counts "<path" occurrences in
// the SVG text.
struct Run {
    bool ok = false;
    int paths = 0;
    size_t bytes = 0;
    double ms = 0;
    Picture back;
    Picture back4;  // rendered four times larger, where hairline cracks show
};

// The command is built in a fixed 2048-byte buffer. The time covers only the tracer process. `svg`
// must end in ".svg": the four characters are cut off, so "x.svg" renders to "x.png" and
// "x-x4.png".
Run traceAndRender(const std::string& tracer, const std::string& in, const std::string& svg, const Preset& p,
                   const char* colorMode) {
    Run run;
    char cmd[2048];
    std::snprintf(cmd, sizeof cmd,
                  "'%s' -i '%s' -o '%s' --mode spline --colormode %s --color_precision %d --filter_speckle %d "
                  "--gradient_step %d",
                  tracer.c_str(), in.c_str(), svg.c_str(), colorMode, p.precision, p.speckle, p.step);
    const auto start = std::chrono::steady_clock::now();
    // On failure the Run comes back with `ok` false and every count at zero.
    if (std::system(cmd) != 0) return run;
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::ifstream s(svg);
    const std::string text((std::istreambuf_iterator<char>(s)), {});
    run.bytes = text.size();
    // Advancing past each match counts occurrences that do not overlap.
    for (size_t pos = 0; (pos = text.find("<path", pos)) != std::string::npos; pos += 5) ++run.paths;
    const std::string png = svg.substr(0, svg.size() - 4) + ".png";
    if (std::system(("rsvg-convert '" + svg + "' -o '" + png + "'").c_str()) != 0) return run;
    const std::string png4 = svg.substr(0, svg.size() - 4) + "-x4.png";
    if (std::system(("rsvg-convert -z 4 '" + svg + "' -o '" + png4 + "'").c_str()) != 0) return run;
    run.ok = loadPng(png, run.back) && loadPng(png4, run.back4);
    return run;
}

// Composites straight alpha over white with rounding: v 0 at alpha 128 gives (32385 + 127) / 255 =
// 127.
Rgba overWhite(Rgba c) {
    auto f = [&](int v) { return uint8_t((v * c.a + 255 * (255 - c.a) + 127) / 255); };
    return {f(c.r), f(c.g), f(c.b), 255};
}

// The average over pixels of each pixel's mean absolute RGB difference after compositing; it
// ranges from 0 to 255. `b` must have at least as many pixels as `a`.
double meanError(const Picture& a, const Picture& b) {
    double sum = 0;
    for (size_t i = 0; i < a.px.size(); ++i) {
        const Rgba p = overWhite(a.px[i]), q = overWhite(b.px[i]);
        sum += (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b)) / 3.0;
    }
    return sum / double(a.px.size());
}

// Opaque source pixels (with an opaque neighbourhood, so anti-aliased edges
// towards transparency do not count) that the rendering covers less than 98 %.
// At 4x each source pixel is a 4 x 4 block of rendered pixels.
long uncovered(const Picture& src, const Picture& back) {
    // The integer ratio: 1 for the normal rendering, 4 for the -z 4 one. Counts are in rendered
    // pixels, so one fully bare source pixel adds 16 at 4x.
    const int scale = back.w / src.w;
    long count = 0;
    for (int y = 0; y < src.h; ++y) {
        for (int x = 0; x < src.w; ++x) {
            bool interior = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Clamping repeats edge pixels, so pixels on the picture's border can still
                    // count as interior.
                    const int nx = std::clamp(x + dx, 0, src.w - 1), ny = std::clamp(y + dy, 0, src.h - 1);
                    interior = interior && src.at(nx, ny).a == 255;
                }
            if (!interior) continue;
            for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx) count += back.at(x * scale + sx, y * scale + sy).a < 250;
        }
    }
    return count;
}

// BT.601 luminance after compositing over white: 0 is white and 1 is black.
double darkness(const Picture& p, int x, int y) {
    const Rgba c = overWhite(p.at(x, y));
    return 1.0 - (c.r * 0.299 + c.g * 0.587 + c.b * 0.114) / 255.0;
}

// Largest distance in pixels between a drawn square bar end and where the
// rendering ends it, over every column of every bar, both ends.
double worstBarEnd(const TestCard& card, const Picture& back) {
    // Each window covers y0−3 to y0+3, or y1−3 to y1+3. A perfect square end has exactly four dark
    // pixels inside it, so the sum is 4. An end cut one pixel short sums to 3, which reports 1 px.
    double worst = 0;
    for (const Bar& bar : card.verticalBars) {
        for (int x = bar.x0; x <= bar.x1; ++x) {
            double top = 0, bottom = 0;
            for (int y = bar.y0 - 3; y < bar.y0 + 4; ++y) top += darkness(back, x, y);
            for (int y = bar.y1 - 3; y < bar.y1 + 4; ++y) bottom += darkness(back, x, y);
            worst = std::max({worst, std::abs(top - 4), std::abs(bottom - 4)});
        }
    }
    return worst;
}

}  // namespace

// Exits 2 on bad usage and 1 when the pictures cannot be made. It prints one row per tracer,
// picture, preset and mode.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WORK_DIR LABEL=TRACER [LABEL=TRACER ...]\n", argv[0]);
        return 2;
    }
    const std::string work = argv[1];
    // A substring of the picture names; when unset, every picture runs.
    const char* only = std::getenv("TRACER_BENCH_ONLY");  // a part of the picture names to run
    fs::create_directories(work);
    std::vector<BenchPicture> pictures;
    TestCard card;
    std::string error;
    if (!makePictures(work, pictures, card, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Saved so the tracers, which are separate executables, can read each picture from a file.
    for (const auto& p : pictures) savePng(work + "/" + p.name + ".png", p.picture);
    std::printf("%-10s %-15s %-6s %-5s %6s %9s %8s %6s %9s %7s\n", "tracer", "picture", "preset", "mode", "paths",
                "bytes", "ms", "uncov", "uncov@4x", "error");
    for (int a = 2; a < argc; ++a) {
        const std::string arg = argv[a];
        const auto eq = arg.find('=');
        // Splits at the first '='. Without one, npos + 1 wraps to 0, so the label and the tracer
        // are both the whole argument.
        const std::string label = arg.substr(0, eq), tracer = arg.substr(eq + 1);
        for (const auto& pic : pictures) {
            if (only && pic.name.find(only) == std::string::npos) continue;
            for (const Preset& preset : kPresets) {
                for (const char* mode : {"color", "bw"}) {
                    const std::string svg =
                        work + "/" + label + "-" + pic.name + "-" + preset.name + "-" + mode + ".svg";
                    const Run run = traceAndRender(tracer, work + "/" + pic.name + ".png", svg, preset, mode);
                    if (!run.ok) {
                        std::printf("%-10s %-15s %-6s %-5s FAILED\n", label.c_str(), pic.name.c_str(), preset.name,
                                    mode);
                        continue;
                    }
                    // Uncovered counts and colour error are computed only in colour mode; bw rows
                    // show "-" and 0.
                    const bool color = std::string(mode) == "color";
                    // The to_string temporaries live until the end of the printf call, so their
                    // c_str pointers stay valid while it prints.
                    std::printf("%-10s %-15s %-6s %-5s %6d %9zu %8.1f %6s %9s %7.2f", label.c_str(), pic.name.c_str(),
                                preset.name, mode, run.paths, run.bytes, run.ms,
                                color ? std::to_string(uncovered(pic.picture, run.back)).c_str() : "-",
                                color ? std::to_string(uncovered(pic.picture, run.back4)).c_str() : "-",
                                color ? meanError(pic.picture, run.back) : 0.0);
                    if (pic.name == "test-card") {
                        std::printf("  bar-end %.2f px", worstBarEnd(card, run.back));
                        for (const Line& line : card.lines) {
                            int kept = 0;
                            // A recorded line pixel counts as kept when the rendering is at least
                            // half dark there.
                            for (auto [x, y] : line.pixels) kept += darkness(run.back, x, y) >= 0.5;
                            std::printf("  %s %.0f%%", line.name, 100.0 * kept / double(line.pixels.size()));
                        }
                    }
                    std::printf("\n");
                    // Flushing after each row shows progress while slow tracers run.
                    std::fflush(stdout);
                }
            }
        }
    }
    return 0;
}
