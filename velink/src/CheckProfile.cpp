#include <string>

#include "velink/src/Commands.h"
#include "velink/src/PrinterProfile.h"

namespace velink {

std::string check_profile(const Args& args) {
    // The profile to check is the input; --profile plays no part here.
    const auto profile = load_printer_profile(args.input);
    return "ok channels=" + std::to_string(cms::channel_count(profile->color_space));
}

}  // namespace velink
