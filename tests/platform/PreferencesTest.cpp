/*
 * Tests SettingsPreferences as a string key-value store kept in a settings file. Values set
 * through one instance are seen at once by a fresh instance on the same file and survive reopening
 * it. Removing a key, set or not, leaves the other keys as they were. A second test uses the
 * default constructor and checks that it writes Velmora/Velmora.conf under the generic
 * configuration location.
 */
#include "Velmora/platform/Preferences.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(PreferencesTest, ValuesPersistInTheirOwnFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    // Commas and quotes are list and string syntax in the INI format.
    const QString profile = QStringLiteral("/home/사장님/인쇄소, \"본점\"/Coated FOGRA39;v2.icc");
    {
        SettingsPreferences preferences(file);
        // An absent key reads as nullopt. A key set to an empty string reads back as an empty
        // QString, and the test keeps the two apart.
        EXPECT_EQ(preferences.value(QStringLiteral("printFormat")), std::nullopt);
        preferences.setValue(QStringLiteral("printFormat"), QStringLiteral("cmykTiff"));
        preferences.setValue(QStringLiteral("printerProfile"), profile);
        preferences.setValue(QStringLiteral("empty"), QString());
        EXPECT_EQ(preferences.value(QStringLiteral("printFormat")), QStringLiteral("cmykTiff"));
        // Written through: another reader sees it while this one lives.
        EXPECT_EQ(SettingsPreferences(file).value(QStringLiteral("printerProfile")), profile);
    }
    SettingsPreferences reopened(file);
    EXPECT_EQ(reopened.value(QStringLiteral("printFormat")), QStringLiteral("cmykTiff"));
    EXPECT_EQ(reopened.value(QStringLiteral("printerProfile")), profile);
    EXPECT_EQ(reopened.value(QStringLiteral("empty")), QString());

    reopened.remove(QStringLiteral("printerProfile"));
    // Removing a key that was never set must leave the file readable and its remaining keys
    // intact.
    reopened.remove(QStringLiteral("never set"));
    EXPECT_EQ(SettingsPreferences(file).value(QStringLiteral("printerProfile")), std::nullopt);
    EXPECT_EQ(SettingsPreferences(file).value(QStringLiteral("printFormat")), QStringLiteral("cmykTiff"));
}

TEST(PreferencesTest, ApplicationSettingsLiveUnderVelmora) {
    // The test main points the configuration folder at a temporary one.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    SettingsPreferences preferences;
    preferences.setValue(QStringLiteral("printFormat"), QStringLiteral("png"));
    // The file must exist while the instance that wrote it still lives, so writing cannot wait for
    // its destruction.
    EXPECT_TRUE(QFile::exists(QDir(config).filePath(QStringLiteral("Velmora/Velmora.conf"))));
    preferences.remove(QStringLiteral("printFormat"));
    EXPECT_EQ(SettingsPreferences().value(QStringLiteral("printFormat")), std::nullopt);
}

}  // namespace
}  // namespace velmora
