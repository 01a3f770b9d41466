#include <string>
#include <vector>

#include "cms/transform.h"
#include "cms/write.h"
#include "velink/src/Commands.h"
#include "velink/src/Conversion.h"
#include "velink/src/Failure.h"
#include "velink/src/OutputKind.h"
#include "velink/src/PrinterProfile.h"
#include "velink/src/Texts.h"

namespace velink {

std::string convert_to_cmyk(const Args& args) {
    if (!args.output) throw Failure(std::string(texts::kNoOutput));
    codecs::PreparedInput input = read_input_image(args.input);
    const auto printer = load_printer_profile(args.profile);

    cms::Transform transform = compile_or_fail(
        cms::build_pipeline(input.profile, *printer, args.intent, true), texts::kConversionSetupFailed);
    // Paper white stays unprinted, except where the user asked for the
    // paper's own tint to be simulated.
    if (args.intent != cms::RenderingIntent::AbsoluteColorimetric)
        cms::preserve_white(transform, input.profile.color_space, printer->color_space);

    PixelBuffer ink(pixel_bytes(input.width, input.height, 4));
    cms::apply_rgb8(transform, input.rgb, ink.bytes(), 4);
    // The source pixels are not needed any more; give the memory to the encoder.
    std::vector<std::uint8_t>().swap(input.rgb);

    std::vector<std::uint8_t> written_profile;
    std::span<const std::uint8_t> icc;
    if (printer->raw_icc) {
        icc = *printer->raw_icc;
    } else {
        written_profile = cms::write_profile(*printer);
        icc = written_profile;
    }

    codecs::OutputImage image;
    image.width = input.width;
    image.height = input.height;
    image.layout = codecs::ChannelLayout::Cmyk;
    image.pixels = ink.bytes();
    image.icc = icc;
    if (args.dpi) image.resolution = codecs::Resolution{*args.dpi, *args.dpi};

    encode_and_write(*args.output, image, cmyk_file_kind(*args.output), codecs::cmyk_encode_options(args.quality));
    return "ok " + std::to_string(input.width) + "x" + std::to_string(input.height) + " cmyk";
}

}  // namespace velink
