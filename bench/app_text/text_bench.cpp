// The preview lays out every block again on each step of a drag, and the
// print job draws the text at print resolution and into the PDF: how long
// each takes.
#include "Velmora/TextLayer/TextRenderer.h"
#include "Velmora/TextLayer/TextSnapper.h"
#include "Velmora/platform/Bundle.h"
#include "Velmora/platform/pdf/PdfDocument.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

// Three items share one effect: a two-line title, a price and a body line, all in Hangul, so that
// layout and drawing work through a non-Latin font. The block is placed at the given position,
// with scale and gap left at fixed values.
TextBlock menuBlock(TextEffect effect, QPointF position) {
    TextBlock b;
    b.id = QUuid::createUuid();
    b.position = position;
    b.scale = 0.06;
    b.gap = 0.3;
    // newItem is returned by value into a local. Its edits reach the block only through the items
    // assignment below.
    TextItem title = b.newItem(TextRole::title);
    title.text = "아메리카노\n(ICE)";
    title.effect = effect;
    TextItem price = b.newItem(TextRole::price);
    price.text = "4,500원";
    price.effect = effect;
    TextItem body = b.newItem(TextRole::body);
    body.text = "매일 아침 볶은 원두로 내립니다";
    body.effect = effect;
    b.items = {title, price, body};
    return b;
}

// 2516 × 3543 pixels.
const QSizeF a4Pixels(2516, 3543);  // A4 with bleed at 300 dpi
// 3543 × 297 / 300 ≈ 3507.57. It is passed as layout's third argument beside the pixel size, with
// the same 297/300 ratio to the height that 588 has to 594 in layoutOfOneBlock and that the PDF
// page uses.
const double a4Trim = 3543.0 / 300 * 297;

// Times layout alone on a preview-sized sheet, with no painting.
void layoutOfOneBlock(benchmark::State& state) {
    const TextBlock b = menuBlock(TextEffect::shadow, {0.5, 0.4});
    for (auto _ : state) benchmark::DoNotOptimize(TextRenderer::layout(b, QSizeF(420, 594), 588));
}
BENCHMARK(layoutOfOneBlock)->Unit(benchmark::kMicrosecond);

// One step of a drag among four blocks.
void dragStep(benchmark::State& state) {
    QList<TextBlock> blocks;
    for (int i = 0; i < 4; ++i) blocks.append(menuBlock(TextEffect::shadow, {0.3 + 0.1 * i, 0.2 + 0.2 * i}));
    const TextSnapper::Sheet sheet{QSizeF(426, 600), QSizeF(213, 300), 3};
    // Only the first block has a start position, so one block is moved by (12, −7) against the
    // other three. Every iteration makes the same call.
    const QHash<QUuid, QPointF> start{{blocks[0].id, blocks[0].position}};
    for (auto _ : state)
        benchmark::DoNotOptimize(TextSnapper::drag(blocks, start, blocks[0].id, QPointF(12, -7), sheet));
}
BENCHMARK(dragStep)->Unit(benchmark::kMicrosecond);

void drawAtPrintResolution(benchmark::State& state) {
    // The benchmark argument, 0 to 2, selects the effect by its numeric value; the label below
    // shows its name.
    const TextBlock b = menuBlock(TextEffect(TextEffect::Value(state.range(0))), {0.5, 0.4});
    QImage image(a4Pixels.toSize(), QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    for (auto _ : state) {
        // The painter is created inside the loop, so opening and closing it on the image is
        // counted in each iteration. The image is not cleared between iterations.
        QPainter painter(&image);
        for (const auto& line : TextRenderer::layout(b, a4Pixels, a4Trim).lines)
            TextRenderer::draw(line, painter, a4Pixels);
    }
    state.SetLabel(TextEffect(TextEffect::Value(state.range(0))).rawValue().toStdString());
}
BENCHMARK(drawAtPrintResolution)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A print job's companion PDF: the A4 picture as CMYK background and a block.
void pdfWithCmykBackground(benchmark::State& state) {
    QTemporaryDir dir;
    // 213 × 300 mm in points: about 603.8 × 850.4.
    const QSizeF page(213 * 72 / 25.4, 300 * 72 / 25.4);
    // This is a bare 128-byte ICC header with "CMYK" in the data colour-space field at offset 16.
    // The rest of the header is zero and it has no tags.
    QByteArray icc(128, 0);
    icc.replace(16, 4, "CMYK");
    // 2516 × 3543 × 4 = 35,657,952 bytes, every one 40, computed in qsizetype.
    const CmykPicture background{2516, 3543, QByteArray(qsizetype(2516) * 3543 * 4, char(40)), icc, {}};
    const TextBlock b = menuBlock(TextEffect::shadow, {0.5, 0.4});
    for (auto _ : state) {
        // A new document is written at the same path on each iteration, so opening, embedding the
        // background and finishing are all timed.
        PdfDocument pdf(dir.filePath("bench.pdf"));
        pdf.beginPage(page);
        pdf.setBackground(background);
        for (const auto& line : TextRenderer::layout(b, page, 297 * 72 / 25.4).lines)
            TextRenderer::draw(line, pdf.painter(), page);
        pdf.finish();
    }
}
BENCHMARK(pdfWithCmykBackground)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // An offscreen platform is used unless the caller chose one, so the benchmark runs without a
    // display. The QGuiApplication is still needed for fonts and painting.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Bundle then resolves its files under the build's bundle directory instead of an installed
    // one.
    Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
