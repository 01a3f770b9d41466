#include "tracer/src/Tracer.h"

#include <algorithm>
#include <deque>
#include <numeric>

#include "tracer/src/ColorRegions.h"
#include "tracer/src/ShapeTracer.h"
#include "tracer/src/SvgDocument.h"

namespace vtracer {
namespace {

int speckleArea(int speckle) { return speckle > 1 ? speckle * speckle - 1 : 0; }

TraceResult traceBlackAndWhite(const RgbaImage& image, const TraceOptions& options) {
    BitMask mask{image.width, image.height, std::vector<unsigned char>(size_t(image.width) * image.height)};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            // Dark on white: the colour is judged as it shows over a white page.
            const int a = p[3];
            auto over = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
            const int luma = (over(p[0]) * 299 + over(p[1]) * 587 + over(p[2]) * 114) / 1000;
            mask.filled[size_t(y) * image.width + x] = a >= kOpaqueAlpha && luma < 128;
        }
    }
    std::vector<std::string> shapes;
    if (!traceShapes(mask, {options.mode, speckleArea(options.filterSpeckle)}, 0, 0, shapes))
        return {false, {}, "out of memory while tracing", 0};
    SvgDocument svg(image.width, image.height);
    for (const auto& d : shapes) svg.addPath(0, 0, 0, d);
    return {true, svg.finish(), {}, svg.pathCount()};
}

// The region's pixels plus every opaque pixel it encloses: layers drawn above
// it cover those holes, and no seam of background shows between neighbours.
BitMask stackedLayerMask(const RegionMap& map, const RgbaImage& image, int32_t index) {
    const Region& r = map.regions[size_t(index)];
    const int w = r.maxX - r.minX + 1, h = r.maxY - r.minY + 1;
    BitMask mask{w, h, std::vector<unsigned char>(size_t(w) * h, 0)};
    // 0 = unknown, 1 = region, 2 = reachable from outside the region
    std::vector<unsigned char> state(size_t(w) * h, 0);
    std::deque<std::pair<int, int>> queue;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (map.labels[size_t(y + r.minY) * map.width + (x + r.minX)] == index) state[size_t(y) * w + x] = 1;
    auto seed = [&](int x, int y) {
        unsigned char& s = state[size_t(y) * w + x];
        if (s == 0) { s = 2; queue.emplace_back(x, y); }
    };
    for (int x = 0; x < w; ++x) { seed(x, 0); seed(x, h - 1); }
    for (int y = 0; y < h; ++y) { seed(0, y); seed(w - 1, y); }
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        if (x > 0) seed(x - 1, y);
        if (x + 1 < w) seed(x + 1, y);
        if (y > 0) seed(x, y - 1);
        if (y + 1 < h) seed(x, y + 1);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char s = state[size_t(y) * w + x];
            const bool enclosedOpaque = s == 0 && image.at(x + r.minX, y + r.minY)[3] >= kOpaqueAlpha;
            mask.filled[size_t(y) * w + x] = s == 1 || enclosedOpaque;
        }
    }
    return mask;
}

TraceResult traceColor(const RgbaImage& image, const TraceOptions& options) {
    const RegionMap map = clusterColors(image, {options.colorPrecision, options.gradientStep, options.filterSpeckle});
    // Background first: a region that encloses another has the larger box.
    std::vector<int32_t> order(map.regions.size());
    std::iota(order.begin(), order.end(), 0);
    auto boxArea = [&](int32_t i) {
        const Region& r = map.regions[size_t(i)];
        return (long long)(r.maxX - r.minX + 1) * (r.maxY - r.minY + 1);
    };
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const long long aa = boxArea(a), bb = boxArea(b);
        if (aa != bb) return aa > bb;
        return map.regions[size_t(a)].pixelCount > map.regions[size_t(b)].pixelCount;
    });
    SvgDocument svg(image.width, image.height);
    std::vector<std::string> shapes;
    for (int32_t index : order) {
        const Region& r = map.regions[size_t(index)];
        shapes.clear();
        if (!traceShapes(stackedLayerMask(map, image, index), {options.mode, 0}, r.minX, r.minY, shapes))
            return {false, {}, "out of memory while tracing", 0};
        for (const auto& d : shapes) svg.addPath(r.r, r.g, r.b, d);
    }
    return {true, svg.finish(), {}, svg.pathCount()};
}

} // namespace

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

} // namespace vtracer
