#pragma once

#include <QString>

namespace velmora::SelfTest {

struct Options {
    // Where the pictures, the results and selftest-report.txt are kept;
    // empty: a temporary folder, removed at the end.
    QString folder;
    // Leaves out the steps that need the AI upscaler (minutes on a CPU).
    bool quick = false;
};

// The --selftest run: drives every purpose end to end through the main
// window (offscreen) with the bundled tools on generated pictures, checks
// each saved file, and reports one line per step. True when every step
// that ran succeeded and the window reported no warnings.
bool run(const Options& options);

}  // namespace velmora::SelfTest
