/*
 * Tests Upscaler and VulkanDevices, using FakeBundle's shell scripts in place of the real
 * upscalers. Engine choice is checked as a function of the forced value and a hardware probe, and
 * progress parsing as a function of one line. The run tests install a script under the chosen
 * engine's executable name and force that engine with ForcedEngine. They then call
 * Upscaler::upscale, which finds the script through the bundle root that FakeBundle sets. The
 * checks cover reported progress, the argument list, and which AppError each failure becomes.
 */
#include "FakeBundle.h"
#include "ThrownAppError.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/BundledTools/Upscaler.h"
#include "Velmora/BundledTools/VulkanDevices.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <mutex>
#include <vector>

using namespace velmora;

namespace {

// Sets VELMORA_UPSCALER for the life of the object.
class ForcedEngine {
public:
    explicit ForcedEngine(const QByteArray& value) { qputenv("VELMORA_UPSCALER", value); }
    ~ForcedEngine() { qunsetenv("VELMORA_UPSCALER"); }
};

TEST(Upscaler, ChoosesTheEngine) {
    using Engine = Upscaler::Engine;
    struct Case {
        const char* forced;
        bool hardware;
        Engine expected;
        bool asksVulkan;
    };
    // Only the exact lowercase "ncnn" or "cpu" is honoured, and then Vulkan is not probed.
    // Anything else, including "CPU" and the empty string, probes for hardware and picks vulkan if
    // it is present, cpu otherwise.
    const Case cases[] = {
        {"", true, Engine::vulkan, true},  {"", false, Engine::cpu, true},      {"ncnn", false, Engine::vulkan, false},
        {"cpu", true, Engine::cpu, false}, {"CPU", true, Engine::vulkan, true}, {"other", false, Engine::cpu, true},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The probe records that it was called, so each case also checks whether a forced choice
        // skipped it.
        const Engine got = Upscaler::chooseEngine(c.forced, [&] {
            asked = true;
            return c.hardware;
        });
        EXPECT_EQ(got, c.expected) << c.forced << " " << c.hardware;
        EXPECT_EQ(asked, c.asksVulkan) << c.forced;
    }
    EXPECT_EQ(Upscaler::executableName(Engine::vulkan), QStringLiteral("realesrgan-ncnn-vulkan"));
    EXPECT_EQ(Upscaler::executableName(Engine::cpu), QStringLiteral("velmora-upscale"));
}

TEST(VulkanDevices, OnlyACpuDeviceIsNoHardware) {
    // VkPhysicalDeviceType: 0 other, 1 integrated, 2 discrete, 3 virtual, 4 CPU.
    EXPECT_FALSE(velmora::VulkanDevices::anyHardware({}));
    EXPECT_FALSE(velmora::VulkanDevices::anyHardware({4}));
    EXPECT_FALSE(velmora::VulkanDevices::anyHardware({4, 4}));
    // One non-CPU device among CPU devices is enough.
    EXPECT_TRUE(velmora::VulkanDevices::anyHardware({4, 2}));
    EXPECT_TRUE(velmora::VulkanDevices::anyHardware({1}));
    // Asking the real loader must work whether or not one is installed.
    const std::vector<int> types = velmora::VulkanDevices::deviceTypes();
    EXPECT_EQ(velmora::VulkanDevices::hardwarePresent(), velmora::VulkanDevices::anyHardware(types));
}

TEST(Upscaler, ProgressLines) {
    struct Case {
        const char* line;
        std::optional<double> fraction;
    };
    // A fraction is accepted only when the line is a number, optional spaces or tabs, and one
    // closing %. The number is divided by 100, so "\t45.67 \t%" gives 0.4567. A doubled %,
    // trailing text, no digits, or a non-breaking space (C2 A0) in front all give nullopt.
    const Case cases[] = {
        {"12.50%", 0.125},
        {"   7%", 0.07},
        {"100.00%", 1.0},
        {"\t45.67 \t%", 0.4567},
        {"0.00%", 0.0},
        {"12.50", std::nullopt},
        {"%", std::nullopt},
        {"abc%", std::nullopt},
        {"12.5%%", std::nullopt},
        {"50% done", std::nullopt},
        {"\xC2\xA0"
         "5%",
         std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = Upscaler::progressFraction(QString::fromUtf8(c.line));
        // Presence is asserted first, so the value is read only when both sides have one.
        ASSERT_EQ(got.has_value(), c.fraction.has_value()) << c.line;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.fraction) << c.line;
        }
    }
}

// A fake upscaler that honours the real one's contract: it records its
// arguments, reports progress on the given stream and "enlarges" the input
// with ImageMagick.
class UpscalerRun : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

// Runs for each forced engine, with the script writing to stdout ("") or to stderr (">&2").
TEST_P(UpscalerRun, ReportsProgressFromEitherStreamAndWritesTheOutput) {
    FakeBundle bundle;
    const QByteArray forced = std::get<0>(GetParam());
    const QByteArray redirect = std::get<1>(GetParam());
    const ForcedEngine engine(forced);
    // The script prints "starting" and then "0.00%". Next comes "45.6" without a newline, and
    // after a pause "7%\n", which completes it as "45.67%" and proves that a line is joined across
    // reads. Then it prints "100.00%" and scales argument 2 into argument 4 with ImageMagick.
    bundle.addScript(Upscaler::executableName(forced == "cpu" ? Upscaler::Engine::cpu : Upscaler::Engine::vulkan),
                     "printf '%s\\n' \"$@\" > args.txt\n"
                     "echo 'starting' " +
                         redirect +
                         "\n"
                         "echo '0.00%' " +
                         redirect +
                         "\n"
                         "printf '45.6' " +
                         redirect + "\nsleep 0.1\nprintf '7%%\\n' " + redirect +
                         "\n"
                         "echo '100.00%' " +
                         redirect +
                         "\n"
                         "convert \"$2\" -scale 400% \"$4\"");
    const QString input = bundle.file(QStringLiteral("in put.png"));
    const QString output = bundle.file(QStringLiteral("out.png"));
    ASSERT_TRUE(QImage(3, 2, QImage::Format_RGBA8888).save(input, "PNG"));

    std::mutex lock;
    std::vector<double> reported;
    Upscaler::upscale(input, output, [&](double f) {
        std::lock_guard guard(lock);
        reported.push_back(f);
    });

    // "starting" yields no report, so there are three, in order: 0.0, 0.4567 and 1.0.
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_DOUBLE_EQ(reported[0], 0.0);
    EXPECT_DOUBLE_EQ(reported[1], 0.4567);
    EXPECT_DOUBLE_EQ(reported[2], 1.0);
    EXPECT_TRUE(QFile::exists(output));

    // The script wrote args.txt relative to its working directory, so finding it in bin shows the
    // tool was started there.
    QFile args(bundle.file(QStringLiteral("bin/args.txt")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // Both engines get the same arguments: input, output, model realesrgan-x4plus, scale 4, the
    // bundle's bin/models folder, and PNG output.
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"-i", input, "-o", output, "-n", "realesrgan-x4plus", "-s", "4", "-m",
                           QDir(bundle.bin()).filePath("models"), "-f", "png"}));
}

INSTANTIATE_TEST_SUITE_P(EnginesAndStreams, UpscalerRun,
                         ::testing::Combine(::testing::Values("ncnn", "cpu"), ::testing::Values("", ">&2")));

TEST(Upscaler, Failures) {
    struct Case {
        const char* what;
        const char* forced;
        bool withBin;
        const char* script;  // nullptr: no executable
        AppError expected;
    };
    // A missing bin folder reports the generic name Real-ESRGAN, while a missing executable or a
    // nonzero exit names the executable. A zero exit whose output is absent, not an image, the
    // input's own size or a truncated PNG is also reported as a Real-ESRGAN failure.
    const Case cases[] = {
        {"no bin folder", "ncnn", false, nullptr, AppError::toolMissing(QStringLiteral("Real-ESRGAN"))},
        {"no executable", "ncnn", true, nullptr, AppError::toolMissing(QStringLiteral("realesrgan-ncnn-vulkan"))},
        {"no executable of ours", "cpu", true, nullptr, AppError::toolMissing(QStringLiteral("velmora-upscale"))},
        {"exit status 1", "ncnn", true, "echo 'vkCreateInstance failed' >&2\nexit 1",
         AppError::toolFailed(QStringLiteral("realesrgan-ncnn-vulkan"))},
        {"exit status 1 of ours", "cpu", true, "echo 'velmora-upscale: damaged model' >&2\nexit 1",
         AppError::toolFailed(QStringLiteral("velmora-upscale"))},
        {"exit 0 without output", "cpu", true, "echo '100.00%'", AppError::toolFailed(QStringLiteral("Real-ESRGAN"))},
        {"exit 0 with garbage", "cpu", true, "echo garbage > \"$4\"",
         AppError::toolFailed(QStringLiteral("Real-ESRGAN"))},
        {"exit 0 with the input's size", "ncnn", true, "cp \"$2\" \"$4\"",
         AppError::toolFailed(QStringLiteral("Real-ESRGAN"))},
        {"exit 0 with a PNG cut short", "cpu", true, "convert \"$2\" -scale 400% big.png\nhead -c 60 big.png > \"$4\"",
         AppError::toolFailed(QStringLiteral("Real-ESRGAN"))},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh bundle. Without a bin folder the input is never created, yet the
        // expected error is still toolMissing.
        FakeBundle bundle(c.withBin);
        if (c.withBin) {
            ASSERT_TRUE(QImage(3, 2, QImage::Format_RGBA8888).save(bundle.file("in.png"), "PNG"));
        }
        const ForcedEngine engine(c.forced);
        if (c.script)
            bundle.addScript(Upscaler::executableName(QByteArray(c.forced) == "cpu" ? Upscaler::Engine::cpu
                                                                                    : Upscaler::Engine::vulkan),
                             c.script);
        // appErrorOf adds a test failure when nothing is thrown.
        const AppError error = appErrorOf(
            [&] { Upscaler::upscale(bundle.file(QStringLiteral("in.png")), bundle.file(QStringLiteral("out.png"))); });
        EXPECT_EQ(error, c.expected) << c.what;
    }
    EXPECT_EQ(AppError::toolFailed(QStringLiteral("Real-ESRGAN")).description(),
              QStringLiteral("Real-ESRGAN 처리 중 문제가 생겼어요."));
}

}  // namespace
