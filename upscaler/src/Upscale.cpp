/*
 * Enlarges a PNG four times by running an RRDBNet over fixed-size windows, one tile at a time, and
 * streaming the result row band by row band. `choose_tile` sizes the tile from a per-pixel memory
 * estimate of the network, so that the windows' total area is smallest within `kMemoryBudget`.
 * `upscale_png` builds the network once for that window size. For each tile row it fills every
 * column's window, runs the network at the tile's offset inside the window, and copies the tile's
 * assigned output into a shared band. It then adds alpha when the picture has it and writes the
 * band. The output file is committed only after the PNG writer has finished.
 */
#include "upscaler/src/Upscale.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "upscaler/src/AlphaEnlarge.h"
#include "upscaler/src/AtomicOutput.h"
#include "upscaler/src/OnednnNetwork.h"
#include "upscaler/src/PngPicture.h"
#include "upscaler/src/PngRowWriter.h"
#include "upscaler/src/TileGrid.h"

namespace velmora::upscale {
namespace {

// Each output coordinate is four times its input coordinate, both in the band and in the network's
// output.
constexpr int kScale = 4;

// Counts every weight and bias value of every convolution, trunk included; `choose_tile` charges 2
// × 4 bytes for each.
std::int64_t weight_count(const RrdbNet& net) {
    const auto conv = [](const Conv3x3& c) { return std::int64_t(c.weights.size() + c.bias.size()); };
    std::int64_t n =
        conv(net.first) + conv(net.trunk_conv) + conv(net.up1) + conv(net.up2) + conv(net.high_res) + conv(net.last);
    for (const ResidualBlock& b : net.trunk)
        for (const DenseBlock& d : b.dense)
            for (const Conv3x3& c : d.convs) n += conv(c);
    return n;
}

// bf16 samples take 2 bytes; every other precision is counted as 4.
std::int64_t sample_bytes(Precision precision) { return precision == Precision::bf16 ? 2 : 4; }

// Bytes the trunk holds per pixel of its input window: the planar input and
// the first features in fp32, three dense-block buffers, and in bf16 three
// fp32 buffers of residual sums.
std::int64_t trunk_bytes_per_pixel(const RrdbNet& net, Precision precision) {
    // With 64 features and growth 32, fp32 gives 268 + 3·192·4 = 2572 bytes per pixel, and bf16
    // gives 268 + 1152 + 768 = 2188.
    const std::int64_t f = net.features, g = net.growth;
    const std::int64_t sums = precision == Precision::bf16 ? 3 * f * 4 : 0;
    return (3 + f) * 4 + 3 * (f + 4 * g) * sample_bytes(precision) + sums;
}

// Bytes the enlarging steps hold per pixel of a piece's window: their input,
// two buffers at ×2 and two at ×4, and the last output at ×4, blocked and
// planar, in fp32.
std::int64_t head_bytes_per_pixel(const RrdbNet& net, Precision precision) {
    const std::int64_t f = net.features;
    // With 64 features in fp32: (64 + 512 + 2048) · 4 = 10496, plus (256 + 48) · 4 = 1216, for
    // 11712 bytes per pixel.
    return (f + 2 * f * 4 + 2 * f * 16) * sample_bytes(precision) + (16 * 16 + 3 * 16) * 4;
}

// Compares device and inode, so another path or a hard link to the input is caught as well; if
// either stat fails, for example because the output does not exist yet, the files count as
// different.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Clamps to [0, 1] and rounds to nearest, so 0.5 gives 127.5 + 0.5, which truncates to 128; NaN
// fails `v > 0` and gives 0.
std::uint8_t to_byte(float v) {
    const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return std::uint8_t(clamped * 255.0f + 0.5f);
}

// Fills the network's planar RGB input with the window's pixels, the
// picture's edge repeated beyond its border.
void fill_window(const Picture& picture, const TileGrid& grid, int column, int row, float* input) {
    const int w = grid.window_width(), h = grid.window_height();
    // At a border the window start is negative, or its end lies past the picture; the clamps below
    // repeat the edge pixels there.
    const int x0 = grid.x.window_start(column), y0 = grid.y.window_start(row);
    const std::size_t plane = std::size_t(w) * std::size_t(h);
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y0 + y, 0, picture.height - 1);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = picture.at(std::clamp(x0 + x, 0, picture.width - 1), sy);
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            // Planar layout: every red sample first, then green, then blue, each plane w·h long.
            for (int c = 0; c < 3; ++c) input[std::size_t(c) * plane + i] = float(p[c]) / 255.0f;
        }
    }
}

// Copies the RGB of the output part assigned to the tile into the band of
// rows of its tile row. The network enlarged the tile without its context.
void take_output(const OnednnNetwork& network, const TileGrid& grid, int column, int row, int channels,
                 std::uint8_t* band, std::size_t band_stride) {
    // The output covers only the tile region, 4·tile on each side, not the window.
    const int w = kScale * grid.x.tile;
    const std::size_t plane = std::size_t(w) * std::size_t(kScale * grid.y.tile);
    const Span xs = grid.x.assigned(column), ys = grid.y.assigned(row);
    // The last tile is shifted back, so its assigned span begins after its start. With length 300
    // and tile 128, start(2) = 172 and assigned(2) = {256, 300}. Output x then runs from 1024 to
    // 1200 and reads source columns 336 to 512, skipping the overlap already delivered.
    const int offset_x = -kScale * grid.x.start(column), offset_y = -kScale * grid.y.start(row);
    const float* out = network.output();
    for (int y = kScale * ys.begin; y < kScale * ys.end; ++y) {
        // Band rows count from the top of this tile row's assigned part; columns stay absolute
        // because the band spans the whole output width.
        std::uint8_t* dst = band + std::size_t(y - kScale * ys.begin) * band_stride;
        const std::size_t src_row = std::size_t(y + offset_y) * std::size_t(w);
        for (int x = kScale * xs.begin; x < kScale * xs.end; ++x) {
            const std::size_t i = src_row + std::size_t(x + offset_x);
            std::uint8_t* px = dst + std::size_t(x) * std::size_t(channels);
            // Only RGB is written here; with four channels the alpha byte is filled by
            // `enlarge_alpha` after the whole row.
            for (int c = 0; c < 3; ++c) px[c] = to_byte(out[std::size_t(c) * plane + i]);
        }
    }
}

}  // namespace

int choose_tile(const RrdbNet& net, int width, int height, int channels, int pad, int edge, Precision precision) {
    // Memory needed whatever the tile: the weights, the decoded picture, one enlarging piece of
    // (kPiece + 4)² pixels, and 64 MiB more.
    const std::int64_t fixed = 2 * 4 * weight_count(net) + std::int64_t(width) * height * channels +
                               (kPiece + 4) * (kPiece + 4) * head_bytes_per_pixel(net, precision) +
                               (std::int64_t(64) << 20);
    // Every window carries its context, so the fewest window pixels in all
    // is the least work: large tiles, sized to divide the picture well.
    int best = 16;
    std::int64_t best_work = std::numeric_limits<std::int64_t>::max();
    // Tries sizes from down to 16. make_grid clamps a tile to each side, so several sizes can give
    // one grid. Because the comparison below is strict, the largest size of an equal-work group
    // wins.
    for (int tile = std::min(std::max(width, height), kLargestTile); tile >= 16; --tile) {
        const std::int64_t tw = std::min(tile, width), th = std::min(tile, height);
        // One tile row of output bytes: 4·th rows, each 4·width·channels wide.
        const std::int64_t band = std::int64_t(kScale) * th * kScale * width * channels;
        // The network's fp32 RGB output for one tile.
        const std::int64_t output = 3 * kScale * kScale * tw * th * 4;
        const TileGrid grid = make_grid(width, height, tile, pad, edge);
        const std::int64_t window = std::int64_t(grid.window_width()) * grid.window_height();
        // Sizes over budget are skipped; if none fits, 16 is returned anyway.
        if (fixed + band + output + window * trunk_bytes_per_pixel(net, precision) > kMemoryBudget) continue;
        const std::int64_t count = grid.count();
        // Work is windows × window area. For example, with width 300, pad 96 and edge 12, tile 300
        // gives one window of 324 columns, while tile 150 gives two windows of 324 each, 648 in
        // all.
        if (count * window < best_work) {
            best_work = count * window;
            best = tile;
        }
    }
    return best;
}

Result<void> upscale_png(const RrdbNet& net, const std::string& input, const std::string& output,
                         const UpscaleSettings& settings, const std::function<void(double)>& progress) {
    // Checked before anything is read or opened, so the output can never overwrite the picture
    // being read.
    if (same_file(input, output)) return Error{"the output would replace the input " + input};
    Result<Picture> picture = read_png(input);
    if (!picture) return picture.error();
    const Picture& pic = *picture;

    // A tile given in the settings is used as it stands, apart from make_grid clamping it to the
    // picture.
    const int tile = settings.tile > 0 ? settings.tile
                                       : choose_tile(net, pic.width, pic.height, pic.channels, settings.pad,
                                                     settings.edge, settings.precision);
    const TileGrid grid = make_grid(pic.width, pic.height, tile, settings.pad, settings.edge);
    // Every window has one size, so one network serves every tile. `run` is then told where the
    // tile lies inside the window.
    Result<std::unique_ptr<OnednnNetwork>> network =
        OnednnNetwork::build(net, grid.window_height(), grid.window_width(), Region{0, 0, grid.y.tile, grid.x.tile},
                             kPiece, settings.precision);
    if (!network) return network.error();
    if (settings.verbose) {
        std::fprintf(stderr, "precision: %s; %d tile(s) of %dx%d, windows of %dx%d\n",
                     precision_name(settings.precision), grid.count(), grid.x.tile, grid.y.tile, grid.window_width(),
                     grid.window_height());
        for (const std::string& line : (*network)->implementations()) std::fprintf(stderr, "%s\n", line.c_str());
    }

    AtomicOutput file;
    if (Result<void> r = file.open(output); !r) return r;
    PngRowWriter writer;
    const int out_width = kScale * pic.width;
    if (Result<void> r = writer.start(file.file(), out_width, kScale * pic.height, pic.channels); !r) return r;

    const std::size_t stride = std::size_t(out_width) * std::size_t(pic.channels);
    // Holds one tile row of output; a last row that is cut short uses only its first 4·(end −
    // begin) rows.
    std::vector<std::uint8_t> band(std::size_t(kScale * grid.y.tile) * stride);
    if (progress) progress(0.0);
    int done = 0;
    for (int row = 0; row < grid.y.count(); ++row) {
        for (int column = 0; column < grid.x.count(); ++column) {
            fill_window(pic, grid, column, row, (*network)->input());
            // The tile's offset inside its window: at the top border, window_start is −edge and
            // start is 0, so the offset is `edge`.
            const int top = grid.y.start(row) - grid.y.window_start(row),
                      left = grid.x.start(column) - grid.x.window_start(column);
            if (Result<void> r = (*network)->run(top, left); !r) return r;
            take_output(**network, grid, column, row, pic.channels, band.data(), stride);
            ++done;
            if (progress) progress(100.0 * done / grid.count());
        }
        const Span ys = grid.y.assigned(row);
        // Alpha is filled for exactly the output rows this tile row delivered, after all of their
        // RGB is in place.
        if (pic.channels == 4) enlarge_alpha(pic, kScale * ys.begin, kScale * ys.end, band.data(), stride);
        // Assigned spans follow one another without overlap, so rows are written top to bottom,
        // each once.
        if (Result<void> r = writer.write_rows(band.data(), kScale * (ys.end - ys.begin)); !r) return r;
    }
    if (Result<void> r = writer.finish(); !r) return r;
    // Commit comes only after `finish` succeeds; every earlier return leaves the destination
    // untouched.
    return file.commit();
}

}  // namespace velmora::upscale
