/*
 * Builds the bench's input pictures and the measurable test card. Each SVG source is wrapped in an
 * svg element, written to the work directory and rendered to PNG by rsvg-convert. Two renderings
 * are then snapped to flat palettes and one is round-tripped through JPEG, and a plasma photo
 * comes from the convert command. The test card is drawn in memory, and its bars and lines are
 * recorded so the bench can later measure how a tracer kept them. Pictures are RGBA rows of four
 * bytes per pixel, read and written through stb_image.
 */
#include "bench_pictures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include <stb_image.h>
#include <stb_image_write.h>

namespace tracerbench {
namespace {

// Opaque white and black: the test card's background and ink.
constexpr Rgba kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// Writes name.svg, renders it to name-src.png and loads that. Returns false when the renderer
// exits non-zero or the PNG cannot be read. Paths are single-quoted for the shell.
bool render(const std::string& dir, const std::string& name, const std::string& svg, Picture& out) {
    const std::string svgPath = dir + "/" + name + ".svg", pngPath = dir + "/" + name + "-src.png";
    std::ofstream(svgPath) << svg;
    if (std::system(("rsvg-convert '" + svgPath + "' -o '" + pngPath + "'").c_str()) != 0) return false;
    return loadPng(pngPath, out);
}

// Every pixel snapped to the nearest palette colour: a clean flat logo.
Picture flatten(Picture p, const std::vector<Rgba>& palette) {
    // Squared RGB distance with alpha ignored; the strict < keeps the earlier entry on a tie. For
    // example, (250, 20, 40) is 101475 from white but 2552 from (200, 16, 46), so it becomes that
    // red.
    for (Rgba& c : p.px) {
        const Rgba* best = &palette[0];
        // Larger than any possible distance, which peaks at 3 × 255² = 195075, so the first
        // palette entry always wins the first comparison.
        int bestD = 1 << 30;
        for (const Rgba& q : palette) {
            const int d = (c.r - q.r) * (c.r - q.r) + (c.g - q.g) * (c.g - q.g) + (c.b - q.b) * (c.b - q.b);
            if (d < bestD) {
                bestD = d;
                best = &q;
            }
        }
        // The whole palette entry is copied, so alpha becomes the palette's alpha as well.
        c = *best;
    }
    return p;
}

// Writes the picture as JPEG at `quality` and decodes it again with stbi_load, which reads JPEG
// too. Because four channels are requested and JPEG carries no alpha, the result is fully opaque.
// If the read fails, the empty default Picture is returned.
Picture jpegRoundTrip(const std::string& dir, const Picture& p, int quality) {
    const std::string path = dir + "/jpeg-logo.jpg";
    stbi_write_jpg(path.c_str(), p.w, p.h, 4, p.px.data(), quality);
    Picture back;
    loadPng(path, back);
    return back;
}

// The drawn pictures: name, size and SVG body, rendered with rsvg-convert.
struct SvgSource {
    const char* name;
    int width, height;
    const char* body;
};

// "logo-alpha" has no background rectangle, so its corners stay transparent. "icons" uses
// crispEdges, so its strokes are drawn without anti-aliasing.
const SvgSource kSources[] = {
    {"logo-ko", 360, 200,
     "<rect width='360' height='200' fill='#ffffff'/>"
     "<rect x='16' y='16' width='328' height='168' rx='18' fill='#c8102e'/>"
     "<circle cx='70' cy='100' r='36' fill='#ffd23f'/>"
     "<path d='M52 112 L70 76 L88 112 Z' fill='#14213d'/>"
     "<text x='120' y='96' font-family='NanumGothic' font-weight='800' font-size='34' fill='#ffffff'>벨모라 커피</text>"
     "<text x='122' y='140' font-family='DejaVu Sans' font-weight='bold' font-size='22' fill='#ffd23f'>VELMORA</text>"},
    {"logo-latin", 300, 300,
     "<rect width='300' height='300' fill='#fdf6e3'/>"
     "<circle cx='150' cy='150' r='120' fill='#1d3557'/>"
     "<circle cx='150' cy='150' r='104' fill='#fdf6e3'/>"
     "<circle cx='150' cy='150' r='96' fill='#e63946'/>"
     "<path d='M150 62 L172 120 L234 122 L186 160 L204 220 L150 184 L96 220 L114 160 L66 122 L128 120 Z' "
     "fill='#fdf6e3'/>"
     "<text x='150' y='284' text-anchor='middle' font-family='DejaVu Sans' font-weight='bold' font-size='24' "
     "fill='#1d3557'>BAKERY 빵집</text>"},
    {"icons", 256, 128,
     "<g shape-rendering='crispEdges'><rect width='256' height='128' fill='#ffffff'/>"
     "<path d='M20 70 L60 30 L100 70 M30 60 L30 110 L90 110 L90 60' fill='none' stroke='#222222' stroke-width='3'/>"
     "<path d='M120 80 L140 100 L180 40' fill='none' stroke='#2a9d8f' stroke-width='4'/>"
     "<path d='M200 30 L240 100 L160 100 Z' fill='none' stroke='#e76f51' stroke-width='2'/>"
     "<rect x='196' y='60' width='8' height='24' fill='#e76f51'/>"
     "<path d='M10 10 L246 10 M10 118 L246 118' stroke='#264653' stroke-width='1'/></g>"},
    {"aa-art", 300, 200,
     "<rect width='300' height='200' fill='#f1faee'/>"
     "<circle cx='90' cy='100' r='60' fill='#457b9d'/><circle cx='150' cy='90' r='50' fill='#e63946'/>"
     "<ellipse cx='220' cy='120' rx='60' ry='35' fill='#a8dadc'/>"
     "<path d='M10 170 C 80 130, 160 210, 290 160' fill='none' stroke='#1d3557' stroke-width='6'/>"
     "<text x='40' y='40' font-family='Jua' font-size='28' fill='#1d3557'>동네 꽃집 Flowers</text>"},
    {"logo-alpha", 240, 240,
     "<circle cx='120' cy='120' r='100' fill='#2a9d8f'/><circle cx='120' cy='120' r='70' fill='#e9c46a'/>"
     "<path d='M120 70 L150 160 L90 160 Z' fill='#264653'/>"
     "<text x='120' y='200' text-anchor='middle' font-family='Black Han Sans' font-size='26' "
     "fill='#ffffff'>카페</text>"},
    {"gradient-badge", 300, 300,
     "<defs><radialGradient id='g' cx='0.4' cy='0.35' r='0.7'><stop offset='0' stop-color='#ffe066'/>"
     "<stop offset='1' stop-color='#f3722c'/></radialGradient><linearGradient id='b' x1='0' x2='1'>"
     "<stop offset='0' stop-color='#277da1'/><stop offset='1' stop-color='#90be6d'/></linearGradient></defs>"
     "<rect width='300' height='300' fill='#ffffff'/><circle cx='150' cy='150' r='130' fill='url(#g)'/>"
     "<rect x='20' y='126' width='260' height='52' fill='url(#b)'/><text x='150' y='162' text-anchor='middle' "
     "font-family='DejaVu Sans' font-weight='bold' font-size='28' fill='#ffffff'>BEST 최고</text>"},
    {"small-text", 320, 120,
     "<rect width='320' height='120' fill='#ffffff'/>"
     "<text x='8' y='22' font-family='DejaVu Sans' font-size='10' fill='#111111'>Opening hours 9:00-18:00 daily</text>"
     "<text x='8' y='46' font-family='NanumGothic' font-size='12' fill='#111111'>아메리카노 4,500원 라떼 5,000원</text>"
     "<text x='8' y='76' font-family='DejaVu Sans' font-size='13' fill='#b00020'>Tel 02-123-4567 velmora.kr</text>"
     "<text x='8' y='104' font-family='NanumGothic' font-weight='bold' font-size='14' fill='#0b3d91'>"
     "주문은 카운터에서 해 주세요</text>"},
};

}  // namespace

// Asking stbi_load for four channels gives RGBA whatever the file holds, so `c` is not needed
// afterwards. The memcpy relies on Rgba being four bytes in r, g, b, a order, matching stb's
// layout.
bool loadPng(const std::string& path, Picture& out) {
    int w = 0, h = 0, c = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &c, 4);
    if (!data) return false;
    out = Picture{w, h, std::vector<Rgba>(size_t(w) * h)};
    std::memcpy(out.px.data(), data, size_t(w) * h * 4);
    stbi_image_free(data);
    return true;
}

// The row stride is width × 4 bytes. stb reports success as non-zero.
bool savePng(const std::string& path, const Picture& p) {
    return stbi_write_png(path.c_str(), p.w, p.h, 4, p.px.data(), p.w * 4) != 0;
}

// A 240 × 160 white card with black features. Each box is inclusive on both ends.
TestCard makeTestCard() {
    TestCard card;
    Picture& p = card.picture;
    p = Picture{240, 160, std::vector<Rgba>(240 * 160, kWhite)};
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) p.at(x, y) = kBlack;
    };
    // Bars 2, 3, 4 and 6 px wide with square ends.
    int x = 12;
    // With a gap of 14 px, the bars cover x 12–13, 28–30, 45–48 and 63–68, each from y 12 to 70.
    for (int width : {2, 3, 4, 6}) {
        card.verticalBars.push_back({x, 12, x + width - 1, 70});
        fill(x, 12, x + width - 1, 70);
        x += width + 14;
    }
    // This bar is not recorded in verticalBars, so the bar-end measure never checks it.
    fill(100, 20, 180, 21);  // a horizontal 2-px bar
    Line horizontal{{}, "1px horizontal"}, vertical{{}, "1px vertical"}, diagonal{{}, "1px diagonal"};
    // Horizontal: 220 pixels at y 90. Vertical: 60 pixels at x 200. Diagonal: 50 pixels from (20,
    // 100) to (69, 149).
    for (int i = 10; i < 230; ++i) horizontal.pixels.push_back({i, 90});
    for (int i = 20; i < 80; ++i) vertical.pixels.push_back({200, i});
    for (int i = 0; i < 50; ++i) diagonal.pixels.push_back({20 + i, 100 + i});
    for (const Line* l : {&horizontal, &vertical, &diagonal})
        for (auto [lx, ly] : l->pixels) p.at(lx, ly) = kBlack;
    card.lines = {horizontal, vertical, diagonal};
    // A sharp-cornered frame and an L to see corners.
    fill(120, 110, 200, 112);
    fill(120, 110, 122, 150);
    fill(198, 110, 200, 150);
    fill(120, 148, 200, 150);
    fill(140, 124, 145, 140);
    fill(140, 135, 170, 140);
    return card;
}

// Runs in order: every SVG source, then the photo, then the list; the first failure stops it with
// "cannot make <name>". The result holds nine pictures plus the test card, which comes last.
bool makePictures(const std::string& dir, std::vector<BenchPicture>& out, TestCard& card, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = "cannot make " + what;
        return false;
    };
    // drawn[source.name] creates the entry before render fills it, so the later lookups by name
    // find the renderings.
    std::map<std::string, Picture> drawn;
    for (const SvgSource& source : kSources) {
        const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(source.width) +
                                "' height='" + std::to_string(source.height) + "'>" + source.body + "</svg>";
        if (!render(dir, source.name, svg, drawn[source.name])) return fail(source.name);
    }
    Picture photo;
    const std::string photoPath = dir + "/photo-src.png";
    // The fixed seed gives the same plasma on every run. Alpha is dropped and the output is forced
    // to 8-bit truecolour PNG at 320 × 240.
    if (std::system(("/usr/bin/convert -seed 5 -size 320x240 plasma:fractal -blur 0x1.2 -alpha off -depth 8 "
                     "-type TrueColor 'PNG24:" +
                     photoPath + "'")
                        .c_str()) != 0 ||
        !loadPng(photoPath, photo))
        return fail("photo");
    // The two flat logos are the anti-aliased drawings snapped to their palettes.
    out = {
        {"logo-ko",
         flatten(drawn["logo-ko"], {{255, 255, 255, 255}, {200, 16, 46, 255}, {255, 210, 63, 255}, {20, 33, 61, 255}})},
        {"logo-latin", flatten(drawn["logo-latin"], {{253, 246, 227, 255}, {29, 53, 87, 255}, {230, 57, 70, 255}})},
        {"icons", drawn["icons"]},
        {"aa-art", drawn["aa-art"]},
        {"logo-alpha", drawn["logo-alpha"]},
        {"jpeg-logo", jpegRoundTrip(dir, drawn["logo-ko"], 60)},
        {"gradient-badge", drawn["gradient-badge"]},
        {"small-text", drawn["small-text"]},
        {"photo", photo},
    };
    // Fills the caller's card, whose bars and lines the bench measures, and adds the same picture
    // to the list.
    card = makeTestCard();
    out.push_back({"test-card", card.picture});
    return true;
}

}  // namespace tracerbench
