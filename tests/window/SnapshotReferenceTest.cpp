#include "WindowFixture.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <QFileInfo>
#include <cstdlib>

namespace {

const QString referenceDir = QStringLiteral(VELMORA_SOURCE_DIR "/tests/window/references");

// Share of pixels whose largest channel difference exceeds `threshold`.
double differingShare(const QImage& a, const QImage& b, int threshold) {
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            differing += d > threshold;
        }
    return double(differing) / (double(a.width()) * a.height());
}

}  // namespace

// The fonts are bundled and the scene graph is the software one, so a state
// draws the same pixels on every machine, up to anti-aliasing. Run with
// VELMORA_UPDATE_REFERENCES=1 to store new references after a deliberate
// change, and look at them before committing.
TEST_F(WindowFixture, StatesMatchTheirReferencePictures) {
    struct State {
        QString name;
        std::function<void()> enter;
    } states[] = {
        {QStringLiteral("empty"), [] {}},
        {QStringLiteral("ready-a4"),
         [&] {
             model().open(picture("poster.png", {1300, 900}));
         }},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name.toStdString());
        state.enter();
        settle(500);
        const QImage shot = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString path = QDir(referenceDir).filePath(state.name + QStringLiteral(".png"));
        if (qEnvironmentVariableIsSet("VELMORA_UPDATE_REFERENCES")) {
            QDir().mkpath(referenceDir);
            ASSERT_TRUE(shot.save(path));
            continue;
        }
        const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(reference.isNull()) << path.toStdString();
        ASSERT_EQ(shot.size(), reference.size());
        EXPECT_LT(differingShare(shot, reference, 48), 0.005);
    }
}
