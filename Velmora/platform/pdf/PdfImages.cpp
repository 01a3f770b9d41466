/*
 * Builds image XObjects for page backgrounds inside a qpdf document. rgb splits a picture into an
 * RGB plane and an alpha plane, and attaches the alpha plane as a soft mask only when some pixel
 * is not fully opaque. cmyk wraps the picture's ICC profile in an ICCBased colour space. Both go
 * through imageStream, which sets the image dictionary and hands the compressed samples to a
 * Samples provider that qpdf calls only when the stream is written.
 */
#include "Velmora/platform/pdf/PdfImages.h"

#include "Velmora/platform/Bitmap.h"

#include <qpdf/Pipeline.hh>

#include <memory>
#include <string>

namespace velmora {

namespace {

// Hands coded samples to the writer without copying them, or makes them as
// they are written.
class Samples : public QPDFObjectHandle::StreamDataProvider {
public:
    // The provider is kept by the stream and runs later, at write time, so it holds its own
    // CodedSamples rather than a reference to the caller's, which in rgb is a temporary.
    explicit Samples(CodedSamples coded) : m_coded(std::move(coded)) {}
    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        const auto piece = [pipeline](QByteArrayView bytes) {
            pipeline->write(reinterpret_cast<const unsigned char*>(bytes.data()), size_t(bytes.size()));
        };
        // With a write callback the bytes are produced piece by piece straight into qpdf's
        // pipeline; otherwise the bytes prepared beforehand go out as one piece.
        if (m_coded.write)
            m_coded.write(piece);
        else
            piece(m_coded.bytes);
        // qpdf expects the provider to finish the pipeline once all of the stream's data has been
        // written.
        pipeline->finish();
    }

private:
    CodedSamples m_coded;
};

// An image XObject of 8-bit samples coded beforehand.
QPDFObjectHandle imageStream(QPDF& pdf, const CodedSamples& coded, int width, int height, int components,
                             QPDFObjectHandle colorSpace) {
    QPDFObjectHandle decodeParameters = QPDFObjectHandle::newNull();
    // Predictor 2 undoes a horizontal difference per row, so readers need the component count and
    // the row width; at 8 bits each sample is one byte.
    if (coded.differenced) {
        decodeParameters = QPDFObjectHandle::newDictionary();
        decodeParameters.replaceKey("/Predictor", QPDFObjectHandle::newInteger(2));
        decodeParameters.replaceKey("/Colors", QPDFObjectHandle::newInteger(components));
        decodeParameters.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        decodeParameters.replaceKey("/Columns", QPDFObjectHandle::newInteger(width));
    }
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
    // qpdf receives the bytes already coded; the filter name only tells readers how to decode
    // them.
    image.replaceStreamData(
        std::make_shared<Samples>(coded),
        QPDFObjectHandle::newName(coded.filter == CodedSamples::Filter::lzw ? "/LZWDecode" : "/FlateDecode"),
        decodeParameters);
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/ColorSpace", colorSpace);
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    // The picture is stretched over the page: smooth it like the raster.
    dict.replaceKey("/Interpolate", QPDFObjectHandle::newBool(true));
    return image;
}

}  // namespace

namespace PdfImages {

QPDFObjectHandle rgb(QPDF& pdf, const QImage& picture, QPDFObjectHandle colourSpace) {
    // RGBA8888 is non-premultiplied with bytes in R, G, B, A order whatever the source format, so
    // the loop below can copy colour bytes untouched by alpha.
    const QImage straight = Bitmap::toSrgb(picture).convertToFormat(QImage::Format_RGBA8888);
    const int width = straight.width();
    const int height = straight.height();
    std::string colour;
    std::string alpha;
    // The products are taken in size_t: at 30000×30000 pixels the colour plane is 2.7e9 bytes,
    // which overflows int.
    colour.reserve(size_t(width) * size_t(height) * 3);
    alpha.reserve(size_t(width) * size_t(height));
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        const uchar* row = straight.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar* p = row + 4 * x;
            colour.append(reinterpret_cast<const char*>(p), 3);
            alpha.push_back(char(p[3]));
            // One pixel below 255 is enough to make the soft mask necessary.
            opaque = opaque && p[3] == 255;
        }
    }
    QPDFObjectHandle image =
        imageStream(pdf, CodedSamples::flate(colour.data(), colour.size()), width, height, 3,
                    colourSpace.isInitialized() ? colourSpace : QPDFObjectHandle::newName("/DeviceRGB"));
    // Opaque pictures get no mask, which saves a width×height plane.
    if (!opaque) {
        QPDFObjectHandle mask = imageStream(pdf, CodedSamples::flate(alpha.data(), alpha.size()), width, height, 1,
                                            QPDFObjectHandle::newName("/DeviceGray"));
        image.getDict().replaceKey("/SMask", mask);
    }
    return image;
}

QPDFObjectHandle cmyk(QPDF& pdf, const CmykPicture& picture) {
    QPDFObjectHandle profile = QPDFObjectHandle::newStream(
        &pdf, std::string(picture.iccProfile.constData(), size_t(picture.iccProfile.size())));
    profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(4));
    profile.getDict().replaceKey("/Alternate", QPDFObjectHandle::newName("/DeviceCMYK"));
    QPDFObjectHandle colorSpace =
        QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{QPDFObjectHandle::newName("/ICCBased"), profile});
    // Samples coded beforehand are used as they stand; otherwise the raw CMYK bytes are
    // flate-compressed here.
    const CodedSamples coded = picture.coded.isEmpty()
                                   ? CodedSamples::flate(picture.samples.constData(), size_t(picture.samples.size()))
                                   : picture.coded;
    return imageStream(pdf, coded, picture.width, picture.height, 4, colorSpace);
}

}  // namespace PdfImages

}  // namespace velmora
