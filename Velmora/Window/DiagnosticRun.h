#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace velmora {
class WindowApp;
}

namespace velmora::Diagnostics {

// The main window of a diagnostic run, shown, without desktop services and
// with its preferences in `folder`; null, after saying so on standard
// error under the run's name, when it does not load.
std::unique_ptr<WindowApp> showWindow(const QString& folder, const char* run);

// Runs the event loop for this long.
void settle(int ms);
// Runs the event loop until `done` holds; false when the time ran out.
bool waitFor(const std::function<bool()>& done, int timeoutMs);

// Points this process's Downloads folder at `folder`: results of sources in
// temporary folders go there, and a diagnostic run must not leave files in
// the user's own Downloads.
bool redirectDownloads(const QString& folder);

// Children of this process that still exist (zombies included: one not
// yet reaped counts as left behind).
int childProcessCount();
// Resident memory of this process, in bytes; 0 when unknown.
qint64 residentBytes();
// The steps' working folders that exist now.
QStringList workFolders();

// Counts the warnings and errors Qt and the QML engine report while it
// lives, and keeps the first few for the report. The offscreen platform's
// notices that it cannot raise windows or pass size hints are not counted.
class WarningCounter {
public:
    WarningCounter();
    ~WarningCounter();
    WarningCounter(const WarningCounter&) = delete;
    WarningCounter& operator=(const WarningCounter&) = delete;

    int count() const;
    QStringList first() const;
};

}  // namespace velmora::Diagnostics
