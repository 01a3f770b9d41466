// The colour tool client against the velink the build puts into the bundle.
#include "Velmora/Basics/AppError.h"
#include "Velmora/BundledTools/ColorTool.h"
#include "Velmora/platform/Bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace velmora;

namespace {

// Runs against the velink in the build's bundle and skips when it was not built. Each test gets
// its own temporary directory for inputs.
class RealVelink : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(QStringLiteral(VELMORA_BUNDLE_DIR "/bin/velink")).isExecutable())
            GTEST_SKIP() << "velink has not been built into " VELMORA_BUNDLE_DIR "/bin";
        Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
    }
    void TearDown() override { Bundle::setRootOverride(std::nullopt); }

    // Returns the AppError that checkProfile throws. When a profile is accepted, it records a
    // failure and returns cannotOpen so that the caller's checks still run.
    static AppError errorOf(const QString& profile) {
        try {
            ColorTool::checkProfile(profile);
        } catch (const AppError& e) {
            return e;
        }
        ADD_FAILURE() << "check-profile accepted " << profile.toStdString();
        return AppError::cannotOpen();
    }

    QTemporaryDir dir;
};

TEST_F(RealVelink, CheckProfileAcceptsACmykProfile) {
    const QString cmyk = QStringLiteral("/usr/share/color/icc/ghostscript/default_cmyk.icc");
    if (!QFile::exists(cmyk)) GTEST_SKIP() << "no CMYK reference profile installed";
    // A path with spaces and Korean, passed as one argument.
    const QString copy = dir.filePath(QStringLiteral("인쇄소 프로필.icc"));
    ASSERT_TRUE(QFile::copy(cmyk, copy));
    EXPECT_NO_THROW(ColorTool::checkProfile(copy));
}

// Three rejected inputs are tried: an RGB profile (only if installed), a text file named .icc, and
// a path that does not exist. Each must become a toolMessage error whose description is the tool's
// own message.
TEST_F(RealVelink, ErrorLinesBecomeTheUsersMessage) {
    const QString rgb = QStringLiteral("/usr/share/color/icc/ghostscript/default_rgb.icc");
    const QString text = dir.filePath(QStringLiteral("notes.icc"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a profile\n");
    }
    if (QFile::exists(rgb)) {
        const AppError error = errorOf(rgb);
        EXPECT_EQ(error.kind(), AppError::Kind::toolMessage);
        EXPECT_EQ(error.description(),
                  QStringLiteral("CMYK 프로필이 아닙니다 (인쇄소에서 받은 CMYK용 .icc 파일을 쓰세요)"));
    }
    const AppError notIcc = errorOf(text);
    EXPECT_EQ(notIcc.kind(), AppError::Kind::toolMessage);
    // Checked by prefix only, and the full description is printed on failure.
    EXPECT_TRUE(notIcc.description().startsWith(QStringLiteral("ICC 프로필이 아닙니다: ")))
        << notIcc.description().toStdString();

    const AppError missing = errorOf(dir.filePath(QStringLiteral("missing.icc")));
    EXPECT_EQ(missing.kind(), AppError::Kind::toolMessage);
    EXPECT_TRUE(missing.description().startsWith(QStringLiteral("프로필을 읽을 수 없습니다: ")))
        << missing.description().toStdString();
}

}  // namespace
