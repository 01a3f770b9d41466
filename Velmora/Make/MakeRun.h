#pragma once

#include "Velmora/Make/MakeOptions.h"

#include <QTextStream>

namespace velmora {

// Runs the jobs of a command line through the application model, one file
// after the other, the way the window would: open, set the options, wait for
// the cutout and the proof, run, wait for the end. Needs a running
// QGuiApplication on this thread.
class MakeRun {
public:
    MakeRun(const MakeOptions& options, QTextStream& out, QTextStream& err);

    // Checks what needs a tool before any work (the printer profile).
    // Returns false after writing the message.
    bool checkBeforeWork();

    // True when every file succeeded.
    bool runAll();

private:
    bool runOne(const QString& file);

    MakeOptions m_options;
    QTextStream& m_out;
    QTextStream& m_err;
};

}  // namespace velmora
