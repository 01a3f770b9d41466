#include "tracer/src/ShapeTracer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <potracelib.h>

#include "tracer/src/CurveFitting.h"

namespace vtracer {
namespace {

constexpr int kWordBits = int(sizeof(potrace_word) * CHAR_BIT);

// Each pixel becomes kScale x kScale cells, so that the tracer's polygon can
// sit within a quarter pixel of a one-pixel line's edges.
constexpr int kScale = 2;

// Traced with every vertex a corner, the polygon's vertices are c[i][1].
// potrace may place a vertex up to half a cell inside the bitmap's edge; those
// go back onto the edge and stay corners, so a shape that reaches the edge of
// the picture covers it to the last pixel.
std::vector<Vertex> polygonOf(const potrace_curve_t& curve, double frameWidth, double frameHeight) {
    std::vector<Vertex> polygon(size_t(std::max(curve.n, 0)));
    auto snap = [](double v, double high, bool& pinned) {
        if (v <= 0.5) {
            pinned = true;
            return 0.0;
        }
        if (v >= high - 0.5) {
            pinned = true;
            return high;
        }
        return v;
    };
    for (int i = 0; i < curve.n; ++i) {
        Vertex& v = polygon[size_t(i)];
        v.p = {snap(curve.c[i][1].x, frameWidth, v.pinned), snap(curve.c[i][1].y, frameHeight, v.pinned)};
    }
    return polygon;
}

// potrace puts scanline 0 at y = 0 and we hand it the top row first, so its
// coordinates are already the picture's, y pointing down.
struct OutlineWriter {
    CurveMode mode;
    int dx, dy;
    double frameWidth, frameHeight;  // in cells
    void append(std::string& d, const potrace_curve_t& curve) const {
        appendOutline(d, polygonOf(curve, frameWidth, frameHeight), mode, kScale, dx, dy);
    }
};

// An outline with its direct holes forms one shape; islands inside the holes
// are shapes of their own.
void collectShapes(const potrace_path_t* outline, const OutlineWriter& writer, std::vector<std::string>& shapes) {
    for (; outline; outline = outline->sibling) {
        std::string d;
        writer.append(d, outline->curve);
        for (const potrace_path_t* hole = outline->childlist; hole; hole = hole->sibling) writer.append(d, hole->curve);
        if (!d.empty()) shapes.push_back(std::move(d));
        for (const potrace_path_t* hole = outline->childlist; hole; hole = hole->sibling)
            collectShapes(hole->childlist, writer, shapes);
    }
}

// The mask at kScale cells per pixel. On the doubled grid a staircase edge
// has steps of two cells, more than the tracer straightens, so the corner
// cell of each step is given to the other side: a digitised curve becomes a
// smooth one again. A corner whose two sides run on straight (a bar's square
// end) is kept. Pixels that touch only at a corner are joined by a bridge of
// two cells, so that a one-pixel diagonal line stays one stroke.
class CellBitmap {
public:
    explicit CellBitmap(const BitMask& mask)
        : width_(mask.width * kScale), height_(mask.height * kScale),
          wordsPerLine_((width_ + kWordBits - 1) / kWordBits), words_(size_t(wordsPerLine_) * size_t(height_), 0) {
        // Along the bitmap's edge, the edge of the picture, nothing is cut.
        // A border of empty pixels around a copy spares every look its bounds check.
        const int pw = mask.width + 2;
        std::vector<unsigned char> padded(size_t(pw) * size_t(mask.height + 2), 0);
        for (int y = 0; y < mask.height; ++y)
            std::copy_n(&mask.filled[size_t(y) * mask.width], mask.width, &padded[size_t(y + 1) * pw + 1]);
        auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < mask.width && y < mask.height; };
        auto filled = [&](int x, int y) { return padded[size_t(y + 1) * pw + size_t(x + 1)] != 0; };
        for (int y = 0; y < mask.height; ++y) {
            const unsigned char* row = &padded[size_t(y + 1) * pw + 1];
            for (int x = 0; x < mask.width; ++x) {
                // Eight pixels with the same sides at once, empty or filled: most of a layer's box.
                for (; x + 8 <= mask.width; x += 8) {
                    const uint64_t left = eight(row + x - 1), right = eight(row + x + 1), up = eight(row + x - pw),
                                   down = eight(row + x + pw);
                    if (!(left | right | up | down)) continue;
                    constexpr uint64_t kFilled = 0x0101010101010101;
                    if (left != kFilled || right != kFilled || up != kFilled || down != kFilled) break;
                    for (int k = 0; k < 8; ++k) setBlock(x + k, y);
                }
                if (x >= mask.width) break;
                const bool v = row[x] != 0;
                const bool plain = (row[x - 1] != 0) == v && (row[x + 1] != 0) == v && (row[x - pw] != 0) == v &&
                                   (row[x + pw] != 0) == v;
                if (plain) {  // no side differs: no corner to cut or bridge, the common case
                    if (v) setBlock(x, y);
                    continue;
                }
                for (int cy = 0; cy < kScale; ++cy) {
                    for (int cx = 0; cx < kScale; ++cx) {
                        // The corner's two side neighbours and its diagonal one are
                        // the other side's; beyond a side a solid staircase goes on
                        // (a one-pixel diagonal line is no staircase).
                        const int sx = cx ? 1 : -1, sy = cy ? 1 : -1;
                        const bool step = inside(x + sx, y + sy) && filled(x + sx, y) != v && filled(x, y + sy) != v &&
                                          filled(x + sx, y + sy) != v &&
                                          ((filled(x + sx, y - sy) == v && filled(x, y - sy) == v) ||
                                           (filled(x - sx, y + sy) == v && filled(x - sx, y) == v));
                        if (v != step) set(x * kScale + cx, y * kScale + cy);
                    }
                }
                // The 2 x 2 block below right of this pixel, touching only at a corner.
                const bool a = v, b = filled(x + 1, y), c = filled(x, y + 1), d = filled(x + 1, y + 1);
                const int mx = (x + 1) * kScale, my = (y + 1) * kScale;  // the shared corner
                if (x + 1 < mask.width && y + 1 < mask.height) {
                    if (a && d && !b && !c) {
                        set(mx, my - 1);
                        set(mx - 1, my);
                    }
                    if (b && c && !a && !d) {
                        set(mx - 1, my - 1);
                        set(mx, my);
                    }
                }
            }
        }
    }
    potrace_bitmap_t view() { return {width_, height_, wordsPerLine_, words_.data()}; }

private:
    static uint64_t eight(const unsigned char* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    // The pixel's whole kScale x kScale block; its cells share a word in each line.
    void setBlock(int x, int y) {
        const int cx = x * kScale;
        const potrace_word bits = ((potrace_word(1) << kScale) - 1) << (kWordBits - kScale - cx % kWordBits);
        for (int cy = y * kScale; cy < (y + 1) * kScale; ++cy)
            words_[size_t(cy) * wordsPerLine_ + size_t(cx / kWordBits)] |= bits;
    }
    void set(int x, int y) {
        words_[size_t(y) * wordsPerLine_ + size_t(x / kWordBits)] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
    }
    int width_, height_, wordsPerLine_;
    std::vector<potrace_word> words_;
};

}  // namespace

bool traceShapes(const BitMask& mask, const CurveSettings& settings, int offsetX, int offsetY,
                 std::vector<std::string>& shapes) {
    if (mask.width <= 0 || mask.height <= 0) return true;
    // A full mask, such as the bottom layer of a picture without transparency,
    // is its frame: neither the doubled grid nor the tracer is needed.
    if (std::find(mask.filled.begin(), mask.filled.end(), 0) == mask.filled.end()) {
        const double w = mask.width * kScale, h = mask.height * kScale;
        std::string d;
        appendOutline(d, {{{0, h}, true}, {{0, 0}, true}, {{w, 0}, true}, {{w, h}, true}}, settings.mode, kScale,
                      offsetX, offsetY);
        shapes.push_back(std::move(d));
        return true;
    }
    CellBitmap cells(mask);
    potrace_bitmap_t bitmap = cells.view();
    std::unique_ptr<potrace_param_t, decltype(&potrace_param_free)> params(potrace_param_default(),
                                                                           &potrace_param_free);
    if (!params) return false;
    params->turdsize = 0;  // specks are judged before tracing, by their size on both sides
    params->turnpolicy = POTRACE_TURNPOLICY_MINORITY;
    // Only the polygon is taken from potrace: corners and curves are ours.
    params->alphamax = 0.0;
    params->opticurve = 0;
    std::unique_ptr<potrace_state_t, decltype(&potrace_state_free)> state(potrace_trace(params.get(), &bitmap),
                                                                          &potrace_state_free);
    if (!state || state->status != POTRACE_STATUS_OK) return false;
    const OutlineWriter writer{settings.mode, offsetX, offsetY, double(bitmap.w), double(bitmap.h)};
    collectShapes(state->plist, writer, shapes);
    return true;
}

}  // namespace vtracer
