// Synthesises the default printer profile and writes its ICC bytes to the
// path given, whole or not at all.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cms/synth.h"
#include "cms/write.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.icc>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path target = argv[1];
    // Synthesising runs the full ink separation for both tables before anything is written.
    const std::vector<uint8_t> bytes = cms::write_profile(cms::synthesize_coated_cmyk());
    std::filesystem::path temp = target;
    // The bytes go to "<target>.tmp" first and are renamed afterwards, so the target never holds a
    // partial file.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // flush returns the stream, whose state also reflects a failed write, so either failure
        // lands here and the temporary file is removed.
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", temp.c_str());
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::fprintf(stderr, "cannot replace %s: %s\n", target.c_str(), ec.message().c_str());
        // ec is reused here, and a failed removal is not reported.
        std::filesystem::remove(temp, ec);
        return 1;
    }
    std::printf("%s: %zu bytes\n", target.c_str(), bytes.size());
    return 0;
}
