#pragma once

#include <QString>
#include <QStringList>

namespace velmora::AboutCheck {

struct Findings {
    QStringList lines;     // the whole report
    QStringList problems;  // what makes the check fail
};

// Compares the About list with a bundle: every row needs a non-empty
// licence text in Licenses/, and every file the bundle ships and every
// library its executables link (beyond the operating system's own) must
// belong to a row.
Findings check(const QString& bundleRoot);

// The --check-about run over this executable's bundle; true when it passes.
bool run();

}  // namespace velmora::AboutCheck
