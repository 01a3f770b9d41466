/*
 * Compiles small generated RRDB models into an OnednnNetwork and compares each result with the
 * plain evaluation from ReferenceNetwork.h. small_model writes a model to a per-process temporary
 * directory, loads it with load_model and deletes the directory. random_window fills three planes
 * deterministically from a seed. Every run follows the same order: copy the window into input(),
 * call run, then read output(). Engines built for a wanted region must match the same slice, at
 * four times the scale, of a whole-window run on the same input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "ModelFiles.h"
#include "ReferenceNetwork.h"
#include "upscaler/src/OnednnNetwork.h"

namespace velmora::upscale {
namespace {

namespace fs = std::filesystem;
using testing::Planes;

Result<RrdbNet> small_model(const testing::ModelShape& shape) {
    // The process id keeps concurrent test processes from sharing the directory. The directory is
    // removed before returning, so the loaded network is used after its files are gone.
    const fs::path dir = fs::temp_directory_path() / ("velmora-engine-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    testing::write_model(testing::make_model(shape), dir, "m");
    Result<RrdbNet> net = load_model(dir.string(), "m");
    fs::remove_all(dir);
    return net;
}

Planes random_window(int height, int width, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    // The vector holds 3 * height * width floats in plane order, each drawn uniformly from [0, 1).
    // The same seed always gives the same window.
    Planes p{3, height, width, std::vector<float>(std::size_t(3) * height * width)};
    for (float& v : p.values) v = value(random);
    return p;
}

// The compiled network against the plain evaluation, for shapes that give
// oneDNN both its usual case and odd, non-square windows.
TEST(OnednnNetwork, AgreesWithThePlainEvaluation) {
    struct Case {
        testing::ModelShape shape;
        int height, width;
    };
    // The shape fields are features, growth, blocks and seed. The windows are an odd non-square
    // 9x14, a tall 17x5 and a single pixel.
    const Case cases[] = {
        {{16, 16, 1, 3}, 9, 14},
        {{32, 16, 2, 4}, 17, 5},
        {{16, 32, 1, 5}, 1, 1},
    };
    for (const Case& c : cases) {
        const Result<RrdbNet> net = small_model(c.shape);
        ASSERT_TRUE(net.ok()) << net.error().message;
        Result<std::unique_ptr<OnednnNetwork>> engine = OnednnNetwork::build(*net, c.height, c.width);
        ASSERT_TRUE(engine.ok()) << engine.error().message;
        // The shape's seed doubles as the window's seed, so each case is reproducible on its own.
        const Planes input = random_window(c.height, c.width, c.shape.seed);
        std::copy(input.values.begin(), input.values.end(), (*engine)->input());
        ASSERT_TRUE((*engine)->run().ok());
        const Planes expected = testing::reference_rrdbnet(*net, input);
        float largest = 0.0f;
        // Takes the largest absolute difference over every output value and checks it against a
        // 1e-4 tolerance.
        for (std::size_t i = 0; i < expected.values.size(); ++i)
            largest = std::max(largest, std::fabs(expected.values[i] - (*engine)->output()[i]));
        EXPECT_LT(largest, 1e-4f) << c.height << "x" << c.width;
        // oneDNN names its reference primitives with "ref". No compiled step may report one, even
        // for the 1x1 window.
        for (const std::string& step : (*engine)->implementations())
            EXPECT_EQ(step.find("ref"), std::string::npos) << step;
    }
}

// The enlarging steps over a wanted part, in pieces, against the same part of
// the whole window's enlargement: pieces smaller than the part, one piece
// larger than it, parts touching the window's edges or not, and a second run
// at another place.
TEST(OnednnNetwork, WantedPartInPiecesMatchesTheWholeWindow) {
    struct Case {
        Region wanted;
        int piece;
        int top, left;  // of the second run
    };
    // In region order (top, left, height, width), the cases are: the whole window; an 11x9 part
    // moved to 8,14, where 8+11 = 19 and 14+9 = 23 reach the bottom-right corner; the same part in
    // one-pixel pieces; a full-height strip touching the right edge; and a 7x7 part with a piece
    // size of 40, larger than the part.
    const int height = 19, width = 23;
    const Case cases[] = {
        {{0, 0, height, width}, 4, 0, 0}, {{3, 5, 11, 9}, 4, 8, 14},  {{3, 5, 11, 9}, 1, 0, 0},
        {{0, 7, 19, 16}, 5, 0, 0},        {{6, 2, 7, 7}, 40, 12, 16},
    };
    const Result<RrdbNet> net = small_model({16, 16, 1, 7});
    ASSERT_TRUE(net.ok()) << net.error().message;
    Result<std::unique_ptr<OnednnNetwork>> whole = OnednnNetwork::build(*net, height, width);
    ASSERT_TRUE(whole.ok()) << whole.error().message;
    const Planes input = random_window(height, width, 7);
    std::copy(input.values.begin(), input.values.end(), (*whole)->input());
    ASSERT_TRUE((*whole)->run().ok());
    // Indexes planar channel-major data as (c*h + y)*w + x. For example, h=4, w=5, c=1, y=2, x=3
    // gives (4+2)*5+3 = 33.
    const auto at = [](const float* planes, int h, int w, int c, int y, int x) {
        return planes[(std::size_t(c) * std::size_t(h) + std::size_t(y)) * std::size_t(w) + std::size_t(x)];
    };
    for (const Case& c : cases) {
        // One engine per case serves both runs, with the input copied in once.
        Result<std::unique_ptr<OnednnNetwork>> part = OnednnNetwork::build(*net, height, width, c.wanted, c.piece);
        ASSERT_TRUE(part.ok()) << part.error().message;
        std::copy(input.values.begin(), input.values.end(), (*part)->input());
        // Runs first at the part's own position and then at the case's second position, checking
        // that moving the part needs no rebuild.
        for (const auto& [top, left] : {std::pair{c.wanted.top, c.wanted.left}, std::pair{c.top, c.left}}) {
            ASSERT_TRUE((*part)->run(top, left).ok());
            // For the 11x9 part at 3,5, this output is 44x36 and lines up with rows 12 onward and
            // columns 20 onward of the whole 76x92 output.
            const int h = 4 * c.wanted.height, w = 4 * c.wanted.width;
            float largest = 0.0f;
            for (int ch = 0; ch < 3; ++ch)
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        largest = std::max(largest, std::fabs(at((*part)->output(), h, w, ch, y, x) -
                                                              at((*whole)->output(), 4 * height, 4 * width, ch,
                                                                 4 * top + y, 4 * left + x)));
            EXPECT_LT(largest, 1e-5f) << "part at " << top << "," << left << " piece " << c.piece;
        }
    }
    Result<std::unique_ptr<OnednnNetwork>> part = OnednnNetwork::build(*net, height, width, {3, 5, 11, 9}, 4);
    ASSERT_TRUE(part.ok());
    // A part with height 11 placed at row 9 would end at row 20, past the window's 19 rows, so run
    // must fail.
    EXPECT_FALSE((*part)->run(9, 0).ok()) << "a part reaching beyond the window";
    // A region from row 10 with height 10 also ends at row 20, so build itself refuses it.
    EXPECT_FALSE(OnednnNetwork::build(*net, height, width, {10, 0, 10, 4}, 4).ok());
}

TEST(OnednnNetwork, RefusesChannelCountsThatBreakTheBlockedLayout) {
    // A model with 24 features is refused, while 16 and 32 build above. The error text must
    // contain "multiples of".
    const Result<RrdbNet> net = small_model({24, 16, 1, 1});
    ASSERT_TRUE(net.ok()) << net.error().message;
    const Result<std::unique_ptr<OnednnNetwork>> engine = OnednnNetwork::build(*net, 8, 8);
    ASSERT_FALSE(engine.ok());
    EXPECT_NE(engine.error().message.find("multiples of"), std::string::npos) << engine.error().message;
}

}  // namespace
}  // namespace velmora::upscale
