#pragma once

#include "Velmora/Make/MakeOptions.h"

#include <QTextStream>

#include <functional>

namespace velmora {

class AppModel;
class StopSignals;

// Runs the jobs of a command line through the application model, one file
// after the other, the way the window would: open, set the options, wait for
// the cutout and the proof, run, wait for the end. Needs a running
// QGuiApplication on this thread.
//
// With `stops`, a stop signal cancels the file at hand the way the window's
// cancel button would (its tool ended, its working files and any result it
// placed removed) and no further file is begun.
class MakeRun {
public:
    MakeRun(const MakeOptions& options, QTextStream& out, QTextStream& err, const StopSignals* stops = nullptr);

    // Checks what needs a tool before any work (the printer profile).
    // Returns false after writing the message.
    bool checkBeforeWork();

    // True when every file succeeded.
    bool runAll();

    // The signal that stopped the run, 0 when none did.
    int stoppedBy() const;

private:
    bool runOne(const QString& file);
    bool runJob(AppModel& model, const QString& file);
    // Runs the event loop until `done` holds or a stop is requested.
    void waitUntil(AppModel& model, const std::function<bool()>& done);

    MakeOptions m_options;
    QTextStream& m_out;
    QTextStream& m_err;
    const StopSignals* m_stops;
};

}  // namespace velmora
