/*
 * Supplies the printer profile. A given path is read under a size cap and parsed, while no path
 * gives the built-in coated CMYK profile. Either way, the result must be a four-channel CMYK
 * profile or the run fails.
 */
#include "velink/src/PrinterProfile.h"

#include <span>

#include "cms/builtin.h"
#include "codecs/file/read_file.h"
#include "velink/src/ErrorLines.h"
#include "velink/src/Texts.h"

namespace velink {
namespace {

// Far beyond any real printer profile; stops an endless device being read.
constexpr std::uint64_t kMaxProfileBytes = 1u << 30;

bool is_cmyk(cms::ColorSpace space) {
    // A generic colour space also passes when it has four channels.
    return space.kind == cms::ColorSpaceKind::Cmyk ||
           (space.kind == cms::ColorSpaceKind::Color && cms::channel_count(space) == 4);
}

std::shared_ptr<const cms::Profile> read_profile_file(const std::string& path) {
    // Read errors are worded as profile-file errors; parse errors get the engine wording after the
    // not-ICC text.
    const std::vector<std::uint8_t> bytes = value_or_fail(codecs::read_file(path, kMaxProfileBytes), profile_file_line);
    return std::make_shared<const cms::Profile>(
        value_or_fail(cms::parse_profile(std::span<const std::uint8_t>(bytes)),
                      [](const cms::CmsError& error) { return engine_line(texts::kNotIcc, error); }));
}

}  // namespace

std::shared_ptr<const cms::Profile> load_printer_profile(const std::optional<std::string>& path) {
    std::shared_ptr<const cms::Profile> profile;
    if (path) {
        profile = read_profile_file(*path);
    } else {
        // Built once per process and never freed: share it without ownership.
        profile = std::shared_ptr<const cms::Profile>(&cms::builtin_profile(cms::BuiltinProfile::CoatedCmyk),
                                                      [](const cms::Profile*) {});
    }
    // Both sources are checked here, so a parsed file with the wrong colour space fails with the
    // not-CMYK message.
    if (!is_cmyk(profile->color_space)) throw Failure(std::string(texts::kNotCmyk));
    return profile;
}

}  // namespace velink
