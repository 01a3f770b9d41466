#include "tracer/src/CurveFitting.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vtracer {
namespace {

// A turn at least this sharp is a corner however short its sides: the square
// end of a two-pixel bar turns twice by 90 degrees.
const double kCornerTurnCos = std::cos(60.0 * M_PI / 180.0);
// How far, in pixels, a corner must stand out of its neighbours' chord.
constexpr double kCornerDepth = 0.75;
// How far, in pixels, a straight side may pass from the vertices it replaces.
constexpr double kStraightTolerance = 0.2;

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
        // Written from whole hundredths: printf's float formatting was a fifth
        // of a small picture's time.
        long long hundredths = std::llround(v * 100.0);
        if (hundredths < 0) {
            d_ += '-';
            hundredths = -hundredths;
        }
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, hundredths / 100).ptr;
        d_.append(buf, end);
        const int fraction = int(hundredths % 100);
        if (fraction == 0) return;
        d_ += '.';
        d_ += char('0' + fraction / 10);
        if (fraction % 10) d_ += char('0' + fraction % 10);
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

double distanceToLine(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    if (length == 0) return std::hypot(p.x - a.x, p.y - a.y);
    return std::abs(dx * (p.y - a.y) - dy * (p.x - a.x)) / length;
}

// A sharp turn that stands out of its neighbours' chord by `minDepth` or
// more; a jog of one cell in a digitised edge is not a corner.
bool sharpTurn(Point prev, Point v, Point next, double minDepth) {
    const double ax = v.x - prev.x, ay = v.y - prev.y, bx = next.x - v.x, by = next.y - v.y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    return la > 0 && lb > 0 && (ax * bx + ay * by) / (la * lb) <= kCornerTurnCos &&
           distanceToLine(v, prev, next) >= minDepth;
}

// The polygon without the vertices that straight sides do not need: every
// dropped vertex lies within `tolerance` of the side that replaces it. Corners
// stay where they are. The tracer's polygon keeps a vertex every few pixels
// even along a straight edge; each one would cost a curve.
void dropNeedlessVertices(std::vector<Point>& polygon, std::vector<char>& corner, double tolerance) {
    const size_t n = polygon.size();
    size_t start = 0;
    while (start < n && !corner[start]) ++start;
    if (start == n) start = 0;  // no corner: begin anywhere
    std::vector<Point> keptPoints{polygon[start]};
    std::vector<char> keptCorners{corner[start]};
    size_t anchor = start;
    for (size_t step = 1; step < n; ++step) {
        const size_t j = (start + step) % n, next = (j + 1) % n;
        bool needed = corner[j];
        for (size_t k = (anchor + 1) % n; !needed; k = (k + 1) % n) {
            needed = distanceToLine(polygon[k], polygon[anchor], polygon[next]) > tolerance;
            if (k == j) break;
        }
        if (!needed) continue;
        keptPoints.push_back(polygon[j]);
        keptCorners.push_back(corner[j]);
        anchor = j;
    }
    if (keptPoints.size() < 3) return;
    polygon = std::move(keptPoints);
    corner = std::move(keptCorners);
}

}  // namespace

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
    std::vector<char> corner(n);
    for (size_t j = 0; j < n; ++j) {
        const Point prev = polygon[(j + n - 1) % n], v = polygon[j], next = polygon[(j + 1) % n];
        corner[j] =
            vertices[j].pinned || smoothness(prev, v, next) >= 1 || sharpTurn(prev, v, next, kCornerDepth * scale);
    }
    dropNeedlessVertices(polygon, corner, kStraightTolerance * scale);
    const size_t m = polygon.size();
    std::vector<double> alpha(m);
    for (size_t j = 0; j < m; ++j) {
        alpha[j] = smoothness(polygon[(j + m - 1) % m], polygon[j], polygon[(j + 1) % m]);
        corner[j] = corner[j] || alpha[j] >= 1;
    }
    // Each piece runs from the middle of the side before a vertex to the
    // middle of the side after it.
    auto middle = [&](size_t j) { return lerp(polygon[j], polygon[(j + 1) % m], 0.5); };
    out.command('M', {middle(m - 1)});
    for (size_t j = 0; j < m; ++j) {
        const Point prev = polygon[(j + m - 1) % m], v = polygon[j], next = polygon[(j + 1) % m];
        if (corner[j]) {
            out.command('L', {v});
            // Between two corners the side is one straight line.
            if (!corner[(j + 1) % m]) out.command('L', {middle(j)});
        } else {
            const double a = std::clamp(alpha[j], 0.55, 1.0);
            out.command('C', {lerp(prev, v, 0.5 + 0.5 * a), lerp(next, v, 0.5 + 0.5 * a), middle(j)});
        }
    }
    out.close();
}

}  // namespace vtracer
