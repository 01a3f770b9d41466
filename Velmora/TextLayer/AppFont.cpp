/*
 * Maps each of the six AppFont cases to its raw value, display title, PostScript name and font
 * file name, and turns a case into a QFont. registerBundled hands the bundled files to
 * FontRegistry; qFont then looks up the PostScript name there to get the family and style under
 * which Qt knows the font.
 */
#include "Velmora/TextLayer/AppFont.h"

#include "Velmora/TextLayer/FontRegistry.h"
#include "Velmora/TextLayer/RawValues.h"
#include "Velmora/TextLayer/Texts.h"
#include "Velmora/platform/Bundle.h"

namespace velmora {

// fromRawValue searches these strings through caseWithRawValue, so each must stay distinct.
QString AppFont::rawValue() const {
    switch (m_value) {
        case blackHan: return QStringLiteral("blackHan");
        case doHyeon: return QStringLiteral("doHyeon");
        case jua: return QStringLiteral("jua");
        case nanumGothic: return QStringLiteral("nanumGothic");
        case nanumMyeongjo: return QStringLiteral("nanumMyeongjo");
        case nanumPen: return QStringLiteral("nanumPen");
    }
    // Reached only for a value outside the six cases.
    return {};
}

std::optional<AppFont> AppFont::fromRawValue(const QString& raw) { return caseWithRawValue<AppFont>(raw); }

QString AppFont::displayTitle() const {
    using namespace TextLayerTexts;
    switch (m_value) {
        case blackHan: return QString::fromUtf8(fontBlackHan);
        case doHyeon: return QString::fromUtf8(fontDoHyeon);
        case jua: return QString::fromUtf8(fontJua);
        case nanumGothic: return QString::fromUtf8(fontNanumGothic);
        case nanumMyeongjo: return QString::fromUtf8(fontNanumMyeongjo);
        case nanumPen: return QString::fromUtf8(fontNanumPen);
    }
    return {};
}

QString AppFont::postScriptName() const {
    switch (m_value) {
        case blackHan: return QStringLiteral("BlackHanSans-Regular");
        case doHyeon: return QStringLiteral("DoHyeon-Regular");
        case jua: return QStringLiteral("Jua-Regular");
        case nanumGothic: return QStringLiteral("NanumGothicExtraBold");
        case nanumMyeongjo: return QStringLiteral("NanumMyeongjoBold");
        case nanumPen: return QStringLiteral("NanumPen-Regular");
    }
    return {};
}

// Differs from postScriptName for nanumGothic, nanumMyeongjo and nanumPen: the file name finds the
// file, the PostScript name finds the face.
QString AppFont::fileName() const {
    switch (m_value) {
        case blackHan: return QStringLiteral("BlackHanSans-Regular");
        case doHyeon: return QStringLiteral("DoHyeon-Regular");
        case jua: return QStringLiteral("Jua-Regular");
        case nanumGothic: return QStringLiteral("NanumGothic-ExtraBold");
        case nanumMyeongjo: return QStringLiteral("NanumMyeongjo-Bold");
        case nanumPen: return QStringLiteral("NanumPenScript-Regular");
    }
    return {};
}

const QStringList& AppFont::fileNames() {
    // Built once on the first call, in allCases order; a function-local static is initialised
    // thread-safely in C++.
    static const QStringList names = [] {
        QStringList list;
        for (auto font : allCases) list.append(AppFont(font).fileName());
        return list;
    }();
    return names;
}

void AppFont::registerBundled() {
    // registerOnce does its work only the first time, so a later call does nothing even if the
    // folder has appeared since.
    FontRegistry::shared().registerOnce(Bundle::resourceDir(QStringLiteral("Fonts")), fileNames());
}

QFont AppFont::qFont(int pixelSize) const {
    QFont font;
    // Example: nanumGothic looks up "NanumGothicExtraBold", which FontRegistry took from the font
    // file's name table, and uses the family and style Qt read from that file.
    if (const auto face = FontRegistry::shared().face(postScriptName())) {
        font.setFamily(face->family);
        font.setStyleName(face->style);
    } else {
        // Unknown to us: let the system substitute for the PostScript name.
        font.setFamily(postScriptName());
    }
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace velmora
