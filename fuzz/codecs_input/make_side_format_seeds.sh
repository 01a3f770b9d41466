#!/usr/bin/env bash
# Writes small seeds of the side formats into the input fuzzer's corpus with
# the outside tools the tests use: fuzz/codecs_input/make_side_format_seeds.sh
set -euo pipefail
out="$(cd "$(dirname "$0")/../seeds/fuzz_codecs_input" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
convert -seed 5 -size 8x6 plasma: -depth 8 -type TrueColor -strip PNG24:rgb.png
convert rgb.png -alpha set -channel A -fx 'i/w' +channel PNG32:rgba.png
convert rgb.png -depth 16 PNG48:deep.png
pil() { /usr/bin/python3 -c "from PIL import Image; $1"; }

qoiconv rgb.png "$out/rgb.qoi"; qoiconv rgba.png "$out/rgba.qoi"
pil "Image.open('rgb.png').save('$out/rgb.tga')"
pil "Image.open('rgba.png').save('$out/rle-rgba.tga', compression='tga_rle')"
pil "Image.open('rgb.png').convert('P').save('$out/palette.tga')"
convert rgb.png "$out/raw.ppm"; convert rgb.png -compress none "$out/plain.ppm"
convert rgb.png -monochrome "$out/raw.pbm"; convert rgb.png -monochrome -compress none "$out/plain.pbm"
convert rgb.png -colorspace Gray -compress none "$out/plain.pgm"; convert deep.png "$out/deep.ppm"
convert rgba.png "$out/rgba.pam"; convert rgb.png "$out/float.pfm"
convert rgb.png "$out/rgb.pcx"; convert rgba.png "$out/rgba.pcx"
pil "Image.open('rgb.png').convert('P').save('$out/palette.pcx')"
pil "Image.open('rgb.png').convert('1').save('$out/mono.pcx')"
convert rgb.png -define dds:compression=none "$out/rgb.dds"
convert rgba.png -define dds:compression=dxt5 "$out/bc3.dds"
convert rgb.png -define dds:compression=dxt1 "$out/bc1.dds"
convert rgb.png "$out/rgb.hdr"
convert rgb.png -depth 8 "$out/rgb8.dpx"; convert rgb.png -depth 10 "$out/ten.dpx"
convert rgb.png -depth 10 "$out/ten.cin"
convert rgb.png -depth 8 "$out/rgb.fits"; convert deep.png -depth 16 "$out/deep.fits"
convert rgb.png "$out/rgb.xpm"; convert rgba.png -channel A -threshold 50% +channel "$out/rgba.xpm"
convert rgb.png "$out/rgb.ico"; convert rgba.png "$out/rgba.ico"
pil "Image.open('rgba.png').resize((8, 8)).save('$out/png-entry.ico', sizes=[(8, 8)])"
heif-enc -q 80 rgb.png -o "$out/rgb.heic" >/dev/null
heif-enc -A -q 80 rgba.png -o "$out/rgba.avif" >/dev/null
# OpenEXR: no tool here writes it, so a few lines against the library.
cat > exr.cpp <<'CPP'
#include <ImfRgbaFile.h>
#include <vector>
int main(int, char** argv) {
    std::vector<Imf::Rgba> p(8 * 6);
    for (int i = 0; i < 48; ++i) p[i] = Imf::Rgba(i / 48.0f, 0.25f, 1.0f - i / 48.0f, i / 47.0f);
    Imf::RgbaOutputFile file(argv[1], 8, 6, Imf::WRITE_RGBA);
    file.setFrameBuffer(p.data(), 1, 8);
    file.writePixels(6);
}
CPP
c++ -std=c++17 exr.cpp -o exr $(pkg-config --cflags --libs OpenEXR)
./exr "$out/half.exr"
