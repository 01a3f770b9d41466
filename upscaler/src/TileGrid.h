#pragma once
// How a picture is cut into tiles. Every window has the same size, so the
// network is built once: the last column and row are shifted back inside the
// picture and overlap their neighbours instead of being smaller. A window is
// its tile with at least `pad` pixels of context on each side where the
// picture goes on; at the picture's border it reaches exactly `edge` pixels beyond (the
// edge pixels repeated), as a window holding the whole picture would, so a
// tiled picture and a whole one differ only by what lies beyond the context.
// Only the part assigned to a tile is kept.

namespace velmora::upscale {

struct Span {
    int begin = 0;
    int end = 0;
};

struct TileAxis {
    int length = 0;  // of the picture
    int tile = 0;    // at most `length`
    int pad = 0;
    int edge = 0;  // at most `pad`

    int count() const { return (length + tile - 1) / tile; }
    // First pixel of tile i.
    int start(int i) const { return i * tile + tile <= length ? i * tile : length - tile; }
    // The pixels tile i delivers.
    Span assigned(int i) const { return {i * tile, i * tile + tile < length ? i * tile + tile : length}; }
    // A window that would take in the whole picture is the picture and its
    // edges. With two tiles every window has the border on one side, which
    // needs only `edge`.
    int window_size() const {
        if (tile + 2 * pad >= length) return length + 2 * edge;
        return count() <= 2 ? tile + pad + edge : tile + 2 * pad;
    }
    // First pixel of tile i's window; negative beyond the picture's start.
    int window_start(int i) const {
        const int size = window_size();
        if (size == length + 2 * edge) return -edge;
        const int t = start(i);
        if (t - pad < 0) return -edge;
        if (t + tile + pad > length) return length + edge - size;
        return t - pad;
    }
};

struct TileGrid {
    TileAxis x, y;

    int count() const { return x.count() * y.count(); }
    int window_width() const { return x.window_size(); }
    int window_height() const { return y.window_size(); }
};

TileGrid make_grid(int width, int height, int tile, int pad, int edge);

}  // namespace velmora::upscale
