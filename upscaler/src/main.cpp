// velmora-upscale: enlarges a PNG four times with an RRDBNet model on the
// CPU. Prints "NN.NN%" progress lines on standard output; on failure one
// message on standard error and exit status 1.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "upscaler/src/HugePages.h"
#include "upscaler/src/Options.h"
#include "upscaler/src/Upscale.h"

namespace {

// Looks for "models" beside the executable found through /proc/self/exe; if that link cannot be
// read, falls back to "models" relative to the working directory.
std::string default_models_dir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("models") : (self.parent_path() / "models").string();
}

// Returns 1, so main can return a failure as the exit status directly.
int fail(const std::string& message) {
    std::fprintf(stderr, "velmora-upscale: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora::upscale;
    // Runs first, with the raw argv, before options are parsed.
    relaunch_with_huge_pages(argv);
    const Result<Options> options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        // Bad options print the usage on standard error; --help prints it on standard output with
        // status 0.
        std::fprintf(stderr, "%s", kUsage);
        return fail(options.error().message);
    }
    if (options->help) {
        std::fprintf(stdout, "%s", kUsage);
        return 0;
    }
    Result<RrdbNet> net =
        load_model(options->models_dir.empty() ? default_models_dir() : options->models_dir, options->model);
    if (!net) return fail(net.error().message);

    const Result<Precision> precision = resolve_precision(options->precision);
    if (!precision) return fail(precision.error().message);
    UpscaleSettings settings;
    settings.precision = *precision;
    settings.tile = options->tile;
    // A negative pad from the options keeps the default of 96. Edge is never set here, so it stays
    // 12, and a tile of 0 lets the memory estimate choose.
    if (options->pad >= 0) settings.pad = options->pad;
    settings.verbose = options->verbose;
    const Result<void> done = upscale_png(*net, options->input, options->output, settings, [](double percent) {
        // Each line is flushed at once, so a reader of the pipe sees progress as it happens.
        std::fprintf(stdout, "%.2f%%\n", percent);
        std::fflush(stdout);
    });
    if (!done) return fail(done.error().message);
    return 0;
}
