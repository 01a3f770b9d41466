/*
 * Turns the document Qt drew, as read into qpdf, into a PDF/X-4 file by editing it in place. Every
 * existing indirect object it edits is reported to PdfUpdate, so that the incremental update
 * writes it; objects made here are new and are written without a note. finish tags embedded font
 * subsets, ensures a trailer ID and replaces the Info dictionary. It also adds XMP metadata and an
 * output intent, whose profile reuses a background picture's profile stream when the bytes match,
 * and sets the catalogue. It must run before PdfUpdate::write.
 */
#include "Velmora/platform/pdf/PdfX4.h"

#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/pdf/IccDescription.h"
#include "Velmora/platform/pdf/PdfUpdate.h"
#include "Velmora/platform/pdf/PdfXmp.h"

#include <QCryptographicHash>
#include <QUuid>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

const QString creator = QStringLiteral("Velmora");

// The same string goes into both Info and XMP, so the two agree; it carries the runtime Qt and
// qpdf versions.
QString producer() {
    return QStringLiteral("Velmora (Qt %1, qpdf %2)")
        .arg(QString::fromLatin1(qVersion()), QString::fromStdString(QPDF::QPDFVersion()));
}

QPDFObjectHandle text(const QString& value) { return QPDFObjectHandle::newUnicodeString(value.toStdString()); }

std::string withoutTag(const std::string& name) {
    // "/ABCDEF+Name" → "Name"
    std::string_view bare(name);
    if (!bare.empty() && bare.front() == '/') bare.remove_prefix(1);
    // "/ABCDEF+Arial" loses its slash, is 12 characters long, has '+' at index 6 and six capitals
    // before it, so it becomes "Arial"; "/Arial" becomes "Arial" and "Ab+Arial" is kept.
    if (bare.size() > 7 && bare[6] == '+' &&
        std::all_of(bare.begin(), bare.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
        bare.remove_prefix(7);
    return std::string(bare);
}

// Names every embedded font as the subset it is: the same tag on the font,
// its descendant and its descriptor.
void tagSubsets(QPDF& pdf, PdfUpdate& update) {
    for (QPDFObjectHandle font : pdf.getAllObjects()) {
        if (!font.isDictionary() || !font.getKey("/Type").isNameAndEquals("/Font")) continue;
        QPDFObjectHandle described = font;
        // A Type0 font carries its descriptor on its descendant CIDFont; a Type0 font without
        // exactly one descendant is skipped.
        if (font.getKey("/Subtype").isNameAndEquals("/Type0")) {
            QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
            if (!descendants.isArray() || descendants.getArrayNItems() != 1) continue;
            described = descendants.getArrayItem(0);
        }
        QPDFObjectHandle descriptor = described.getKey("/FontDescriptor");
        if (!descriptor.isDictionary()) continue;
        QPDFObjectHandle file;
        // The last of these keys that holds a stream wins.
        for (const char* key : {"/FontFile2", "/FontFile3", "/FontFile"})
            if (descriptor.getKey(key).isStream()) file = descriptor.getKey(key);
        if (!file.isInitialized()) continue;  // not embedded: nothing to tag
        // The raw, still compressed bytes are hashed, so identical embedded data always gives the
        // same tag.
        const std::shared_ptr<Buffer> data = file.getRawStreamData();
        const std::string bytes(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        QPDFObjectHandle baseName = descriptor.getKey("/FontName");
        // Any tag already present is stripped first, so tagging twice does not stack tags.
        const std::string bare =
            withoutTag(baseName.isName() ? baseName.getName() : font.getKey("/BaseFont").getName());
        std::string name = "/";
        name.append(PdfX4::subsetTag(bytes, bare)).append(1, '+').append(bare);
        const QPDFObjectHandle tagged = QPDFObjectHandle::newName(name);
        // For a simple font `described` is the font itself, so it gets the same name twice.
        for (QPDFObjectHandle object : {font, described}) {
            object.replaceKey("/BaseFont", tagged);
            update.changed(object);
        }
        descriptor.replaceKey("/FontName", tagged);
        update.changed(descriptor);
    }
}

// A picture's profile stream that holds the profile already, unfiltered, so
// that a print's profile is in the file once.
QPDFObjectHandle profileInPictures(QPDF& pdf, const QByteArray& icc) {
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        QPDFObjectHandle xobjects = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
        if (!xobjects.isDictionary()) continue;
        for (auto& [name, picture] : xobjects.getDictAsMap()) {
            if (!picture.isStream()) continue;
            QPDFObjectHandle space = picture.getDict().getKey("/ColorSpace");
            if (!space.isArray() || space.getArrayNItems() != 2) continue;
            QPDFObjectHandle profile = space.getArrayItem(1);
            // Only unfiltered profiles are compared, since only their raw data equals the profile
            // bytes.
            if (!profile.isStream() || !profile.getDict().getKey("/Filter").isNull()) continue;
            const std::shared_ptr<Buffer> data = profile.getRawStreamData();
            if (QByteArrayView(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize())) == icc)
                return profile;
        }
    }
    // An uninitialized handle means no picture holds this profile.
    return {};
}

QPDFObjectHandle outputIntent(QPDF& pdf, const PdfPrintCondition& condition) {
    const QByteArray space = IccDescription::colourSpace(condition.profile);
    // The ICC colour space signature is four characters, so RGB carries a trailing space; any
    // other space throws before anything is added.
    const int components = space == "CMYK" ? 4 : space == "RGB " ? 3 : 0;
    if (components == 0) throw PlatformError(QStringLiteral("PDF: output profile neither CMYK nor RGB"));
    QString description = IccDescription::of(condition.profile);
    // When the profile has no readable description, a generic name fills the intent's text fields.
    if (description.isEmpty()) description = components == 4 ? QStringLiteral("CMYK") : QStringLiteral("sRGB");

    QPDFObjectHandle profile = profileInPictures(pdf, condition.profile);
    if (!profile.isInitialized()) {
        // No picture holds this profile, so it gets a stream of its own, and /N must match the
        // profile's component count.
        profile = QPDFObjectHandle::newStream(
            &pdf, std::string(condition.profile.constData(), size_t(condition.profile.size())));
        profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(components));
    }
    QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
    intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
    intent.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFX"));
    // The one description fills the identifier, the condition and the info text alike.
    intent.replaceKey("/OutputConditionIdentifier", text(description));
    intent.replaceKey("/OutputCondition", text(description));
    intent.replaceKey("/Info", text(description));
    intent.replaceKey("/DestOutputProfile", profile);
    return pdf.makeIndirectObject(intent);
}

}  // namespace

namespace PdfX4 {

std::string subsetTag(const std::string& fontData, const std::string& name) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(fontData.data(), qsizetype(fontData.size())));
    hash.addData(QByteArrayView(name.data(), qsizetype(name.size())));
    const QByteArray digest = hash.result();
    std::string tag(6, 'A');
    // Each of the first six digest bytes is taken modulo 26 as a capital letter, e.g. byte 65
    // gives 65 % 26 = 13, 'N', and byte 255 gives 21, 'V'.
    for (size_t i = 0; i < tag.size(); ++i) tag[i] = char('A' + uchar(digest[qsizetype(i)]) % 26);
    return tag;
}

void finish(QPDF& pdf, PdfUpdate& update, const PdfPrintCondition& condition) {
    tagSubsets(pdf, update);

    QPDFObjectHandle trailer = pdf.getTrailer();
    // An existing ID is kept; otherwise the same 16 random bytes make up both parts.
    if (!trailer.getKey("/ID").isArray()) {
        const QByteArray id = QUuid::createUuid().toRfc4122();
        const QPDFObjectHandle part = QPDFObjectHandle::newString(std::string(id.constData(), size_t(id.size())));
        trailer.replaceKey("/ID", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{part, part}));
    }
    QPDFObjectHandle info = trailer.getKey("/Info");
    // With no Info dictionary a new indirect one is made; noting it as changed matters only in the
    // case of an existing dictionary.
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    update.changed(info);
    // Creation and modification get the same date.
    const QString date = PdfXmp::infoDate(condition.created);
    // Every old entry is removed, so Info holds only the values that are also given to the XMP
    // packet.
    for (const std::string& key : info.getKeys()) info.removeKey(key);
    info.replaceKey("/Title", text(condition.title));
    info.replaceKey("/Creator", text(creator));
    info.replaceKey("/Producer", text(producer()));
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(date.toStdString()));
    info.replaceKey("/ModDate", QPDFObjectHandle::newString(date.toStdString()));
    info.replaceKey("/Trapped", QPDFObjectHandle::newName("/False"));
    info.replaceKey("/GTS_PDFXVersion", QPDFObjectHandle::newString("PDF/X-4"));

    // Each call makes a fresh UUID, so the two IDs passed to the packet differ.
    const auto uuid = [] { return QStringLiteral("uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces); };
    const QByteArray xmp = PdfXmp::packet({condition.title, creator, producer(), condition.created, uuid(), uuid()});
    QPDFObjectHandle metadata = QPDFObjectHandle::newStream(&pdf, std::string(xmp.constData(), size_t(xmp.size())));
    metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));

    QPDFObjectHandle root = pdf.getRoot();
    // Noting the catalogue before it is edited is enough, since nothing is written until
    // PdfUpdate::write.
    update.changed(root);
    root.replaceKey("/Metadata", metadata);
    root.replaceKey("/OutputIntents",
                    QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{outputIntent(pdf, condition)}));
    // The catalogue's /Version sets the file's version to 1.6.
    root.replaceKey("/Version", QPDFObjectHandle::newName("/1.6"));
    // Form, open action and name tree entries are dropped from the catalogue.
    root.removeKey("/AcroForm");
    root.removeKey("/OpenAction");
    root.removeKey("/Names");
}

}  // namespace PdfX4

}  // namespace velmora
