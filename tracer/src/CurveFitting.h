#pragma once

#include <string>
#include <vector>

#include "tracer/src/TraceOptions.h"

namespace vtracer {

struct Point {
    double x = 0, y = 0;
};

struct Vertex {
    Point p;
    bool pinned = false;  // always a corner, such as a vertex on the picture's edge
};

// Appends a closed outline given by its polygon to SVG path data. In spline
// mode the polygon is smoothed into Bézier curves except at its corners, which
// are found first and kept sharp, with straight sides into them; the other
// modes keep the polygon. Points are mapped by p / scale + (dx, dy).
void appendOutline(std::string& d, const std::vector<Vertex>& polygon, CurveMode mode, double scale, double dx,
                   double dy);

}  // namespace vtracer
