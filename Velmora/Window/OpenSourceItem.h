#pragma once

#include <QList>
#include <QString>

namespace velmora {

// One component that this build of Velmora ships or links, as the About
// window lists it. `file` is the base name of its licence text in the
// bundle's Licenses folder.
struct OpenSourceItem {
    QString name;
    QString role;
    QString license;
    QString file;
    // Where the corresponding source is, for licences that ask for it.
    QString sourceOffer = {};

    // Every component, in the About window's order.
    static const QList<OpenSourceItem>& all();
    // The licence text (Licenses/<file>.txt, UTF-8), or a short notice that
    // it cannot be found.
    QString text() const;
};

// "버전 0.1.0 (abc1234)"; a missing value reads "-".
QString versionText(const QString& version, const QString& build);

}  // namespace velmora
