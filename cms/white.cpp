/*
 * device_white gives the device value of white for a colour space. preserve_white finds the
 * lattice node hit by the source white and overwrites that node's outputs with the destination
 * white, so white converts exactly. The Clut is then rebuilt from a copy of its samples.
 */
#include <cmath>

#include "cms/transform.h"

namespace cms {

std::optional<std::vector<float>> device_white(ColorSpace space) {
    switch (space.kind) {
        case ColorSpaceKind::Lab: return std::vector<float>{1.0f, 0.5f, 0.5f};
        case ColorSpaceKind::Rgb: return std::vector<float>{1.0f, 1.0f, 1.0f};
        case ColorSpaceKind::Gray: return std::vector<float>{1.0f};
        case ColorSpaceKind::Cmyk: return std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f};
        case ColorSpaceKind::Cmy: return std::vector<float>{0.0f, 0.0f, 0.0f};
        default: return std::nullopt;
    }
}

void preserve_white(Transform& t, ColorSpace source, ColorSpace destination) {
    const auto ws = device_white(source);
    auto wd = device_white(destination);
    if (!ws || !wd) return;
    if (t.has_output_tables()) {
        // The lattice holds values before the output curves; white there is 1.
        if (destination.kind != ColorSpaceKind::Rgb && destination.kind != ColorSpaceKind::Gray) return;
        std::fill(wd->begin(), wd->end(), 1.0f);
    }
    auto* lattice = std::get_if<LatticeCore>(&t.core);
    if (!lattice) return;
    const Clut& clut = lattice->clut;
    if (clut.input_channels() != ws->size() || clut.output_channels() != wd->size()) return;

    std::size_t node = 0;
    for (std::size_t j = 0; j < ws->size(); ++j) {
        const uint32_t g = clut.grid()[j];
        // White must fall on a node. For example, 1 on a 33-node axis gives p = 32, a node, but
        // 0.5 on a 4096-node axis gives 2047.5, so the transform is left alone.
        const double p = double((*ws)[j]) * double(g < 2 ? 0 : g - 1);
        const double r = std::round(p);
        if (std::fabs(p - r) > 1e-6) return;  // white is not a lattice node
        // Adding node times stride per axis gives the offset of the node's first output sample.
        node += std::size_t(r) * clut.strides()[j];
    }
    std::vector<float> samples = clut.samples();
    std::copy(wd->begin(), wd->end(), samples.begin() + std::ptrdiff_t(node));
    lattice->clut = Clut(clut.grid(), clut.output_channels(), std::move(samples));
}

}  // namespace cms
