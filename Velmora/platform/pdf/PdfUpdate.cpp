#include "Velmora/platform/pdf/PdfUpdate.h"

#include "Velmora/platform/PlatformError.h"

#include <QIODevice>

#include <qpdf/Pipeline.hh>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace velmora {

namespace {

// Bytes to the device, counting them for the cross-reference offsets.
class DeviceOutput : public Pipeline {
public:
    DeviceOutput(QIODevice& device, qint64 start) : Pipeline("device", nullptr), m_device(device), m_offset(start) {}

    void write(unsigned char const* data, size_t length) override {
        if (m_device.write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
            throw PlatformError(QStringLiteral("PDF: ") + m_device.errorString());
        m_offset += qint64(length);
    }
    void finish() override {}

    void text(const std::string& text) { write(reinterpret_cast<const unsigned char*>(text.data()), text.size()); }
    qint64 offset() const { return m_offset; }

private:
    QIODevice& m_device;
    qint64 m_offset;
};

// The offset of the document's last cross-reference section, from its
// closing "startxref" line.
qint64 previousCrossReference(const QByteArray& pdf) {
    const qsizetype at = pdf.lastIndexOf("startxref");
    if (at < 0) throw PlatformError(QStringLiteral("PDF: no cross-reference"));
    bool ok = false;
    const qint64 offset = pdf.mid(at + 9, 32).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= pdf.size()) throw PlatformError(QStringLiteral("PDF: no cross-reference"));
    return offset;
}

// Every indirect object the trailer leads to.
std::set<int> reachable(QPDF& pdf) {
    std::set<int> seen;
    std::vector<QPDFObjectHandle> pending{pdf.getTrailer()};
    while (!pending.empty()) {
        QPDFObjectHandle object = pending.back();
        pending.pop_back();
        if (object.isIndirect() && !seen.insert(object.getObjectID()).second) continue;
        if (object.isStream()) {
            pending.push_back(object.getDict());
        } else if (object.isArray()) {
            for (QPDFObjectHandle item : object.getArrayAsVector()) pending.push_back(item);
        } else if (object.isDictionary()) {
            for (auto& [key, value] : object.getDictAsMap()) pending.push_back(value);
        }
    }
    return seen;
}

std::string objectHeader(const QPDFObjGen& id) {
    return std::to_string(id.getObj()) + " " + std::to_string(id.getGen()) + " obj\n";
}

// Writes an object; a stream's data goes out once, as stored (neither
// decoded nor compressed again), its length in an object of its own after
// it, numbered `lengthObject`. Returns whether that object was written.
bool writeObject(QPDFObjectHandle object, DeviceOutput& out, const QPDFObjGen& lengthObject,
                 std::map<int, std::pair<int, qint64>>& offsets) {
    out.text(objectHeader(object.getObjGen()));
    if (!object.isStream()) {
        out.text(object.unparseResolved() + "\nendobj\n");
        return false;
    }
    QPDFObjectHandle dict = object.getDict();
    dict.removeKey("/Length");
    // A reference to an object yet to come, which qpdf cannot hold.
    const std::string entries = dict.unparseResolved();  // "<< … >>"
    out.text("<< /Length " + std::to_string(lengthObject.getObj()) + " " + std::to_string(lengthObject.getGen()) +
             " R" + entries.substr(2) + "\nstream\n");
    const qint64 start = out.offset();
    object.pipeStreamData(&out, 0, qpdf_dl_none);
    const qint64 length = out.offset() - start;
    out.text("\nendstream\nendobj\n");
    offsets[lengthObject.getObj()] = {lengthObject.getGen(), out.offset()};
    out.text(objectHeader(lengthObject) + std::to_string(length) + "\nendobj\n");
    return true;
}

// One cross-reference section: subsections of consecutive object numbers,
// each entry exactly 20 bytes. An offset of −1 marks a freed object, whose
// generation is the one its number would be used with next.
std::string crossReference(const std::map<int, std::pair<int, qint64>>& offsets) {
    std::string xref = "xref\n";
    for (auto run = offsets.begin(); run != offsets.end();) {
        auto end = std::next(run);
        while (end != offsets.end() && end->first == std::prev(end)->first + 1) ++end;
        xref += std::to_string(run->first) + " " + std::to_string(std::distance(run, end)) + "\n";
        for (; run != end; ++run) {
            char entry[32];
            if (run->second.second < 0)  // the free list is left unlinked: nothing reuses the numbers
                std::snprintf(entry, sizeof entry, "%010d %05d f \n", 0, run->second.first);
            else
                std::snprintf(entry, sizeof entry, "%010lld %05d n \n", static_cast<long long>(run->second.second),
                              run->second.first);
            xref += entry;
        }
    }
    return xref;
}

}  // namespace

PdfUpdate::PdfUpdate(QPDF& pdf, const QByteArray& original) : m_pdf(pdf), m_original(original) {
    for (const QPDFObjectHandle& object : pdf.getAllObjects())
        m_firstNew = std::max(m_firstNew, object.getObjectID() + 1);
}

void PdfUpdate::changed(const QPDFObjectHandle& object) {
    if (object.isIndirect()) m_changed.insert(object.getObjGen());
}

void PdfUpdate::write(QIODevice& device) {
    const qint64 previous = previousCrossReference(m_original);
    QPDFObjectHandle trailer = m_pdf.getTrailer();

    DeviceOutput out(device, 0);
    out.write(reinterpret_cast<const unsigned char*>(m_original.constData()), size_t(m_original.size()));
    if (!m_original.endsWith('\n')) out.text("\n");

    std::map<int, std::pair<int, qint64>> offsets;  // object number → generation, offset
    const std::vector<QPDFObjectHandle> objects = m_pdf.getAllObjects();
    int size = m_firstNew;
    for (const QPDFObjectHandle& object : objects) size = std::max(size, object.getObjectID() + 1);
    for (const QPDFObjectHandle& object : objects) {
        const QPDFObjGen id = object.getObjGen();
        if (id.getObj() < m_firstNew && !m_changed.count(id)) continue;
        if (offsets.count(id.getObj())) continue;  // one object under two numbers is written once
        offsets[id.getObj()] = {id.getGen(), out.offset()};
        if (writeObject(object, out, QPDFObjGen(size, 0), offsets)) ++size;
    }

    const std::set<int> used = reachable(m_pdf);
    for (const QPDFObjectHandle& object : objects) {
        const QPDFObjGen id = object.getObjGen();
        if (id.getObj() < m_firstNew && !used.count(id.getObj()) && !offsets.count(id.getObj()))
            offsets[id.getObj()] = {id.getGen() + 1, -1};
    }

    const qint64 xrefAt = out.offset();
    std::string tail = crossReference(offsets);
    tail += "trailer\n<< /Size " + std::to_string(size) + " /Prev " + std::to_string(previous);
    for (const char* key : {"/Root", "/Info", "/ID"})
        if (trailer.hasKey(key)) tail += std::string(" ") + key + " " + trailer.getKey(key).unparse();
    tail += " >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    out.text(tail);
}

}  // namespace velmora
