#pragma once
// How a picture is cut into tiles. Every tile window has the same size, so
// the network is built once: the last column and row are shifted back inside
// the picture and overlap their neighbours instead of being smaller. Each
// window is read with `pad` more pixels of context on every side (the
// picture's edge pixels repeated beyond its border); only the window's own
// pixels, the part assigned to it, are kept.

namespace velmora::upscale {

struct Span {
    int begin = 0;
    int end = 0;
};

struct TileAxis {
    int length = 0;  // of the picture
    int tile = 0;    // window size without context, at most `length`

    int count() const { return (length + tile - 1) / tile; }
    // First pixel of the window of tile i.
    int window(int i) const { return i * tile + tile <= length ? i * tile : length - tile; }
    // The pixels tile i delivers.
    Span assigned(int i) const { return {i * tile, i * tile + tile < length ? i * tile + tile : length}; }
};

struct TileGrid {
    TileAxis x, y;
    int pad = 0;

    int count() const { return x.count() * y.count(); }
    int window_width() const { return x.tile + 2 * pad; }
    int window_height() const { return y.tile + 2 * pad; }
};

TileGrid make_grid(int width, int height, int tile, int pad);

}  // namespace velmora::upscale
