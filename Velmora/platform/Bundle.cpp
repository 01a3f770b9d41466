/*
 * Finds the application's resources under one root folder: a test's override when set, else the
 * running executable's folder, worked out once. resourceDir and resourceFile join names onto that
 * root and return a cleaned path only when something of the right kind exists there.
 */
#include "Velmora/platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace velmora {

namespace {

std::mutex overrideMutex;
std::optional<QString> rootOverride;

QString executableDir() {
    // QCoreApplication may not exist (tests, early start-up), so ask the
    // kernel for the executable first.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // Empty when /proc is not mounted or the link cannot be resolved.
    const QString target = self.canonicalFilePath();
    if (!target.isEmpty()) return QFileInfo(target).absolutePath();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

}  // namespace

QString Bundle::root() {
    {
        std::lock_guard lock(overrideMutex);
        if (rootOverride) return *rootOverride;
    }
    // Computed on the first call that finds no override, and kept for the life of the process.
    static const QString dir = executableDir();
    return dir;
}

std::optional<QString> Bundle::resourceDir(const QString& name) {
    const QString path = QDir(root()).filePath(name);
    if (QFileInfo(path).isDir()) return QDir::cleanPath(path);
    return std::nullopt;
}

std::optional<QString> Bundle::resourceFile(const QString& subdir, const QString& fileName) {
    const std::optional<QString> dir = resourceDir(subdir);
    // An empty file name would name the folder itself.
    if (!dir || fileName.isEmpty()) return std::nullopt;
    const QFileInfo file(QDir(*dir).filePath(fileName));
    if (file.isFile()) return QDir::cleanPath(file.filePath());
    return std::nullopt;
}

void Bundle::setRootOverride(const std::optional<QString>& root) {
    std::lock_guard lock(overrideMutex);
    rootOverride = root;
}

}  // namespace velmora
