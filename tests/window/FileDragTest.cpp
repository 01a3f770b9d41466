/*
 * Checks FileDrag in two ways: mimeDataFor, which builds drag data for a URL, and the window's
 * drag gestures, which start a drag through a replaceable exec hook. CapturedDrag installs that
 * hook for its lifetime and records each drag's URLs and pixmap instead of running the platform
 * drag. dragFrom moves the pressed mouse in small steps, so the item sees a movement rather than a
 * click.
 */
#include "WindowFixture.h"

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/Window/FileDrag.h"

#include <QDrag>
#include <QFile>
#include <QTest>

using namespace velmora;

namespace {

// What the last drag offered, captured instead of running the platform's drag.
struct CapturedDrag {
    CapturedDrag() {
        // Each drag that reaches exec bumps count and overwrites the captured URLs and thumbnail
        // flag.
        FileDrag::setExec([this](QDrag& drag) {
            ++count;
            urls = drag.mimeData()->urls();
            hasThumbnail = !drag.pixmap().isNull();
        });
    }
    // Resetting to an empty function stops later tests from calling into this destroyed object.
    ~CapturedDrag() { FileDrag::setExec({}); }
    int count = 0;
    QList<QUrl> urls;
    bool hasThumbnail = false;
};

void dragFrom(QQuickWindow* window, QPoint from) {
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    // Fifteen moves of (4, 2) points end at (60, 30) from the press.
    for (int d = 4; d <= 60; d += 4) QTest::mouseMove(window, from + QPoint(d, d / 2));
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(60, 30));
}

}  // namespace

TEST(FileDragData, OffersOnlyAnExistingLocalFileAsAUriList) {
    QTemporaryDir dir;
    const QString file = dir.filePath("result 2.png");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("x");
    out.close();

    // The file exists and is local, so a uri-list is offered.
    const auto data = FileDrag::mimeDataFor(QUrl::fromLocalFile(file));
    EXPECT_TRUE(data->hasFormat("text/uri-list"));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
    // The space is escaped, and the line ends as uri-lists require.
    EXPECT_EQ(data->data("text/uri-list"), QUrl::fromLocalFile(file).toEncoded() + "\r\n");

    // A missing file, a folder, a remote URL and an empty URL each give mime data with no formats.
    const QUrl refused[] = {QUrl::fromLocalFile(dir.filePath("gone.png")), QUrl::fromLocalFile(dir.path()),
                            QUrl("https://example.com/result.png"), QUrl()};
    for (const QUrl& url : refused) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_TRUE(FileDrag::mimeDataFor(url)->formats().isEmpty());
    }
}

TEST_F(WindowFixture, DraggingTheResultOffersTheSavedFile) {
    model().open(picture("logo.png", {320, 240}));
    model().setPurpose(Purpose::vector());
    settle(50);
    model().run();
    // The vector run may take up to 60 seconds and must finish done, not failed.
    ASSERT_TRUE(waitUntil([&] { return !model().phase().is(Phase::Kind::running); }, 60000));
    ASSERT_TRUE(model().phase().is(Phase::Kind::done)) << model().phase().text().toStdString();
    settle();
    const QUrl saved = adapter().resultUrl();
    ASSERT_TRUE(QFile::exists(saved.toLocalFile()));
    // Linux has no Finder: the button and the hint name the file manager.
    EXPECT_EQ(item("revealButton")->property("text").toString(), QStringLiteral("파일 관리자에서 보기"));

    // The capture hook is installed only after the run, for the two drags below.
    CapturedDrag drag;
    // The handle in the result card, then the result itself.
    dragFrom(window(), centreOf(item("dragHandle")));
    // The count tells the first drag from the second, and each must carry exactly the saved file.
    ASSERT_TRUE(waitUntil([&] { return drag.count == 1; }, 3000));
    EXPECT_EQ(drag.urls, QList<QUrl>{saved});
    dragFrom(window(), centreOf(item("svgPreview")));
    ASSERT_TRUE(waitUntil([&] { return drag.count == 2; }, 3000));
    EXPECT_EQ(drag.urls, QList<QUrl>{saved});
}
