#include "Velmora/platform/pdf/PdfImages.h"

#include "Velmora/platform/Bitmap.h"

#include <string>

namespace velmora {

namespace {

QPDFObjectHandle imageStream(QPDF& pdf, std::string samples, int width, int height, QPDFObjectHandle colorSpace) {
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, samples);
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

QPDFObjectHandle rgb(QPDF& pdf, const QImage& picture) {
    const QImage straight = Bitmap::toSrgb(picture).convertToFormat(QImage::Format_RGBA8888);
    const int width = straight.width();
    const int height = straight.height();
    std::string colour;
    std::string alpha;
    colour.reserve(size_t(width) * size_t(height) * 3);
    alpha.reserve(size_t(width) * size_t(height));
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        const uchar* row = straight.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar* p = row + 4 * x;
            colour.append(reinterpret_cast<const char*>(p), 3);
            alpha.push_back(char(p[3]));
            opaque = opaque && p[3] == 255;
        }
    }
    QPDFObjectHandle image =
        imageStream(pdf, std::move(colour), width, height, QPDFObjectHandle::newName("/DeviceRGB"));
    if (!opaque) {
        QPDFObjectHandle mask =
            imageStream(pdf, std::move(alpha), width, height, QPDFObjectHandle::newName("/DeviceGray"));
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
    return imageStream(pdf, std::string(picture.samples.constData(), size_t(picture.samples.size())), picture.width,
                       picture.height, colorSpace);
}

}  // namespace PdfImages

}  // namespace velmora
