#pragma once
// The text half of an ncnn model (".param"): the layer list with each layer's
// input and output blob names and its numbered parameters.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "upscaler/src/Result.h"

namespace velmora::upscale {

// One parameter: a single number ("4=1") or an array ("-23310=1,2.0e-01",
// stored under its plain key 10).
struct NcnnValue {
    std::vector<double> numbers;
    bool array = false;
};

struct NcnnLayer {
    std::string type;
    std::string name;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::map<int, NcnnValue> params;

    // The single number under `key`, or `fallback` when the key is absent.
    double number(int key, double fallback) const;
    bool has(int key) const { return params.count(key) != 0; }
};

struct NcnnGraph {
    std::vector<NcnnLayer> layers;
};

Result<NcnnGraph> parse_ncnn_param(std::string_view text);

}  // namespace velmora::upscale
