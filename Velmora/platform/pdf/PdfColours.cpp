/*
 * Recolours a page that Qt has drawn so that it uses only the print condition's colour space. The
 * constructor builds that page space once: DeviceCMYK for a CMYK condition, otherwise an ICCBased
 * stream of the condition's profile. mapPage sends the page's content through ContentColours, a
 * qpdf parser callback that copies every operator except the colour ones, which it replaces with
 * swatch inks or with scn in the named page space. mapImages then rewrites the image XObjects, and
 * the page's colour space resources and transparency group are set to the page space. Anything
 * that cannot be mapped throws PlatformError through unmapped.
 */
#include "Velmora/platform/pdf/PdfColours.h"

#include "Velmora/platform/PlatformError.h"
#include "Velmora/platform/pdf/Flate.h"
#include "Velmora/platform/pdf/PdfUpdate.h"

#include <qpdf/Buffer.hh>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

namespace {

// How far a drawn colour may lie from its swatch, in 8-bit steps: the
// drawing writes the 8-bit colour as a fraction. A shadow's colour is read
// back from its compressed picture, which may stray further.
constexpr double drawnTolerance = 1.0;
constexpr double pictureTolerance = 24.0;

// The message names what was refused, such as the operands, the operator or the resource key.
[[noreturn]] void unmapped(const std::string& what) {
    throw PlatformError(QStringLiteral("PDF: ") + QString::fromStdString(what));
}

// Fixed decimals keep exponent notation, which PDF numbers do not allow, out of the content; an
// ink of 128 gives 128/255 = 0.50196, which is written "0.5020" and then "0.502".
std::string number(double value) {
    std::string text = QString::number(value, 'f', 4).toStdString();
    // Shortest form: "0.5000" → "0.5", "1.0000" → "1".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

enum class Space { gray, rgb, cmyk, other };

// Sorts a colour space into the kinds the mapper handles: an ICCBased array by its stream's /N, a
// name by its device name or the abbreviation used in inline images. Arrays of any other family
// and every other object count as other.
Space spaceOf(QPDFObjectHandle space) {
    if (space.isArray() && space.getArrayNItems() >= 1) {
        QPDFObjectHandle family = space.getArrayItem(0);
        if (family.isName() && family.getName() == "/ICCBased" && space.getArrayNItems() == 2) {
            QPDFObjectHandle stream = space.getArrayItem(1);
            // A second element that is not a stream gives n = 0, so the space counts as other.
            const int n = stream.isStream() ? stream.getDict().getKey("/N").getIntValueAsInt() : 0;
            return n == 1 ? Space::gray : n == 3 ? Space::rgb : n == 4 ? Space::cmyk : Space::other;
        }
        return Space::other;
    }
    if (!space.isName()) return Space::other;
    const std::string name = space.getName();
    if (name == "/DeviceGray" || name == "/G") return Space::gray;
    if (name == "/DeviceRGB" || name == "/RGB") return Space::rgb;
    if (name == "/DeviceCMYK" || name == "/CMYK") return Space::cmyk;
    return Space::other;
}

// Rewrites a content stream operator by operator; only the colour
// operators change.
class ContentColours : public QPDFObjectHandle::ParserCallbacks {
public:
    // Keeps a reference to `colours`, which must outlive the callback; `resources` is used to
    // resolve named colour spaces.
    ContentColours(const PdfColours& colours, bool cmyk, QPDFObjectHandle resources)
        : m_colours(colours), m_cmyk(cmyk), m_resources(resources) {}

    // Operands collect until an operator arrives. The operator is then written back unchanged or
    // replaced, and the operands are dropped.
    void handleObject(QPDFObjectHandle object) override {
        if (object.isInlineImage()) unmapped("inline image");
        if (!object.isOperator()) {
            m_operands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        // Stroking operators are the upper-case forms. Fill and stroke each keep their own current
        // space.
        const bool stroke = op == "CS" || op == "SC" || op == "SCN" || op == "RG" || op == "G" || op == "K";
        Space& current = stroke ? m_stroke : m_fill;
        if (op == "cs" || op == "CS") {
            // CMYK is refused as well: only grey and RGB colours can be looked up among the
            // swatches.
            current = m_operands.size() == 1 ? named(m_operands[0]) : Space::other;
            if (current == Space::other || current == Space::cmyk) unmapped("colour space " + unparsed());
            // Selecting a space resets the colour to that space's initial black, so the
            // replacement must state that colour at once.
            colour(0, 0, 0, stroke);  // each space starts at black
        } else if (op == "sc" || op == "scn" || op == "SC" || op == "SCN") {
            const std::vector<double> values = numbers();
            // The component count must match the current space; "0.5 sc" under grey becomes the
            // RGB colour 0.5 0.5 0.5.
            if (current == Space::gray && values.size() == 1)
                colour(values[0], values[0], values[0], stroke);
            else if (current == Space::rgb && values.size() == 3)
                colour(values[0], values[1], values[2], stroke);
            else
                unmapped("colour " + unparsed() + op);
        } else if (op == "rg" || op == "RG" || op == "g" || op == "G") {
            const std::vector<double> values = numbers();
            const bool grey = op == "g" || op == "G";
            // Checked before values is indexed below.
            if (values.size() != (grey ? 1u : 3u)) unmapped("colour " + unparsed() + op);
            current = grey ? Space::gray : Space::rgb;
            // g and rg also switch the current space, so a later sc is read in that space.
            colour(values[0], values[grey ? 0 : 1], values[grey ? 0 : 2], stroke);
        } else if (op == "k" || op == "K") {
            unmapped("device CMYK " + unparsed() + op);
        } else {
            // Every other operator is written back from its unparsed operands, one operator per
            // line.
            m_out += unparsed() + op + "\n";
        }
        m_operands.clear();
    }

    void handleEOF() override {}

    const std::string& content() const { return m_out; }

private:
    // The page's /ColorSpace resources are searched first, so a resource name resolves to its
    // definition; otherwise the name itself is read as a device space.
    Space named(QPDFObjectHandle name) {
        if (!name.isName()) return Space::other;
        QPDFObjectHandle spaces = m_resources.isDictionary() ? m_resources.getKey("/ColorSpace") : QPDFObjectHandle();
        if (spaces.isDictionary() && spaces.hasKey(name.getName())) return spaceOf(spaces.getKey(name.getName()));
        return spaceOf(name);
    }

    // Every operand must be a number; values are clamped to 0 to 1, so 1.2 reads as 1.
    std::vector<double> numbers() {
        std::vector<double> values;
        for (QPDFObjectHandle operand : m_operands) {
            if (!operand.isNumber()) unmapped("colour " + unparsed());
            values.push_back(std::clamp(operand.getNumericValue(), 0.0, 1.0));
        }
        return values;
    }

    std::string unparsed() {
        std::string text;
        for (QPDFObjectHandle operand : m_operands) text += operand.unparse() + " ";
        return text;
    }

    // For CMYK, the colour becomes the nearest swatch's four ink bytes divided by 255, followed by
    // k or K. For RGB, the page space is selected by rgbName and the components set with scn;
    // mapPage adds that name to the resources after parsing.
    void colour(double r, double g, double b, bool stroke) {
        if (m_cmyk) {
            const std::array<quint8, 4> inks = m_colours.inksOf(r, g, b, drawnTolerance);
            for (quint8 ink : inks) m_out += number(ink / 255.0) + " ";
            m_out += stroke ? "K\n" : "k\n";
        } else {
            m_out += std::string(PdfColours::rgbName) + (stroke ? " CS " : " cs ") + number(r) + " " + number(g) + " " +
                     number(b) + (stroke ? " SCN\n" : " scn\n");
        }
    }

    const PdfColours& m_colours;
    const bool m_cmyk;
    QPDFObjectHandle m_resources;
    std::vector<QPDFObjectHandle> m_operands;
    // PDF starts both fill and stroke in DeviceGray, so an sc with no cs before it is read as
    // grey.
    Space m_fill = Space::gray;
    Space m_stroke = Space::gray;
    std::string m_out;
};

// The colour a picture drawn in one colour shows where it is opaque: its
// samples averaged by the soft mask's coverage.
std::array<double, 3> coveredColour(const std::string& rgb, const std::string& mask, size_t pixels) {
    // Each pixel is weighted by its mask byte from 0 to 255: two pixels, red under 255 and blue
    // under 0, average to pure red.
    double sum[3] = {0, 0, 0};
    double weight = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const double w = uchar(mask[i]);
        for (int c = 0; c < 3; ++c) sum[c] += w * uchar(rgb[3 * i + size_t(c)]);
        weight += w;
    }
    // A fully transparent picture has no colour to read and is given black.
    if (weight <= 0) return {0, 0, 0};
    return {sum[0] / weight / 255, sum[1] / weight / 255, sum[2] / weight / 255};
}

std::string decoded(QPDFObjectHandle stream) {
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_all);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

}  // namespace

// A CMYK page needs no profile here. An RGB page embeds the condition's profile as an ICC stream
// with three components and DeviceRGB as its alternate.
PdfColours::PdfColours(QPDF& pdf, const PdfPrintCondition& condition) : m_pdf(pdf), m_condition(condition) {
    if (condition.isCmyk()) {
        m_pageSpace = QPDFObjectHandle::newName("/DeviceCMYK");
        return;
    }
    QPDFObjectHandle profile =
        QPDFObjectHandle::newStream(&pdf, std::string(condition.profile.constData(), size_t(condition.profile.size())));
    profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    profile.getDict().replaceKey("/Alternate", QPDFObjectHandle::newName("/DeviceRGB"));
    m_pageSpace =
        QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{QPDFObjectHandle::newName("/ICCBased"), profile});
}

// The nearest swatch is the one with the smallest largest-channel difference, in 8-bit steps; a
// tie keeps the earlier swatch. Grey 0.5 is 127.5 per channel, so a swatch of 128, 128, 128 lies
// 0.5 away and passes a tolerance of 1. With no swatches at all, the call always throws.
std::array<quint8, 4> PdfColours::inksOf(double r, double g, double b, double tolerance) const {
    const CmykSwatch* nearest = nullptr;
    double distance = 0;
    for (const CmykSwatch& swatch : m_condition.swatches) {
        const double d = std::max({std::abs(r * 255 - qRed(swatch.rgb)), std::abs(g * 255 - qGreen(swatch.rgb)),
                                   std::abs(b * 255 - qBlue(swatch.rgb))});
        if (!nearest || d < distance) {
            nearest = &swatch;
            distance = d;
        }
    }
    if (!nearest || distance > tolerance)
        unmapped("no inks for the colour " + number(r) + " " + number(g) + " " + number(b));
    return nearest->cmyk;
}

// The order matters: the content is parsed while the original colour space resources still resolve
// its names, and only afterwards are those resources replaced.
void PdfColours::mapPage(QPDFPageObjectHelper& page, PdfUpdate& update) {
    QPDFObjectHandle dict = page.getObjectHandle();
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Resources", resources);
    }
    update.changed(resources);

    const bool cmyk = m_condition.isCmyk();
    ContentColours content(*this, cmyk, resources);
    page.parseContents(&content);
    // The rewritten content replaces all of the page's content streams with a single new stream.
    dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&m_pdf, content.content()));

    mapImages(resources, update);

    // Only the page's own space is left to name.
    if (cmyk) {
        // DeviceCMYK needs no resource entry. Any pattern or other named space would already have
        // thrown during parsing, so both dictionaries can go.
        resources.removeKey("/ColorSpace");
    } else {
        QPDFObjectHandle spaces = QPDFObjectHandle::newDictionary();
        spaces.replaceKey(rgbName, m_pageSpace);
        resources.replaceKey("/ColorSpace", spaces);
    }
    resources.removeKey("/Pattern");

    QPDFObjectHandle group = QPDFObjectHandle::newDictionary();
    group.replaceKey("/Type", QPDFObjectHandle::newName("/Group"));
    group.replaceKey("/S", QPDFObjectHandle::newName("/Transparency"));
    // The transparency group blends in the page space, so that blending does not happen in another
    // space.
    group.replaceKey("/CS", m_pageSpace);
    dict.replaceKey("/Group", group);
}

// Every image XObject in the resources must be grey or RGB. A form XObject throws, because its own
// content is never rewritten.
void PdfColours::mapImages(QPDFObjectHandle resources, PdfUpdate& update) {
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (const std::string& key : xobjects.getKeys()) {
        QPDFObjectHandle image = xobjects.getKey(key);
        if (!image.isStream()) continue;
        QPDFObjectHandle dict = image.getDict();
        if (!dict.getKey("/Subtype").isNameAndEquals("/Image")) unmapped("drawn form " + key);
        const Space space = spaceOf(dict.getKey("/ColorSpace"));
        if (space != Space::rgb && space != Space::gray) unmapped("picture " + key);
        update.changed(image);
        if (!m_condition.isCmyk()) {
            if (space == Space::gray) unmapped("grey picture " + key);
            // On an RGB page an RGB picture keeps its samples and is given the ICC-based page
            // space.
            dict.replaceKey("/ColorSpace", m_pageSpace);
            continue;
        }
        // A CMYK page takes only pictures of one colour over a soft mask:
        // the colour becomes its inks, the mask stays.
        QPDFObjectHandle mask = dict.getKey("/SMask");
        const int width = dict.getKey("/Width").getIntValueAsInt();
        const int height = dict.getKey("/Height").getIntValueAsInt();
        // The picture needs an RGB colour space, an 8-bit mask and 8-bit samples, and the same
        // positive size for both.
        if (!mask.isStream() || space != Space::rgb || width <= 0 || height <= 0 ||
            mask.getDict().getKey("/Width").getIntValueAsInt() != width ||
            mask.getDict().getKey("/Height").getIntValueAsInt() != height ||
            dict.getKey("/BitsPerComponent").getIntValueAsInt() != 8 ||
            mask.getDict().getKey("/BitsPerComponent").getIntValueAsInt() != 8)
            unmapped("picture " + key);
        const size_t pixels = size_t(width) * size_t(height);
        const std::string samples = decoded(image);
        const std::string coverage = decoded(mask);
        // Decoded data shorter than the stated size is refused; any extra bytes are ignored.
        if (samples.size() < pixels * 3 || coverage.size() < pixels) unmapped("picture " + key);
        const std::array<double, 3> rgb = coveredColour(samples, coverage, pixels);
        const std::array<quint8, 4> inks = inksOf(rgb[0], rgb[1], rgb[2], pictureTolerance);

        // Every pixel gets the same four inks, while the untouched soft mask keeps the shape; the
        // old decode parameters are dropped with the old filter.
        std::string solid(pixels * 4, '\0');
        for (size_t i = 0; i < pixels; ++i)
            for (size_t c = 0; c < 4; ++c) solid[4 * i + c] = char(inks[c]);
        const QByteArray packed = Flate::compress(solid.data(), solid.size());
        image.replaceStreamData(std::string(packed.constData(), size_t(packed.size())),
                                QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        dict.replaceKey("/ColorSpace", m_pageSpace);
    }
}

}  // namespace velmora
