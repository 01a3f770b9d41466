#pragma once

#include "Velmora/platform/Bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace velmora;

// A throw-away application bundle whose bin folder holds small shell scripts
// standing in for the real tools. The bundle is active while the object lives.
class FakeBundle {
public:
    explicit FakeBundle(bool withBin = true) {
        if (withBin) QDir(dir_.path()).mkpath(QStringLiteral("bin"));
        Bundle::setRootOverride(dir_.path());
    }
    ~FakeBundle() { Bundle::setRootOverride(std::nullopt); }

    QString root() const { return dir_.path(); }
    QString bin() const { return dir_.filePath(QStringLiteral("bin")); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // Writes bin/name as a /bin/sh script with the given body.
    QString addScript(const QString& name, const QByteArray& body, mode_t mode = 0755) const {
        return addFile(name, "#!/bin/sh\n" + body + "\n", mode);
    }

    QString addFile(const QString& name, const QByteArray& content, mode_t mode = 0755) const {
        const QString path = QDir(bin()).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size()) return {};
        f.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }

private:
    QTemporaryDir dir_;
};
