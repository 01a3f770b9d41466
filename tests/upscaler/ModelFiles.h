#pragma once
// Small RRDBNet models written in the ncnn form of the shipped x4plus files
// (blob fan-out through Split layers, fp16 weights behind their storage tag),
// with random weights, so that tests run the whole network in milliseconds.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::upscale::testing {

struct ModelShape {
    int features = 16;
    int growth = 16;
    int blocks = 1;
    std::uint32_t seed = 1;
};

struct ModelFiles {
    std::string param;              // text of the .param file
    std::vector<std::uint8_t> bin;  // bytes of the .bin file
};

ModelFiles make_model(const ModelShape& shape);

// Writes dir/name.param and dir/name.bin.
void write_model(const ModelFiles& files, const std::filesystem::path& dir, const std::string& name);

}  // namespace velmora::upscale::testing
