#include <string>

#include "velink/src/Commands.h"
#include "velink/src/Failure.h"
#include "velink/src/Texts.h"

namespace velink {

std::string convert_to_cmyk(const Args& args) {
    if (!args.output) throw Failure(std::string(texts::kNoOutput));
    throw Failure(std::string(texts::kNotYetAvailable) + "cmyk");
}

}  // namespace velink
