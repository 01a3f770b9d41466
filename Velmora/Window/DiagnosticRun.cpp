/*
 * Helpers for a diagnostic run of the main window. They show the window with its preferences in a
 * given folder, run the event loop for a time or until a condition holds, and point Downloads at a
 * test folder. They also read child processes and memory from /proc and list the working folders.
 * WarningCounter installs a message handler that tallies warnings in one shared static record and
 * passes every message on to the handler installed before it.
 */
#include "Velmora/Window/DiagnosticRun.h"

#include "Velmora/Window/WindowApp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace velmora::Diagnostics {

namespace {

constexpr int keptWarnings = 5;

// Static because a Qt message handler is a plain function with no place for a pointer to a counter
// object.
struct Warnings {
    int count = 0;
    QStringList first;
    QtMessageHandler previous = nullptr;
};

Warnings& warnings() {
    static Warnings w;
    return w;
}

void countWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Warnings& w = warnings();
    // The offscreen platform says so whenever a window asks for what only a
    // desktop does (raise, size hints); that is not a fault of the window.
    const bool platformLimit = message.startsWith(QStringLiteral("This plugin does not support"));
    // Warnings, criticals and fatals are counted; debug and info messages only pass through.
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !platformLimit) {
        ++w.count;
        // All matching messages are counted, but only the first keptWarnings are kept.
        if (w.first.size() < keptWarnings) w.first << message;
    }
    // Chaining keeps whatever the earlier handler did with each message.
    if (w.previous) w.previous(type, context, message);
}

// The parent's process id from /proc/<pid>/stat; the name field may hold
// spaces and brackets, so the fields are read after its last ')'.
qint64 parentOf(const QString& statPath) {
    QFile stat(statPath);
    // −1 when the file cannot be read, for example when the process ended in the meantime.
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    if (end < 0) return -1;
    // After the last ')' come a space, the state and then the parent id. Example: "12 (a) b) S 7
    // ..." gives fields "S" and "7", so 7.
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

}  // namespace

std::unique_ptr<WindowApp> showWindow(const QString& folder, const char* run) {
    auto shell = std::make_unique<WindowApp>(WindowApp::Options{
        .desktopServices = false, .preferencesFile = QDir(folder).filePath(QStringLiteral("prefs.ini"))});
    if (!shell->load()) {
        std::fprintf(stderr, "%s: the main window did not load\n", run);
        return nullptr;
    }
    shell->mainWindow()->show();
    return shell;
}

void settle(int ms) {
    QEventLoop loop;
    // The nested loop handles events until the timer quits it after ms milliseconds.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // done is checked before the deadline, so a condition already true succeeds even with no time
    // left; otherwise it polls every 20 ms.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        settle(20);
    }
    return true;
}

bool redirectDownloads(const QString& folder) {
    const QDir root(folder);
    const QString config = root.filePath(QStringLiteral(".config"));
    const QString downloads = root.filePath(QStringLiteral("Downloads"));
    if (!QDir().mkpath(config) || !QDir().mkpath(downloads)) return false;
    // The XDG user-dirs file under the new config home names the download folder.
    QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
    if (!dirs.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // Read back as written, without unescaping.
    dirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(downloads).toUtf8());
    dirs.close();
    // Set in this process's environment; false when that fails.
    return qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
}

int childProcessCount() {
    const qint64 self = ::getpid();
    int children = 0;
    // Each numeric /proc entry is a process; those whose parent id is this process are counted.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (number && parentOf(QStringLiteral("/proc/%1/stat").arg(entry)) == self) ++children;
    }
    return children;
}

qint64 residentBytes() {
#ifdef __GLIBC__
    // Freed memory that malloc still holds (one arena per worker thread) is
    // not growth; hand it back first so the figure shows what is in use.
    malloc_trim(0);
#endif
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

QStringList workFolders() {
    QStringList found;
    const QDir temp(QDir::tempPath());
    // Both the plain folder and the one suffixed with the effective user id are searched.
    const QString bases[] = {QStringLiteral("Velmora"), QStringLiteral("Velmora-%1").arg(::geteuid())};
    for (const QString& base : bases) {
        const QDir dir(temp.filePath(base));
        // A missing folder lists nothing; hidden entries are included.
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            found << dir.filePath(name);
    }
    return found;
}

WarningCounter::WarningCounter() {
    // Each construction clears the shared tally and the kept messages.
    warnings() = {};
    warnings().previous = qInstallMessageHandler(countWarning);
}

// Puts back the handler that was installed before construction.
WarningCounter::~WarningCounter() { qInstallMessageHandler(warnings().previous); }

int WarningCounter::count() const { return warnings().count; }

QStringList WarningCounter::first() const { return warnings().first; }

}  // namespace velmora::Diagnostics
