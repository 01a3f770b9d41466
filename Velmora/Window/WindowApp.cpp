/*
 * Builds and wires the running application. The constructor makes the platform services through
 * makeServices, the AppModel that receives them as plain pointers, the QML adapter over that model
 * and the About data. load then creates the QML engine, publishes the adapter, the dialogs, this
 * object and the About data to the root context, and loads the main window. The undo lookup and
 * openFiles both find that window through mainWindow, and showAbout adds a second window to the
 * same engine when first needed.
 */
#include "Velmora/Window/WindowApp.h"

#include "Velmora/Window/AboutInfo.h"
#include "Velmora/Window/WindowDialogs.h"
#include "Velmora/Window/WindowModel.h"
#include "Velmora/platform/Bell.h"
#include "Velmora/platform/Bundle.h"
#include "Velmora/platform/FileRevealer.h"
#include "Velmora/platform/Notifier.h"
#include "Velmora/platform/Preferences.h"
#include "Velmora/platform/UndoManager.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>

namespace velmora {

namespace {

// Main.qml must produce a QQuickWindow whose objectName is "main"; mainWindow, and so the result
// of load, depends on it.
const QString mainQml = QStringLiteral("qrc:/qt/qml/Velmora/Window/Main.qml");
const QString aboutQml = QStringLiteral("qrc:/qt/qml/Velmora/Window/AboutWindow.qml");
// Tried in this order; the family of the first file that registers becomes the interface font.
const QString interfaceFontFiles[] = {QStringLiteral("NanumGothic-Regular.ttf"),
                                      QStringLiteral("NanumGothic-Bold.ttf")};

}  // namespace

// Owns the platform implementations that the model only points to; the key monitor is left to Qt's
// parent-child ownership.
struct WindowApp::Services {
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<FileRevealer> revealer;
    std::unique_ptr<Bell> bell;
    std::unique_ptr<Preferences> preferences;
    ApplicationKeyMonitor* keyMonitor = nullptr;  // a child of the WindowApp
};

// m_services and m_dialogs are created in the initializer list because makeServices fills the
// first and hands out the second; the adapter comes after the model because it holds a reference
// to it.
WindowApp::WindowApp(const Options& options, QObject* parent)
    : QObject(parent), m_services(std::make_unique<Services>()), m_dialogs(new WindowDialogs(this)) {
    m_model = std::make_unique<AppModel>(makeServices(options));
    m_adapter = new WindowModel(*m_model, this);
    m_aboutInfo = new AboutInfo(this);
}

WindowApp::~WindowApp() {
    // Windows first: their bindings read the adapter and the model.
    delete m_about;
    m_engine.reset();
}

// Without desktop services the notifier, revealer and bell are not set. An explicit preferences
// file is used either way, and the user's settings only with desktop services; otherwise the model
// gets a null preferences pointer.
ModelServices WindowApp::makeServices(const Options& options) {
    ModelServices services;
    if (options.desktopServices) {
        m_services->notifier = std::make_unique<DesktopNotifier>();
        m_services->revealer = std::make_unique<DesktopFileRevealer>();
        m_services->bell = std::make_unique<SystemBell>();
        services.notifier = m_services->notifier.get();
        services.revealer = m_services->revealer.get();
        services.bell = m_services->bell.get();
    }
    if (!options.preferencesFile.isEmpty())
        m_services->preferences = std::make_unique<SettingsPreferences>(options.preferencesFile);
    else if (options.desktopServices)
        m_services->preferences = std::make_unique<SettingsPreferences>();
    services.preferences = m_services->preferences.get();
    m_services->keyMonitor = new ApplicationKeyMonitor(this);
    services.keyMonitor = m_services->keyMonitor;
    services.dialogs = m_dialogs;
    // Looked up on each call: the focused window, else the main window, and null before load has
    // created one.
    services.activeUndoManager = [this]() -> UndoManager* {
        QWindow* window = QGuiApplication::focusWindow();
        if (!window) window = mainWindow();
        return window ? UndoManager::forWindow(window) : nullptr;
    };
    return services;
}

// Each file is registered, but only the first family found is kept, at 10 points; without the
// Fonts folder or any family the application font stays unchanged.
void WindowApp::useBundledFonts() {
    const auto folder = Bundle::resourceDir(QStringLiteral("Fonts"));
    QString family;
    for (const QString& file : interfaceFontFiles) {
        if (!folder) break;
        const int id = QFontDatabase::addApplicationFont(QDir(*folder).filePath(file));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty()) family = families.first();
    }
    if (family.isEmpty()) return;
    QFont font(family);
    font.setPointSizeF(10);
    QGuiApplication::setFont(font);
}

// The context properties are set before loading so the QML's first bindings find them; the key
// monitor is installed only once the main window exists.
bool WindowApp::load() {
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlContext* context = m_engine->rootContext();
    context->setContextProperty(QStringLiteral("app"), m_adapter);
    context->setContextProperty(QStringLiteral("dialogs"), m_dialogs);
    context->setContextProperty(QStringLiteral("shell"), this);
    context->setContextProperty(QStringLiteral("aboutInfo"), m_aboutInfo);
    m_engine->load(QUrl(mainQml));
    QQuickWindow* window = mainWindow();
    if (!window) return false;
    m_model->installKeyMonitor();
    return true;
}

QQuickWindow* WindowApp::mainWindow() const {
    if (!m_engine) return nullptr;
    for (QObject* root : m_engine->rootObjects())
        if (auto* window = qobject_cast<QQuickWindow*>(root); window && window->objectName() == QStringLiteral("main"))
            return window;
    return nullptr;
}

void WindowApp::openFiles(const QStringList& paths) {
    if (!paths.isEmpty()) m_model->open(paths.first());
    // Handed over by a later start: the window comes to the front.
    QQuickWindow* window = mainWindow();
    if (!window || !window->isVisible() || QGuiApplication::platformName() == QStringLiteral("offscreen")) return;
    window->raise();
    window->requestActivate();
}

void WindowApp::showAbout() {
    if (!m_about) {
        // Created in the engine's root context so the About window sees the same context
        // properties, aboutInfo among them; load must have run first. On failure m_about stays
        // null, so the next call tries again.
        QQmlComponent component(m_engine.get(), QUrl(aboutQml));
        QObject* object = component.create(m_engine->rootContext());
        m_about = qobject_cast<QQuickWindow*>(object);
        if (!m_about) {
            qWarning().noquote() << component.errorString();
            delete object;
            return;
        }
    }
    m_about->show();
    m_about->raise();
    m_about->requestActivate();
}

}  // namespace velmora
