/*
 * End-to-end tests of velmora-upscale and its library calls. Each test builds a Workspace holding
 * a small generated model and writes PNG inputs. It then runs the program as a child process or
 * calls upscale_png. The output is compared with the plain reference evaluation, with the untiled
 * result, or with expected error text. Tests also check that the folder holds only the expected
 * files afterwards, so no temporary or partial file remains.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ModelFiles.h"
#include "ReferenceUpscale.h"
#include "RunProgram.h"
#include "tests/support/image_fixtures.h"
#include "upscaler/src/AlphaEnlarge.h"
#include "upscaler/src/PngPicture.h"
#include "upscaler/src/Upscale.h"

namespace velmora::upscale {
namespace {

namespace fs = std::filesystem;
using testing::Finished;
using testing::run_program;

// A folder with a small model in models/ and room for pictures.
class Workspace {
public:
    // The folder name combines the process id with a per-process counter, so workspaces in one
    // process or in parallel test processes get different folders. The model is written as
    // models/m.param and models/m.bin.
    explicit Workspace(const testing::ModelShape& shape = {})
        : root_(fs::temp_directory_path() /
                ("velmora-upscale-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
        fs::create_directories(root_ / "models");
        testing::write_model(testing::make_model(shape), root_ / "models", "m");
    }
    // Removes the folder with everything a run left in it.
    ~Workspace() { fs::remove_all(root_); }

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    std::string models() const { return path("models"); }
    // fp32, which the plain evaluation matches within a level.
    std::vector<std::string> args(const std::string& in, const std::string& out) const {
        // Arguments for a normal run: model m from the workspace folder, scale 4 and png output.
        return {"-i", path(in), "-o",     path(out), "-n",  "m",           "-s",
                "4",  "-m",     models(), "-f",      "png", "--precision", "fp32"};
    }
    // Names in the folder besides the model.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        // The models folder is left out, so callers compare only pictures and any stray files.
        for (const auto& entry : fs::directory_iterator(root_))
            if (entry.path().filename() != "models") names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static inline int counter_ = 0;
    fs::path root_;
};

// Builds the PNG bytes of a picture of the given size and colour type through the shared fixtures.
fixtures::Bytes picture_png(std::uint32_t width, std::uint32_t height, fixtures::PngColor color) {
    fixtures::PngRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.color = color;
    return fixtures::png(recipe);
}

// "NN.NN%": one to three digits, a point, two digits, the sign. Written out
// because GCC 12 warns inside <regex> in the sanitizer build.
bool is_progress_line(const std::string& line) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // "12.34%" has its point at 2 and length 6 = 2 + 4, and "100.00%" has its point at 3.
    // "1234.5%" fails because its point is at 4.
    const std::size_t point = line.find('.');
    if (point == std::string::npos || point < 1 || point > 3 || line.size() != point + 4) return false;
    for (std::size_t i = 0; i < point; ++i)
        if (!digit(line[i])) return false;
    return digit(line[point + 1]) && digit(line[point + 2]) && line[point + 3] == '%';
}

void expect_progress_lines(const std::vector<std::string>& lines) {
    // A failing ASSERT here returns only from this helper, and the failure is still recorded for
    // the test.
    ASSERT_FALSE(lines.empty());
    double last = -1.0;
    for (const std::string& line : lines) {
        ASSERT_TRUE(is_progress_line(line)) << line;
        // stod reads the leading number and stops at '%'.
        const double value = std::stod(line);
        // Progress must never go back; repeated equal values pass.
        EXPECT_GE(value, last) << line;
        last = value;
    }
    EXPECT_EQ(lines.front(), "0.00%");
    EXPECT_EQ(lines.back(), "100.00%");
}

TEST(UpscaleCommand, EnlargesFourTimesLikeThePlainEvaluation) {
    struct Case {
        const char* what;
        fixtures::PngColor color;
        int channels;  // of the result
    };
    // Grey input comes back with three channels, and grey with alpha with four, as the channels
    // column states.
    const Case cases[] = {
        {"rgb", fixtures::PngColor::Rgb, 3},
        {"grey", fixtures::PngColor::Gray, 3},
        {"rgba", fixtures::PngColor::Rgba, 4},
        {"grey with alpha", fixtures::PngColor::GrayAlpha, 4},
    };
    const Workspace space;
    // Loads the same model files the program reads, to compute the expected result.
    const Result<RrdbNet> net = load_model(space.models(), "m");
    ASSERT_TRUE(net.ok()) << net.error().message;
    for (const Case& c : cases) {
        fixtures::write_bytes(space.path("in.png"), picture_png(19, 11, c.color));
        const Finished run = run_program(space.args("in.png", "out.png"));
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.errors;
        expect_progress_lines(run.lines);

        const Result<Picture> in = read_png(space.path("in.png"));
        const Result<Picture> out = read_png(space.path("out.png"));
        ASSERT_TRUE(in.ok() && out.ok()) << c.what;
        // 19×11 enlarged four times is 76×44.
        ASSERT_EQ(out->width, 76);
        ASSERT_EQ(out->height, 44);
        ASSERT_EQ(out->channels, c.channels) << c.what;
        // The reference pads by the edge width of default UpscaleSettings.
        const Picture expected = testing::reference_upscale(*net, *in, UpscaleSettings{}.edge);
        // Every byte, alpha included, may differ from the reference by at most one level.
        int largest = 0;
        for (std::size_t i = 0; i < expected.pixels.size(); ++i)
            largest = std::max(largest, std::abs(int(expected.pixels[i]) - int(out->pixels[i])));
        EXPECT_LE(largest, 1) << c.what;
        // Only input and output may remain, so the run leaves no temporary file.
        EXPECT_EQ(space.files(), (std::vector<std::string>{"in.png", "out.png"})) << c.what;
    }
}

// Bicubic interpolation overshoots beside a hard edge; the overshoot below 0
// must stay 0 (transparent), not wrap round to 255 (an opaque halo).
TEST(AlphaEnlarge, HardEdgesStayClampedAndInPlace) {
    // A 6×1 RGBA picture, transparent in its left half and opaque in its right half.
    Picture picture{6, 1, 4, std::vector<std::uint8_t>(24, 0)};
    for (int x = 3; x < 6; ++x) picture.pixels[std::size_t(4 * x + 3)] = 255;
    // Every byte starts at 7, so colour bytes left alone can be told from written ones.
    std::vector<std::uint8_t> row(24 * 4, 7);
    enlarge_alpha(picture, 0, 1, row.data(), row.size());
    std::vector<int> alpha;
    for (int x = 0; x < 24; ++x) alpha.push_back(row[std::size_t(4 * x + 3)]);
    // Output x = 10 maps to source 2.125, where opaque pixels 3 and 4 get weights 0.1147 and
    // −0.0103; 255 · 0.1045 ≈ 26.6 rounds to 27. Output x = 9 maps to 1.875, where only pixel 3 is
    // opaque, with weight −0.0718, so −18 clamps to 0.
    EXPECT_EQ(alpha, (std::vector<int>{0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   27,  92,
                                       163, 228, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(row[0], 7) << "colour bytes are left alone";
}

// With more context than the network can see, tiles must put together
// exactly the whole-picture result: this checks where each window is read
// and which part of it is kept, including the shifted last column and row,
// many tiles a row and two (windows narrower on the border's side).
TEST(UpscaleCommand, TilesPutTogetherTheWholePicture) {
    // Sixteen features, growth 16, one block, seed 9.
    const Workspace space({16, 16, 1, 9});
    const Result<RrdbNet> net = load_model(space.models(), "m");
    ASSERT_TRUE(net.ok());
    fixtures::write_bytes(space.path("in.png"), picture_png(97, 61, fixtures::PngColor::Rgba));
    // One block: 17 convolutions at input size, then half a pixel and three
    // quarters of one at the larger sizes.
    const int pad = 19;
    // Tile 128 exceeds both sides, so this run is a single window and serves as the whole-picture
    // result.
    ASSERT_TRUE(upscale_png(*net, space.path("in.png"), space.path("whole.png"), {.tile = 128, .pad = pad}, {}).ok());
    // Neither 97 nor 61 is a multiple of 10 or 50, so the last column and row of tiles never fit
    // evenly.
    for (int tile : {10, 50}) {
        std::vector<double> progress;
        ASSERT_TRUE(
            upscale_png(*net, space.path("in.png"), space.path("tiled.png"), {.tile = tile, .pad = pad}, [&](double p) {
                progress.push_back(p);
            }).ok());
        const Result<Picture> whole = read_png(space.path("whole.png"));
        const Result<Picture> tiled = read_png(space.path("tiled.png"));
        ASSERT_TRUE(whole.ok() && tiled.ok());
        int largest = 0;
        for (std::size_t i = 0; i < whole->pixels.size(); ++i)
            largest = std::max(largest, std::abs(int(whole->pixels[i]) - int(tiled->pixels[i])));
        EXPECT_LE(largest, 1) << "tile " << tile;
        // Tiles are counted by rounding each side up: tile 10 gives 10·7 = 70, and tile 50 gives
        // 2·2 = 4.
        const int tiles = ((97 + tile - 1) / tile) * ((61 + tile - 1) / tile);
        // One progress call per tile plus one more, so 71 and 5.
        EXPECT_EQ(progress.size(), std::size_t(tiles) + 1) << "tile " << tile;
    }
}

TEST(UpscaleCommand, FailuresExplainThemselvesAndLeaveNoFile) {
    const Workspace space;
    // in.png is valid, cut.png holds the first half of the same bytes, text.png holds text and
    // folder.png is a folder; each fails on reading in its own way.
    fixtures::write_bytes(space.path("in.png"), picture_png(8, 8, fixtures::PngColor::Rgb));
    const fixtures::Bytes whole = picture_png(8, 8, fixtures::PngColor::Rgb);
    fixtures::write_bytes(space.path("cut.png"),
                          fixtures::Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
    std::ofstream(space.path("text.png")) << "not a picture";
    fs::create_directories(space.path("folder.png"));

    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    // Options naming the workspace model, appended by `with`; the unknown-model and value-missing
    // cases spell out their own.
    const std::vector<std::string> models{"-n", "m", "-m", space.models()};
    const auto with = [&](std::vector<std::string> a) {
        a.insert(a.end(), models.begin(), models.end());
        return a;
    };
    const Case cases[] = {
        {"missing input", with({"-i", space.path("none.png"), "-o", space.path("out.png")}), "cannot open"},
        {"not a PNG", with({"-i", space.path("text.png"), "-o", space.path("out.png")}), "is not a PNG file"},
        {"cut short", with({"-i", space.path("cut.png"), "-o", space.path("out.png")}), "cannot read"},
        {"input is a folder", with({"-i", space.path("folder.png"), "-o", space.path("out.png")}), "cannot"},
        {"output replaces input", with({"-i", space.path("in.png"), "-o", space.path("in.png")}), "replace the input"},
        {"no output folder", with({"-i", space.path("in.png"), "-o", space.path("none/out.png")}), "cannot create"},
        {"unknown model",
         {"-i", space.path("in.png"), "-o", space.path("out.png"), "-n", "x", "-m", space.models()},
         "x.param"},
        {"scale 2", with({"-i", space.path("in.png"), "-o", space.path("out.png"), "-s", "2"}), "only scale 4"},
        {"jpg output", with({"-i", space.path("in.png"), "-o", space.path("out.png"), "-f", "jpg"}), "only png"},
        {"bad tile", with({"-i", space.path("in.png"), "-o", space.path("out.png"), "-t", "4"}), "tile size"},
        {"unknown option", with({"-i", space.path("in.png"), "-o", space.path("out.png"), "-x"}), "unknown option"},
        {"no output", with({"-i", space.path("in.png")}), "both -i and -o"},
        {"value missing", {"-n", "m", "-m", space.models(), "-i", space.path("in.png"), "-o"}, "needs a value"},
        {"unknown precision", with({"-i", space.path("in.png"), "-o", space.path("out.png"), "--precision", "fp16"}),
         "fp32, bf16 or auto"},
    };
    for (const Case& c : cases) {
        const Finished run = run_program(c.args);
        // Every failure must exit with status 1, prefix its message with the program name and
        // leave the folder as it was.
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.errors.find("velmora-upscale: "), std::string::npos) << c.what;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
        EXPECT_EQ(space.files(), (std::vector<std::string>{"cut.png", "folder.png", "in.png", "text.png"})) << c.what;
    }
    // After the "output replaces input" case, the input must still be the 8×8 picture.
    const Result<Picture> in = read_png(space.path("in.png"));
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(in->width, 8);

    // bf16 asked for where the processor lacks it (hidden from oneDNN): it
    // would only be emulated, slower than fp32.
    ::setenv("ONEDNN_MAX_CPU_ISA", "AVX512_CORE", 1);
    // Both children inherit the variable through environ.
    const Finished bf16 =
        run_program(with({"-i", space.path("in.png"), "-o", space.path("out.png"), "--precision", "bf16"}));
    const Finished automatic = run_program(with({"-i", space.path("in.png"), "-o", space.path("out.png"), "-v"}));
    ::unsetenv("ONEDNN_MAX_CPU_ISA");
    EXPECT_EQ(bf16.status, 1);
    EXPECT_NE(bf16.errors.find("no bf16 units"), std::string::npos) << bf16.errors;
    EXPECT_EQ(automatic.status, 0) << automatic.errors;
    // Without --precision, the run succeeds and reports fp32 on stderr when bf16 is hidden.
    EXPECT_NE(automatic.errors.find("precision: fp32"), std::string::npos) << automatic.errors;
}

TEST(UpscaleCommand, HelpPrintsTheUsageAndDoesNothingElse) {
    const Workspace space;
    fixtures::write_bytes(space.path("in.png"), picture_png(8, 8, fixtures::PngColor::Rgb));
    // The last request asks for help alongside a full valid run; help must still win and no output
    // be written.
    const std::vector<std::vector<std::string>> asks = {
        {"--help"},
        {"-h"},
        {"-i", space.path("in.png"), "-o", space.path("out.png"), "--help"},
    };
    for (const auto& args : asks) {
        const Finished run = run_program(args);
        EXPECT_EQ(run.status, 0) << args.back();
        ASSERT_FALSE(run.lines.empty()) << args.back();
        // rfind at position 0 checks that the first line starts with the usage text.
        EXPECT_EQ(run.lines.front().rfind("usage: velmora-upscale", 0), 0u) << run.lines.front();
        EXPECT_EQ(run.errors, "") << args.back();
        EXPECT_EQ(space.files(), (std::vector<std::string>{"in.png"})) << args.back();
    }
}

TEST(UpscaleCommand, AnExistingResultIsReplacedOnlyBySuccess) {
    const Workspace space;
    // An earlier result that is not a PNG, so a failed run must leave it unchanged.
    std::ofstream(space.path("out.png")) << "earlier result";
    std::ofstream(space.path("bad.png")) << "not a picture";
    // bad.png cannot be read, so the run exits with 1 and out.png must still hold its old text.
    EXPECT_EQ(run_program(space.args("bad.png", "out.png")).status, 1);
    std::ifstream earlier(space.path("out.png"));
    std::string text;
    std::getline(earlier, text);
    EXPECT_EQ(text, "earlier result");

    fixtures::write_bytes(space.path("in.png"), picture_png(5, 3, fixtures::PngColor::Rgb));
    EXPECT_EQ(run_program(space.args("in.png", "out.png")).status, 0);
    const Result<Picture> out = read_png(space.path("out.png"));
    ASSERT_TRUE(out.ok());
    // 5×3 enlarged four times is 20 wide, which shows the old file was replaced.
    EXPECT_EQ(out->width, 20);
}

TEST(UpscaleCommand, CancellingEndsTheRunAtOnceAndLeavesNothing) {
    // Two blocks of 32 features make each tile slow enough that the run is still going after two
    // progress lines.
    const Workspace space({32, 32, 2, 3});
    fixtures::write_bytes(space.path("in.png"), picture_png(400, 300, fixtures::PngColor::Rgb));
    std::vector<std::string> args = space.args("in.png", "out.png");
    // Tile 32 splits 400×300 into many tiles, so many progress lines are printed.
    args.insert(args.end(), {"-t", "32"});
    double seconds = 0;
    // SIGTERM is sent after the first two progress lines.
    const Finished run = testing::cancel_program(args, 2, seconds);
    // The program must end by the signal itself, not by exiting, within a second, and leave no
    // output or temporary file.
    ASSERT_EQ(run.signal, SIGTERM) << run.errors;
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(space.files(), (std::vector<std::string>{"in.png"}));
}

}  // namespace
}  // namespace velmora::upscale
