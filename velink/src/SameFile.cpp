/*
 * Guards a run against writing over its input or writing one file twice. same_file compares device
 * and inode when both paths stat, so links to one file match; otherwise it compares absolute,
 * weakly canonical paths, which also works for outputs not yet created.
 */
#include "velink/src/SameFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "velink/src/Failure.h"
#include "velink/src/Texts.h"

namespace velink {

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // If either normalisation fails, the paths count as different.
    auto normal = [](const std::string& path) -> std::optional<std::filesystem::path> {
        std::error_code error;
        auto absolute = std::filesystem::absolute(path, error);
        if (error) return std::nullopt;
        auto normal = std::filesystem::weakly_canonical(absolute, error);
        if (error) return std::nullopt;
        return normal;
    };
    const auto pa = normal(a), pb = normal(b);
    return pa && pb && *pa == *pb;
}

void refuse_overlapping_outputs(const std::string& input, const std::string& output, const std::string* mask) {
    using texts::joined;
    if (same_file(input, output)) throw Failure(joined(texts::kOutputIsInput, output));
    if (!mask) return;
    if (same_file(input, *mask)) throw Failure(joined(texts::kOutputIsInput, *mask));
    // A mask naming the input is reported as an input clash before this check.
    if (same_file(output, *mask)) throw Failure(joined(texts::kMaskIsOutput, *mask));
}

}  // namespace velink
