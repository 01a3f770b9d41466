#include "PrivateBus.h"

#include "Velmora/platform/SingleInstance.h"

#include <QDir>
#include <QUrl>
#include <future>
#include <gtest/gtest.h>

using velmora::SingleInstance;

namespace {

// Hands over on a thread of its own: the receiver answers from this
// thread's event loop, which a blocking call here would stall.
bool handOverWhilePumping(const SingleInstance& instance, const QStringList& paths) {
    auto result = std::async(std::launch::async, [&] { return instance.handOver(paths); });
    waitUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return result.get();
}

}  // namespace

TEST(SingleInstance, TheFirstKeepsTheNameAndLaterStartsHandTheirFilesToIt) {
    PrivateBus bus;
    ASSERT_TRUE(bus.running());
    bus.connect(QStringLiteral("first"));
    bus.connect(QStringLiteral("second"));

    QList<QStringList> received;
    {
        SingleInstance first(QStringLiteral("first"));
        ASSERT_TRUE(first.claim([&](const QStringList& paths) { received << paths; }));
        // A second claim, from this or another process, does not take it.
        EXPECT_FALSE(first.claim([](const QStringList&) {}));
        SingleInstance second(QStringLiteral("second"));
        EXPECT_FALSE(second.claim([](const QStringList&) {}));

        const QStringList files = {QStringLiteral("/pictures/메뉴 1.png"), QStringLiteral("/pictures/b.jpg")};
        EXPECT_TRUE(handOverWhilePumping(second, files));
        ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
        EXPECT_EQ(received.first(), files);
        // An empty hand-over (a plain second start) still reaches it.
        EXPECT_TRUE(handOverWhilePumping(second, {}));
        ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    }
    // Once the first has gone, nobody takes files and the name is free.
    SingleInstance later(QStringLiteral("second"));
    EXPECT_FALSE(handOverWhilePumping(later, {QStringLiteral("/a.png")}));
    EXPECT_TRUE(later.claim([](const QStringList&) {}));
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

TEST(SingleInstance, WithoutABusNothingIsClaimedOrHandedOver) {
    SingleInstance nowhere(QStringLiteral("never-connected"));
    EXPECT_FALSE(nowhere.claim([](const QStringList&) {}));
    EXPECT_FALSE(nowhere.handOver({QStringLiteral("/a.png")}));
}

TEST(SingleInstance, ArgumentsBecomeAbsolutePaths) {
    const QString here = QDir::currentPath();
    const struct {
        QString argument, path;
    } cases[] = {
        {QStringLiteral("photo.png"), here + QStringLiteral("/photo.png")},
        {QStringLiteral("./a/../사진 1.jpg"), here + QStringLiteral("/사진 1.jpg")},
        {QStringLiteral("/srv/x.png"), QStringLiteral("/srv/x.png")},
        {QUrl::fromLocalFile(QStringLiteral("/srv/a b.png")).toString(), QStringLiteral("/srv/a b.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        EXPECT_EQ(SingleInstance::absolutePaths({c.argument}), QStringList{c.path});
    }
    EXPECT_TRUE(SingleInstance::absolutePaths({QString()}).isEmpty());
}
