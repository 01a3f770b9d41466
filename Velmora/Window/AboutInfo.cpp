/*
 * Serves the About window's QML with the component list, version text and licence texts, all read
 * from OpenSourceItem::all().
 */
#include "Velmora/Window/AboutInfo.h"

#include "Velmora/Window/OpenSourceItem.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace velmora {

AboutInfo::AboutInfo(QObject* parent) : QObject(parent) {}

QVariantList AboutInfo::items() {
    QVariantList list;
    // One map per item in the order of all(), so a list index is also the index licenceText
    // expects.
    for (const OpenSourceItem& item : OpenSourceItem::all())
        list << QVariantMap{{QStringLiteral("name"), item.name},
                            {QStringLiteral("role"), item.role},
                            {QStringLiteral("license"), item.license},
                            {QStringLiteral("file"), item.file},
                            {QStringLiteral("sourceOffer"), item.sourceOffer}};
    return list;
}

QString AboutInfo::version() {
    // VELMORA_BUILD_ID must be defined as a string at build time for this to compile.
    return versionText(QCoreApplication::applicationVersion(), QStringLiteral(VELMORA_BUILD_ID));
}

QString AboutInfo::licenceText(int index) {
    const auto& all = OpenSourceItem::all();
    // An out-of-range index gives an empty string instead of failing.
    if (index < 0 || index >= all.size()) return {};
    return all[index].text();
}

}  // namespace velmora
