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
        const Planes input = random_window(c.height, c.width, c.shape.seed);
        std::copy(input.values.begin(), input.values.end(), (*engine)->input());
        ASSERT_TRUE((*engine)->run().ok());
        const Planes expected = testing::reference_rrdbnet(*net, input);
        float largest = 0.0f;
        for (std::size_t i = 0; i < expected.values.size(); ++i)
            largest = std::max(largest, std::fabs(expected.values[i] - (*engine)->output()[i]));
        EXPECT_LT(largest, 1e-4f) << c.height << "x" << c.width;
        for (const std::string& step : (*engine)->implementations())
            EXPECT_EQ(step.find("ref"), std::string::npos) << step;
    }
}

TEST(OnednnNetwork, RefusesChannelCountsThatBreakTheBlockedLayout) {
    const Result<RrdbNet> net = small_model({24, 16, 1, 1});
    ASSERT_TRUE(net.ok()) << net.error().message;
    const Result<std::unique_ptr<OnednnNetwork>> engine = OnednnNetwork::build(*net, 8, 8);
    ASSERT_FALSE(engine.ok());
    EXPECT_NE(engine.error().message.find("multiples of"), std::string::npos) << engine.error().message;
}

}  // namespace
}  // namespace velmora::upscale
