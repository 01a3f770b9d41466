/*
 * Checks that every symbol SymbolIcons lists resolves to an SVG in the build's bundle that renders
 * with a 24 × 24 view box, and that unknown or empty names resolve to nothing. A second test scans
 * the QML views' source for quoted names on "symbol:" lines and requires each to be known.
 * BuiltBundle points Bundle at the build's bundle for as long as it lives.
 */
#include "Velmora/Window/SymbolIcons.h"
#include "Velmora/platform/Bundle.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QSvgRenderer>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Scoped override: the destructor resets Bundle to no override even when an ASSERT returns from
// the test early, so later tests see the default root.
struct BuiltBundle {
    BuiltBundle() { Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR)); }
    ~BuiltBundle() { Bundle::setRootOverride(std::nullopt); }
};

}  // namespace

TEST(SymbolIcons, EverySymbolHasAnIconInTheBundleThatDraws) {
    BuiltBundle bundle;
    for (const QString& symbol : SymbolIcons::symbols()) {
        SCOPED_TRACE(symbol.toStdString());
        const auto path = SymbolIcons::iconPath(symbol);
        ASSERT_TRUE(path.has_value());
        QSvgRenderer svg(*path);
        EXPECT_TRUE(svg.isValid());
        EXPECT_EQ(svg.viewBox(), QRect(0, 0, 24, 24));
    }
    EXPECT_FALSE(SymbolIcons::iconFile(QStringLiteral("no.such.symbol")).has_value());
    EXPECT_FALSE(SymbolIcons::iconPath(QString()).has_value());
}

// A misspelt name would draw nothing at all, so every name the views ask for
// must be in the map.
TEST(SymbolIcons, TheViewsAskOnlyForKnownSymbols) {
    // Captures a double-quoted lowercase name with optional dotted parts, e.g. "a.b2". The
    // lookbehind drops literals written right after "=== " or "!== ".
    const QRegularExpression literal(QStringLiteral("(?<![=!]== )\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)*)\""));
    QDirIterator files(QStringLiteral(VELMORA_SOURCE_DIR "/Velmora/Window/qml"), {QStringLiteral("*.qml")});
    int found = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (!line.contains(QStringLiteral("symbol:"))) continue;
            for (auto match = literal.globalMatch(line); match.hasNext();) {
                const QString name = match.next().captured(1);
                ++found;
                EXPECT_TRUE(SymbolIcons::iconFile(name).has_value())
                    << file.fileName().toStdString() << ": " << name.toStdString();
            }
        }
    }
    // Requiring more than five names makes the test fail if the folder or the pattern matches
    // nothing, instead of passing with zero checks.
    EXPECT_GT(found, 5);
}
