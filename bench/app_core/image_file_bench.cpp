// Costs of the image-file steps every job takes: opening a photo, the photo
// test, writing a print canvas as PNG.
#include "Velmora/Basics/ImageAnalysis.h"
#include "Velmora/Basics/ImageFile.h"
#include "Velmora/platform/Bitmap.h"

#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

// A picture with smooth gradients and texture, like a photograph.
QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = qRgb(x * 255 / width, y * 255 / height, (x * 7 + y * 13) & 255);
    }
    return image;
}

void BM_LoadJpeg12MP(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.write(photo(4000, 3000));
    for (auto _ : state) benchmark::DoNotOptimize(ImageFile::load(path));
}
BENCHMARK(BM_LoadJpeg12MP)->Unit(benchmark::kMillisecond);

void BM_IsPhotoLike12MP(benchmark::State& state) {
    const QImage image = photo(4000, 3000);
    for (auto _ : state) benchmark::DoNotOptimize(ImageAnalysis::isPhotoLike(image));
}
BENCHMARK(BM_IsPhotoLike12MP)->Unit(benchmark::kMillisecond);

// The A4 canvas with bleed at 300 dpi.
void BM_WritePngA4(benchmark::State& state) {
    QTemporaryDir dir;
    const QImage canvas = Bitmap::toSrgb(photo(2516, 3543));
    for (auto _ : state) ImageFile::writePNG(canvas, dir.filePath("print.png"), 300.0);
}
BENCHMARK(BM_WritePngA4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
