#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "Velmora/Basics/ImageFile.h"

using namespace velmora;

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name)) m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// Where scratchDir() makes its folders: below the build tree, unless the
// build tree itself lies in a temporary folder (a checkout under /tmp), then
// below the home folder. Chosen once, before any test changes HOME.
inline const QString& scratchRoot() {
    static const QString root = [] {
        const QString inBuild = QStringLiteral(VELMORA_BINARY_DIR "/scratch");
        if (!ImageFile::isTemporary(inBuild + QStringLiteral("/x"))) return inBuild;
        return QDir::homePath() + QStringLiteral("/.velmora-test-scratch");
    }();
    return root;
}

// A folder that is not temporary in the application's sense.
inline QTemporaryDir scratchDir() {
    QDir().mkpath(scratchRoot());
    return QTemporaryDir(scratchRoot() + QStringLiteral("/app_core-XXXXXX"));
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
