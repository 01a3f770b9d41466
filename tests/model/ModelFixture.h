#pragma once

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/AppModel/UserDialogs.h"
#include "Velmora/platform/Bell.h"
#include "Velmora/platform/FileRevealer.h"
#include "Velmora/platform/Notifier.h"
#include "Velmora/platform/Preferences.h"

#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace velmora;

// Services that record what the model asked of them.
struct RecordingServices : Notifier, FileRevealer, Bell, Preferences, UserDialogs {
    struct Notification {
        QString title;
        QString body;
    };
    QList<Notification> notifications;
    QStringList revealed;
    int beeps = 0;
    QMap<QString, QString> stored;
    QStringList alerts;
    QString nextChosenFile;  // empty: the user cancels

    void prepare() override {}
    void finished(const QString& title, const QString& body) override { notifications.append({title, body}); }
    void revealInFileManager(const QString& path) override { revealed.append(path); }
    void beep() override { ++beeps; }
    std::optional<QString> value(const QString& key) const override {
        return stored.contains(key) ? std::optional(stored.value(key)) : std::nullopt;
    }
    void setValue(const QString& key, const QString& v) override { stored[key] = v; }
    void remove(const QString& key) override { stored.remove(key); }
    void chooseFile(FileKind, const QString&, std::function<void(const QString&)> chosen) override {
        if (!nextChosenFile.isEmpty()) chosen(nextChosenFile);
    }
    void showAlert(const QString& message, const QString& informative) override {
        alerts.append(message + QStringLiteral(" / ") + informative);
    }

    ModelServices services() {
        ModelServices s;
        s.notifier = this;
        s.revealer = this;
        s.bell = this;
        s.preferences = this;
        s.dialogs = this;
        return s;
    }
};

// A throw-away folder with a bundle whose bin holds the build's velink and
// vtracer (linked) and fake tools written by the test, plus a folder for
// sources and results.
class ModelFixture {
public:
    ModelFixture();
    ~ModelFixture();

    // Writes bin/name as a shell script.
    void addScript(const QString& name, const QByteArray& body) const;
    // Links the build's real tool into the fake bin.
    void useRealTool(const QString& name) const;
    // A stand-in for the cut-out model program: the dark parts of a picture
    // are its subject (ImageMagick writes the 16-bit mask), so the model's
    // logic is tested without running the network.
    void fakeSubjectModel() const;

    // A picture written as PNG into the source folder.
    QString writePicture(const QString& name, const QImage& image) const;
    static QImage gradient(int width, int height);

    QString sources() const;
    QString bin() const;
    QStringList filesIn(const QString& folder) const;
    // Work folders of the model's private temporary area still present.
    int temporaryFolders() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs the event loop until `done` holds or `seconds` pass; returns done().
bool waitFor(const std::function<bool()>& done, double seconds = 30);

// Children of this process still running (from /proc).
int childProcesses();
