#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tracerbench {

struct Rgba {
    uint8_t r, g, b, a;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<Rgba> px;
    Rgba& at(int x, int y) { return px[size_t(y) * w + x]; }
    const Rgba& at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// A straight run of pixels on the test card: a bar with square ends or a
// one-pixel line, drawn black on white.
struct Bar {
    int x0, y0, x1, y1;
};  // inclusive pixel box
struct Line {
    std::vector<std::pair<int, int>> pixels;
    const char* name;
};

struct TestCard {
    Picture picture;
    std::vector<Bar> verticalBars;
    std::vector<Line> lines;
};

struct BenchPicture {
    std::string name;
    Picture picture;
};

// The ten kinds of picture a shop traces, made in `workDir` (SVG sources are
// rendered with rsvg-convert, the photo with ImageMagick). Returns false with
// a message when a tool fails.
bool makePictures(const std::string& workDir, std::vector<BenchPicture>& out, TestCard& card, std::string& error);

bool loadPng(const std::string& path, Picture& out);
bool savePng(const std::string& path, const Picture& p);

}  // namespace tracerbench
