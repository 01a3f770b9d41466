#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace velmora {

// Shows a file selected in the desktop's file manager.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    virtual void revealInFileManager(const QString& path) = 0;
};

// org.freedesktop.FileManager1.ShowItems on the session bus; when there is no
// bus, no file manager service or the call fails, the containing folder is
// opened with the desktop's default handler instead. Never waits for a reply.
class DesktopFileRevealer : public FileRevealer {
public:
    // busConnection names a QDBusConnection made with connectToBus; empty
    // means the session bus.
    explicit DesktopFileRevealer(QString busConnection = {});
    void revealInFileManager(const QString& path) override;

private:
    QString m_busConnection;
};

}  // namespace velmora
