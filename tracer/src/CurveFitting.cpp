#include "tracer/src/CurveFitting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vtracer {
namespace {

// A turn at least this sharp is a corner however short its sides: the square
// end of a two-pixel bar turns twice by 90 degrees.
const double kCornerTurnCos = std::cos(60.0 * M_PI / 180.0);

Point lerp(Point a, Point b, double t) { return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; }

class PathWriter {
public:
    PathWriter(std::string& d, double scale, double dx, double dy) : d_(d), scale_(scale), dx_(dx), dy_(dy) {}

    void command(char c, std::initializer_list<Point> points) {
        if (!(d_.empty() && c == 'M')) d_ += ' ';
        d_ += c;
        bool first = true;
        for (Point p : points) {
            if (!first) d_ += ' ';
            first = false;
            number(p.x / scale_ + dx_);
            d_ += ' ';
            number(p.y / scale_ + dy_);
        }
    }
    void close() { d_ += 'Z'; }

private:
    void number(double v) {
        // Two decimals is far below a pixel; trailing zeros only cost bytes.
        char buf[32];
        double rounded = std::round(v * 100.0) / 100.0;
        if (rounded == 0) rounded = 0;  // no "-0"
        int len = std::snprintf(buf, sizeof buf, "%.2f", rounded);
        while (len > 0 && buf[len - 1] == '0') --len;
        if (len > 0 && buf[len - 1] == '.') --len;
        d_.append(buf, size_t(len));
    }

    std::string& d_;
    double scale_, dx_, dy_;
};

// How far toward the vertex the curve's handles reach, from the vertex's
// distance to the chord of its neighbours: a vertex far off the chord is a
// corner (returned as 1 or more).
double smoothness(Point prev, Point v, Point next) {
    const double cx = next.x - prev.x, cy = next.y - prev.y;
    const double chord = std::max(std::abs(cx), std::abs(cy));
    if (chord == 0) return 4.0 / 3.0;
    const double offChord = std::abs(cx * (v.y - prev.y) - cy * (v.x - prev.x)) / chord;
    return offChord > 1 ? (1 - 1 / offChord) / 0.75 : 0;
}

bool sharpTurn(Point prev, Point v, Point next) {
    const double ax = v.x - prev.x, ay = v.y - prev.y, bx = next.x - v.x, by = next.y - v.y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    return la > 0 && lb > 0 && (ax * bx + ay * by) / (la * lb) <= kCornerTurnCos;
}

} // namespace

void appendOutline(std::string& d, const std::vector<Vertex>& vertices, CurveMode mode, double scale, double dx,
                   double dy) {
    const size_t n = vertices.size();
    std::vector<Point> polygon(n);
    for (size_t j = 0; j < n; ++j) polygon[j] = vertices[j].p;
    if (n < 3) return;
    PathWriter out(d, scale, dx, dy);
    if (mode != CurveMode::spline) {
        out.command('M', {polygon[0]});
        for (size_t j = 1; j < n; ++j) out.command('L', {polygon[j]});
        out.close();
        return;
    }
    std::vector<double> alpha(n);
    std::vector<char> corner(n);
    for (size_t j = 0; j < n; ++j) {
        const Point prev = polygon[(j + n - 1) % n], v = polygon[j], next = polygon[(j + 1) % n];
        alpha[j] = smoothness(prev, v, next);
        corner[j] = vertices[j].pinned || alpha[j] >= 1 || sharpTurn(prev, v, next);
    }
    // Each piece runs from the middle of the side before a vertex to the
    // middle of the side after it.
    auto middle = [&](size_t j) { return lerp(polygon[j], polygon[(j + 1) % n], 0.5); };
    out.command('M', {middle(n - 1)});
    for (size_t j = 0; j < n; ++j) {
        const Point prev = polygon[(j + n - 1) % n], v = polygon[j], next = polygon[(j + 1) % n];
        if (corner[j]) {
            out.command('L', {v});
            // Between two corners the side is one straight line.
            if (!corner[(j + 1) % n]) out.command('L', {middle(j)});
        } else {
            const double a = std::clamp(alpha[j], 0.55, 1.0);
            out.command('C', {lerp(prev, v, 0.5 + 0.5 * a), lerp(next, v, 0.5 + 0.5 * a), middle(j)});
        }
    }
    out.close();
}

} // namespace vtracer
