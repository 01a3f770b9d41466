/*
 * Tests Bundle's root and resource lookups against a temporary folder set as the root override,
 * plus the default root and the build tree's layout. BundleOverride restores the default on
 * destruction, so a failing assertion does not leave the override in place for later tests.
 */
#include "Velmora/platform/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct BundleOverride {
    explicit BundleOverride(const QString& root) { Bundle::setRootOverride(root); }
    ~BundleOverride() { Bundle::setRootOverride(std::nullopt); }
};

TEST(BundleTest, DefaultsToTheExecutablesFolder) {
    const QString testFolder = QDir(VELMORA_BINARY_DIR "/tests/app_core").canonicalPath();
    EXPECT_EQ(Bundle::root(), testFolder);
}

TEST(BundleTest, FindsExistingResourcesOnly) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath("bin/models");
    // A folder named like a font file, so resourceFile must find a regular file and not just any
    // existing path.
    QDir(root.path()).mkpath("Fonts/NotAFile.ttf");
    QFile font(root.filePath("Fonts/Jua-Regular.ttf"));
    ASSERT_TRUE(font.open(QIODevice::WriteOnly));
    font.close();

    BundleOverride bundle(root.path());
    EXPECT_EQ(Bundle::root(), root.path());
    EXPECT_EQ(Bundle::resourceDir("bin"), root.filePath("bin"));
    // Licenses was never created, so both lookups under it yield nothing.
    EXPECT_EQ(Bundle::resourceDir("Licenses"), std::nullopt);
    EXPECT_EQ(Bundle::resourceFile("Fonts", "Jua-Regular.ttf"), root.filePath("Fonts/Jua-Regular.ttf"));
    EXPECT_EQ(Bundle::resourceFile("Fonts", "Missing.ttf"), std::nullopt);
    EXPECT_EQ(Bundle::resourceFile("Fonts", "NotAFile.ttf"), std::nullopt);
    EXPECT_EQ(Bundle::resourceFile("Licenses", "Fonts-OFL.txt"), std::nullopt);
    // An empty file name yields nothing rather than the Fonts folder itself.
    EXPECT_EQ(Bundle::resourceFile("Fonts", ""), std::nullopt);
}

TEST(BundleTest, BuildTreeHasTheBundleLayout) {
    for (const char* name : {"bin", "Fonts", "Licenses"})
        EXPECT_TRUE(QFileInfo(QDir(VELMORA_BUNDLE_DIR).filePath(name)).isDir()) << name;
}

}  // namespace
