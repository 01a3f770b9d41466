#pragma once

#include "Velmora/AppModel/AppModel.h"

#include <QObject>
#include <QStringList>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace velmora {

class AboutInfo;
class WindowDialogs;
class WindowModel;

// The running application: the platform services, the one model, its QML
// adapter and the engine that shows the main window. The same assembly
// serves the normal start, the snapshot run and the window tests.
class WindowApp : public QObject {
    Q_OBJECT

public:
    struct Options {
        // The desktop's notifier, file manager, bell and the user's
        // preferences; off, the model gets none of them (tests, snapshots).
        bool desktopServices = true;
        // Preferences in this INI file instead of the user's, when set.
        QString preferencesFile;
    };

    explicit WindowApp(const Options& options, QObject* parent = nullptr);
    ~WindowApp() override;

    // Registers the bundled fonts and makes Nanum Gothic the interface font.
    static void useBundledFonts();

    // Creates the main window; false when the QML could not be loaded.
    bool load();
    // Files handed over on start or by a later start: the first is opened,
    // the rest ignored, and the window comes to the front.
    void openFiles(const QStringList& paths);
    // Shows the About window, creating it on first use.
    Q_INVOKABLE void showAbout();

    QQuickWindow* mainWindow() const;
    QQuickWindow* aboutWindow() const { return m_about; }
    AppModel& model() { return *m_model; }
    WindowModel& adapter() { return *m_adapter; }
    WindowDialogs& dialogs() { return *m_dialogs; }
    QQmlApplicationEngine& engine() { return *m_engine; }

private:
    ModelServices makeServices(const Options& options);

    struct Services;
    std::unique_ptr<Services> m_services;
    WindowDialogs* m_dialogs = nullptr;
    std::unique_ptr<AppModel> m_model;
    WindowModel* m_adapter = nullptr;
    AboutInfo* m_aboutInfo = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_about = nullptr;
};

}  // namespace velmora
