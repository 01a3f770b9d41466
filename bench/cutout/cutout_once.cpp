// Cuts the subject out of one picture file and reports how long that took,
// for timing the whole process from outside (farm-bench): the model program's
// start and any finer look included.
//
// usage: cutout_once PICTURE [OUTPUT.png]
#include <QImage>

#include <chrono>
#include <cstdio>

#include "Velmora/Basics/AppError.h"
#include "Velmora/BackgroundRemover/BackgroundRemover.h"
#include "Velmora/platform/Bundle.h"

using namespace velmora;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cutout_once PICTURE [OUTPUT.png]\n");
        return 2;
    }
    Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "cutout_once: cannot read %s\n", argv[1]);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        const QImage cut = BackgroundRemover::removeBackground(picture);
        if (argc > 2 && !cut.save(QString::fromLocal8Bit(argv[2]))) return 1;
    } catch (const AppError& e) {
        std::fprintf(stderr, "cutout_once: %s\n", e.description().toUtf8().constData());
        return 1;
    }
    std::printf("%.3f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
