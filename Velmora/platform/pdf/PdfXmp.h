#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace velmora::PdfXmp {

struct Facts {
    QString title;
    QString creator;
    QString producer;
    QDateTime created;
    QString documentId;  // "uuid:…"
    QString instanceId;  // "uuid:…"
};

// The XMP packet of a PDF/X-4 file, in step with its Info dictionary:
// title, creator tool, producer, dates, trapping, the PDF/X version and
// the document's identity.
QByteArray packet(const Facts& facts);

// A date as the Info dictionary writes it ("D:20261214052700Z") and as XMP
// does ("2026-12-14T05:27:00Z"): the same instant, in UTC.
QString infoDate(const QDateTime& when);
QString xmpDate(const QDateTime& when);

}  // namespace velmora::PdfXmp
