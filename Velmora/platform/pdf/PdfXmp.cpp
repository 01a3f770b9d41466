/*
 * Builds the XMP metadata packet of a PDF/X-4 file, plus the two spellings of a date that the
 * packet and the Info dictionary share. packet fills one fixed template with the Facts and escapes
 * each text field. It gives the create, modify and metadata dates the same xmpDate value, then
 * returns UTF-8 text with blank padding and a closing trailer that marks the packet writable.
 * infoDate and xmpDate both convert to UTC first, so the two dictionaries name the same instant.
 */
#include "Velmora/platform/pdf/PdfXmp.h"

namespace velmora::PdfXmp {

// Converting to UTC before formatting is what makes the trailing Z true for any input zone; a time
// of 14:27 in a zone nine hours ahead comes out with hours and minutes 0527. Seconds are the
// finest unit, so milliseconds are dropped.
QString infoDate(const QDateTime& when) {
    return QStringLiteral("D:") + when.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("Z");
}

// The same UTC instant as infoDate, written with dashes and colons in the ISO 8601 manner, which
// is the form the XMP date fields use.
QString xmpDate(const QDateTime& when) {
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("Z");
}

QByteArray packet(const Facts& facts) {
    // toHtmlEscaped replaces <, >, & and the double quote, so a title such as "Tom & Jerry" cannot
    // break the XML around it.
    const auto text = [](const QString& value) { return value.toHtmlEscaped(); };
    // One value fills all three date fields: the %3 marker appears three times in the template,
    // and arg replaces every occurrence.
    const QString date = xmpDate(facts.created);
    // The multi-argument arg substitutes all markers in a single pass, so a title that itself
    // contains "%2" is not expanded a second time. The begin attribute holds a byte-order mark, as
    // the xpacket header expects.
    const QString xmp =
        QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                       "<rdf:Description rdf:about=\"\"\n"
                       "  xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                       "  xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                       "  xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
                       "  xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
                       "  xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">\n"
                       "<dc:format>application/pdf</dc:format>\n"
                       "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
                       "<xmp:CreatorTool>%2</xmp:CreatorTool>\n"
                       "<xmp:CreateDate>%3</xmp:CreateDate>\n"
                       "<xmp:ModifyDate>%3</xmp:ModifyDate>\n"
                       "<xmp:MetadataDate>%3</xmp:MetadataDate>\n"
                       "<pdf:Producer>%4</pdf:Producer>\n"
                       "<pdf:Trapped>False</pdf:Trapped>\n"
                       "<xmpMM:DocumentID>%5</xmpMM:DocumentID>\n"
                       "<xmpMM:InstanceID>%6</xmpMM:InstanceID>\n"
                       "<xmpMM:VersionID>1</xmpMM:VersionID>\n"
                       "<xmpMM:RenditionClass>default</xmpMM:RenditionClass>\n"
                       "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>\n"
                       "</rdf:Description>\n"
                       "</rdf:RDF>\n"
                       "</x:xmpmeta>\n")
            .arg(text(facts.title), text(facts.creator), date, text(facts.producer), text(facts.documentId),
                 text(facts.instanceId));
    // Room for editing in place, as XMP packets keep.
    return xmp.toUtf8() + QByteArray(20, ' ') + "\n<?xpacket end=\"w\"?>";
}

}  // namespace velmora::PdfXmp
