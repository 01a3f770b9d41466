#include "tracer/src/ShapeTracer.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include <potracelib.h>

namespace vtracer {
namespace {

constexpr int kWordBits = int(sizeof(potrace_word) * CHAR_BIT);

void appendNumber(std::string& out, double v) {
    // Two decimals is far below a pixel; trailing zeros only cost bytes.
    char buf[32];
    double rounded = std::round(v * 100.0) / 100.0;
    if (rounded == 0) rounded = 0;  // no "-0"
    int len = std::snprintf(buf, sizeof buf, "%.2f", rounded);
    while (len > 0 && buf[len - 1] == '0') --len;
    if (len > 0 && buf[len - 1] == '.') --len;
    out.append(buf, size_t(len));
}

void appendPoint(std::string& out, const potrace_dpoint_t& p, int dx, int dy) {
    appendNumber(out, p.x + dx);
    out += ' ';
    appendNumber(out, p.y + dy);
}

// potrace puts scanline 0 at y = 0 and we hand it the top row first, so its
// coordinates are already the picture's, y pointing down.
void appendCurve(std::string& d, const potrace_curve_t& curve, int dx, int dy) {
    if (curve.n <= 0) return;
    d += d.empty() ? "M" : " M";
    appendPoint(d, curve.c[curve.n - 1][2], dx, dy);
    for (int i = 0; i < curve.n; ++i) {
        if (curve.tag[i] == POTRACE_CORNER) {
            d += " L";
            appendPoint(d, curve.c[i][1], dx, dy);
            d += " L";
            appendPoint(d, curve.c[i][2], dx, dy);
        } else {
            d += " C";
            appendPoint(d, curve.c[i][0], dx, dy);
            d += ' ';
            appendPoint(d, curve.c[i][1], dx, dy);
            d += ' ';
            appendPoint(d, curve.c[i][2], dx, dy);
        }
    }
    d += 'Z';
}

// An outline with its direct holes forms one shape; islands inside the holes
// are shapes of their own.
void collectShapes(const potrace_path_t* outline, int dx, int dy, std::vector<std::string>& shapes) {
    for (; outline; outline = outline->sibling) {
        std::string d;
        appendCurve(d, outline->curve, dx, dy);
        for (const potrace_path_t* hole = outline->childlist; hole; hole = hole->sibling)
            appendCurve(d, hole->curve, dx, dy);
        if (!d.empty()) shapes.push_back(std::move(d));
        for (const potrace_path_t* hole = outline->childlist; hole; hole = hole->sibling)
            collectShapes(hole->childlist, dx, dy, shapes);
    }
}

} // namespace

bool traceShapes(const BitMask& mask, const CurveSettings& settings, int offsetX, int offsetY,
                 std::vector<std::string>& shapes) {
    if (mask.width <= 0 || mask.height <= 0) return true;
    const int wordsPerLine = (mask.width + kWordBits - 1) / kWordBits;
    std::vector<potrace_word> words(size_t(wordsPerLine) * size_t(mask.height), 0);
    for (int y = 0; y < mask.height; ++y) {
        potrace_word* line = &words[size_t(y) * wordsPerLine];
        const unsigned char* row = &mask.filled[size_t(y) * mask.width];
        for (int x = 0; x < mask.width; ++x)
            if (row[x]) line[x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
    }
    potrace_bitmap_t bitmap{mask.width, mask.height, wordsPerLine, words.data()};

    std::unique_ptr<potrace_param_t, decltype(&potrace_param_free)> params(potrace_param_default(),
                                                                          &potrace_param_free);
    if (!params) return false;
    params->turdsize = settings.minArea;
    params->turnpolicy = POTRACE_TURNPOLICY_MINORITY;
    switch (settings.mode) {
    case CurveMode::spline:
        params->alphamax = 1.0;
        params->opticurve = 1;
        params->opttolerance = 0.2;
        break;
    case CurveMode::polygon:
        params->alphamax = 0.0;
        params->opticurve = 0;
        break;
    case CurveMode::none:
        params->alphamax = 0.0;
        params->opticurve = 0;
        params->turnpolicy = POTRACE_TURNPOLICY_BLACK;
        break;
    }
    std::unique_ptr<potrace_state_t, decltype(&potrace_state_free)> state(potrace_trace(params.get(), &bitmap),
                                                                         &potrace_state_free);
    if (!state || state->status != POTRACE_STATUS_OK) return false;
    collectShapes(state->plist, offsetX, offsetY, shapes);
    return true;
}

} // namespace vtracer
