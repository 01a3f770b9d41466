// Notifier, file revealer and bell against a private bus with fake desktop
// services, and without any bus at all.
#include "Velmora/platform/Bell.h"
#include "Velmora/platform/FileRevealer.h"
#include "Velmora/platform/Notifier.h"

#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

// Receives what QDesktopServices::openUrl would hand to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Every URL handed to open, in arrival order. Tests compare its size with a count to tell
    // whether, and how often, the revealer fell back to opening a folder.
    std::vector<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by the name "open" given in SetUp, so renaming it would
    // break the handler registration.
    void open(const QUrl& url) { urls.push_back(url); }
};

class DesktopServicesTest : public testing::Test {
protected:
    // The daemon is started once for the whole suite. The "client" connection opened here is the
    // name handed to the notifiers and revealers under test.
    static void SetUpTestSuite() {
        s_bus = new PrivateBus();
        ASSERT_TRUE(s_bus->running()) << "dbus-daemon did not start";
        ASSERT_TRUE(s_bus->connect(QStringLiteral("client")).isConnected());
    }
    static void TearDownTestSuite() {
        // Named connections are closed before the daemon is deleted. The names are those used by
        // SetUpTestSuite and by the service calls in the tests.
        for (const char* name : {"client", "notifications", "files"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
        delete s_bus;
        s_bus = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_bus && s_bus->running());
        // Routes file URLs opened through QDesktopServices to m_opened instead of the desktop.
        // TearDown removes the route so that it does not outlive m_opened, which dies with the
        // fixture.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Each test reuses the named connection across tests. The returned service gives up its name
    // and path when destroyed, so the next test can register it again.
    std::unique_ptr<RecordingService> service(const QString& name, const QString& serviceName, const QString& path) {
        return std::make_unique<RecordingService>(s_bus->connect(name), serviceName, path);
    }

    static PrivateBus* s_bus;
    UrlRecorder m_opened;
};

// The offscreen platform cannot deactivate an application once one of its
// windows was shown; this one is told its state.
class StatedNotifier : public DesktopNotifier {
public:
    using DesktopNotifier::DesktopNotifier;
    bool active = false;

protected:
    // Replaces the notifier's check of the application's state with the value of active, which the
    // test flips between calls.
    bool applicationIsActive() const override { return active; }
};

PrivateBus* DesktopServicesTest::s_bus = nullptr;

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

TEST_F(DesktopServicesTest, NotifierPostsInTheBackgroundWithNameTextsAndSound) {
    // Offscreen, an application that never showed a window is not active.
    ASSERT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    auto notifications = service(QStringLiteral("notifications"), kNotifications, kNotificationsPath);
    QWindow main;  // asked for attention; offscreen that changes nothing
    main.setObjectName(QStringLiteral("main"));

    DesktopNotifier notifier(QStringLiteral("client"));
    notifier.prepare();
    notifier.finished(QStringLiteral("저장 완료"), QStringLiteral("photo A4.tif · A4 CMYK TIFF"));

    // The notifier's call travels over the bus, so the test spins the event loop until the fake
    // service has recorded it.
    ASSERT_TRUE(waitUntil([&] { return notifications->calls().size() == 1; }));
    const QDBusMessage& call = notifications->calls().front();
    EXPECT_EQ(call.interface(), kNotifications);
    EXPECT_EQ(call.member(), QStringLiteral("Notify"));
    EXPECT_EQ(call.signature(), QStringLiteral("susssasa{sv}i"));
    const QList<QVariant> args = call.arguments();
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), QStringLiteral("Velmora"));
    // By the desktop notification protocol, a replaces_id of 0 asks for a new notification. The
    // expire timeout of -1 at the end leaves the duration to the server.
    EXPECT_EQ(args[1].toUInt(), 0u);
    EXPECT_EQ(args[2].toString(), QStringLiteral("velmora"));
    EXPECT_EQ(args[3].toString(), QStringLiteral("저장 완료"));
    EXPECT_EQ(args[4].toString(), QStringLiteral("photo A4.tif · A4 CMYK TIFF"));
    EXPECT_TRUE(args[5].toStringList().isEmpty());
    // The a{sv} hints arrive as a QDBusArgument rather than a QVariantMap, so they must be
    // demarshalled with qdbus_cast.
    const QVariantMap hints = qdbus_cast<QVariantMap>(args[6]);
    EXPECT_EQ(hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    EXPECT_EQ(args[7].toInt(), -1);
}

TEST_F(DesktopServicesTest, NotifierIsSilentWhileTheApplicationIsActive) {
    auto notifications = service(QStringLiteral("notifications"), kNotifications, kNotificationsPath);
    StatedNotifier notifier(QStringLiteral("client"));
    notifier.active = true;
    notifier.finished(QStringLiteral("저장 완료"), QStringLiteral("a"));
    notifier.active = false;
    notifier.finished(QStringLiteral("처리하지 못했어요"), QStringLiteral("b"));

    // One sender's messages arrive in order, so "a" would have come first.
    ASSERT_TRUE(waitUntil([&] { return !notifications->calls().empty(); }));
    // Waiting only until the first call arrives and then requiring exactly one call shows that the
    // press made while active sent nothing.
    ASSERT_EQ(notifications->calls().size(), 1u);
    EXPECT_EQ(notifications->calls().front().arguments()[4].toString(), QStringLiteral("b"));
}

TEST_F(DesktopServicesTest, WithoutServiceOrBusNothingHappens) {
    // The private bus has no notification service; the session bus of these
    // tests does not exist.
    DesktopNotifier onBus(QStringLiteral("client"));
    DesktopNotifier onSession;
    EXPECT_NO_THROW(onBus.finished(QStringLiteral("t"), QStringLiteral("b")));
    EXPECT_NO_THROW(onSession.finished(QStringLiteral("t"), QStringLiteral("b")));
    EXPECT_NO_THROW(SystemBell().beep());
    // Lets any queued asynchronous errors from these calls be handled before the fixture tears
    // down.
    settle();
}

TEST_F(DesktopServicesTest, RevealShowsTheFileByItsUri) {
    auto fileManager = service(QStringLiteral("files"), kFileManager, kFileManagerPath);
    // The path holds spaces, non-Latin text and '#', which would start a fragment if left
    // unescaped in a URI.
    const QString path = QStringLiteral("/tmp/가게 메뉴/photo A4 #2.tif");

    DesktopFileRevealer(QStringLiteral("client")).revealInFileManager(path);

    ASSERT_TRUE(waitUntil([&] { return fileManager->calls().size() == 1; }));
    const QDBusMessage& call = fileManager->calls().front();
    EXPECT_EQ(call.member(), QStringLiteral("ShowItems"));
    EXPECT_EQ(call.signature(), QStringLiteral("ass"));
    const QStringList uris = call.arguments()[0].toStringList();
    ASSERT_EQ(uris.size(), 1);
    EXPECT_EQ(QUrl(uris[0]).toLocalFile(), path);
    EXPECT_TRUE(uris[0].startsWith(QStringLiteral("file:///tmp/")));
    // Spaces must be percent-encoded, and toLocalFile above must still give back the exact path.
    EXPECT_FALSE(uris[0].contains(u' ')) << uris[0].toStdString();
    EXPECT_EQ(call.arguments()[1].toString(), QString());
    settle();
    // A successful ShowItems call must not also open the folder.
    EXPECT_TRUE(m_opened.urls.empty());
}

TEST_F(DesktopServicesTest, RevealMakesARelativePathAbsolute) {
    auto fileManager = service(QStringLiteral("files"), kFileManager, kFileManagerPath);

    DesktopFileRevealer(QStringLiteral("client")).revealInFileManager(QStringLiteral("out/result.png"));

    ASSERT_TRUE(waitUntil([&] { return fileManager->calls().size() == 1; }));
    // A relative path is resolved against the current working directory before it is turned into a
    // URI.
    EXPECT_EQ(QUrl(fileManager->calls().front().arguments()[0].toStringList().value(0)).toLocalFile(),
              QDir::current().absoluteFilePath(QStringLiteral("out/result.png")));
}

TEST_F(DesktopServicesTest, RevealFallsBackToOpeningTheFolder) {
    const QString path = QStringLiteral("/tmp/가게 메뉴/photo.png");
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp/가게 메뉴"));

    // No file manager on the bus: the call fails and the folder is opened.
    DesktopFileRevealer(QStringLiteral("client")).revealInFileManager(path);
    ASSERT_TRUE(waitUntil([&] { return m_opened.urls.size() == 1; }));
    EXPECT_EQ(m_opened.urls[0], folder);

    // No bus at all.
    DesktopFileRevealer().revealInFileManager(path);
    // A revealer built without a connection name has no bus here. It still falls back to opening
    // the parent folder.
    ASSERT_TRUE(waitUntil([&] { return m_opened.urls.size() == 2; }));
    EXPECT_EQ(m_opened.urls[1], folder);
}

}  // namespace
}  // namespace velmora

#include "DesktopServicesTest.moc"
