/*
 * Starts the real window app for each test with desktop services off and preferences in the test's
 * temporary folder. It offers lookups of QML items by object name, polling waits, and picture
 * files for tests to open. SetUp must finish before any helper is used, because they all reach
 * through the shell.
 */
#include "WindowFixture.h"

#include "Velmora/Window/Snapshot.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

void WindowFixture::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_shell = std::make_unique<velmora::WindowApp>(
        velmora::WindowApp::Options{.desktopServices = false, .preferencesFile = m_dir.filePath("prefs.ini")});
    // A failed load stops the test here, before window() is used.
    ASSERT_TRUE(m_shell->load());
    window()->resize(960, 720);
    window()->show();
    window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    // Exposure alone does not mean bindings have run, so a short wait follows.
    settle(50);
}

void WindowFixture::TearDown() {
    // Waits for background work to finish before the shell is destroyed; a time-out still goes on
    // to tear down.
    if (m_shell) waitUntil([&] { return model().runningWork() == 0; });
    m_shell.reset();
    m_missing.reset();
}

QList<QQuickItem*> WindowFixture::findAll(QQuickItem* root, const QRegularExpression& name) {
    QList<QQuickItem*> found;
    if (name.match(root->objectName()).hasMatch()) found << root;
    for (QQuickItem* child : root->childItems()) found << findAll(child, name);
    return found;
}

QQuickItem* WindowFixture::item(const char* objectName) {
    const QString name = QString::fromLatin1(objectName);
    // The anchored pattern makes this an exact name match, and the first hit in depth-first order
    // wins.
    const auto found = findAll(window()->contentItem(), QRegularExpression(QRegularExpression::anchoredPattern(name)));
    if (!found.isEmpty()) return found.first();
    // ADD_FAILURE is non-fatal, so the test keeps running; the empty item is made once and reused
    // for every miss.
    ADD_FAILURE() << "no item " << objectName;
    // A stand-in keeps the test running to its other checks.
    if (!m_missing) m_missing = std::make_unique<QQuickItem>();
    return m_missing.get();
}

bool WindowFixture::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is checked before the deadline, so one already true returns true even with a
    // zero timeout; otherwise it polls every 20 ms while events run.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

void WindowFixture::settle(int ms) { QTest::qWait(ms); }

QString WindowFixture::picture(const QString& name, QSize size) {
    const QString path = m_dir.filePath(name);
    // The path is returned even when saving fails; only the expectation records it.
    EXPECT_TRUE(velmora::Snapshot::generatedPicture(size).save(path));
    return path;
}

QPoint WindowFixture::centreOf(QQuickItem* item) {
    // Half the item's size, mapped to scene coordinates and rounded to whole pixels.
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}
