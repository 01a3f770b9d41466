/*
 * Runs the whole conversion. run loads the picture, trace picks the black-and-white or colour
 * path, and the SVG text is written in one piece; the exit code is 0 only when every step
 * succeeded. The colour path clusters the picture into regions, traces one layer per region in
 * stacking order, and fills each shape with its region's colour.
 */
#include "tracer/src/Tracer.h"

#include <algorithm>

#include "tracer/src/ColorRegions.h"
#include "tracer/src/LayerStack.h"
#include "tracer/src/ShapeTracer.h"
#include "tracer/src/SpeckleFilter.h"
#include "tracer/src/SvgDocument.h"

namespace vtracer {
namespace {

TraceResult traceBlackAndWhite(const RgbaImage& image, const TraceOptions& options) {
    BitMask mask{image.width, image.height, std::vector<unsigned char>(size_t(image.width) * image.height)};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            // Dark on white: the colour is judged as it shows over a white page.
            const int a = p[3];
            // Pixels below kOpaqueAlpha stay unfilled.
            if (a < kOpaqueAlpha) continue;
            // Composites over white in integers: a = 128 and c = 0 give (0 + 255 * 127) / 255 =
            // 127.
            auto over = [a](int c) { return a == 255 ? c : (c * a + 255 * (255 - a)) / 255; };
            // The weights are luma in thousandths, so 128000 means luma below 128: mid grey 128
            // sums to exactly 128000 and counts as light.
            mask.filled[size_t(y) * image.width + x] = over(p[0]) * 299 + over(p[1]) * 587 + over(p[2]) * 114 < 128000;
        }
    }
    removeSpecks(mask, options.filterSpeckle);
    std::vector<std::string> shapes;
    if (!traceShapes(mask, {options.mode}, 0, 0, shapes)) return {false, {}, "out of memory while tracing", 0};
    SvgDocument svg(image.width, image.height);
    for (const auto& d : shapes) svg.addPath(0, 0, 0, d);
    return {true, svg.finish(), {}, svg.pathCount()};
}

TraceResult traceColor(const RgbaImage& image, const TraceOptions& options) {
    const RegionMap map = clusterColors(image, {options.colorPrecision, options.gradientStep, options.filterSpeckle});
    const std::vector<int32_t> order = stackingOrder(map);
    std::vector<int32_t> rank(order.size());
    // rank inverts order, giving each region's position in the stack for stackedLayer.
    for (size_t i = 0; i < order.size(); ++i) rank[size_t(order[i])] = int32_t(i);
    SvgDocument svg(image.width, image.height);
    std::vector<std::string> shapes;
    for (int32_t index : order) {
        const Region& r = map.regions[size_t(index)];
        const Layer layer = stackedLayer(map, image, rank, index);
        shapes.clear();
        // shapes is reused across layers, and a failure drops the partly built document.
        if (!traceShapes(layer.mask, {options.mode}, layer.offsetX, layer.offsetY, shapes))
            return {false, {}, "out of memory while tracing", 0};
        for (const auto& d : shapes) svg.addPath(r.r, r.g, r.b, d);
    }
    return {true, svg.finish(), {}, svg.pathCount()};
}

}  // namespace

TraceResult trace(const RgbaImage& image, const TraceOptions& options) {
    return options.colorMode == ColorMode::bw ? traceBlackAndWhite(image, options) : traceColor(image, options);
}

int run(const TraceOptions& options, std::string& error) {
    RgbaImage image;
    if (!loadImage(options.input, image, error)) return 1;
    const TraceResult result = trace(image, options);
    if (!result.ok) {
        error = result.error;
        return 1;
    }
    return writeFileAtomically(options.output, result.svg, error) ? 0 : 1;
}

}  // namespace vtracer
