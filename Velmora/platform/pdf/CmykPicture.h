#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <functional>

namespace velmora {

// Samples coded for a PDF stream, as its filter decodes them.
struct CodedSamples {
    enum class Filter { flate, lzw };
    Filter filter = Filter::flate;
    // Each row was differenced sample by sample before coding (TIFF's
    // predictor 2).
    bool differenced = false;
    QByteArray bytes;
    // Makes the coded samples piece by piece instead, when they are not held
    // whole.
    std::function<void(const std::function<void(QByteArrayView)>& piece)> write;

    bool isEmpty() const { return bytes.isEmpty() && !write; }

    // `length` bytes compressed for /FlateDecode.
    static CodedSamples flate(const char* samples, std::size_t length);
};

// A picture of 8-bit CMYK samples (0 = no ink), four per pixel, rows from the
// top, in the colour space of its ICC profile.
struct CmykPicture {
    int width = 0;
    int height = 0;
    QByteArray samples;     // width × height × 4 bytes; empty once coded
    QByteArray iccProfile;  // a CMYK profile
    CodedSamples coded;     // the samples for a PDF stream, after compress() or as a TIFF held them

    // True when the sizes agree and the profile is a CMYK one.
    bool isValid() const;

    // Compresses the samples for a PDF page and lets them go, so that a
    // print-sized picture is not held twice, raw and compressed, while the
    // document is written.
    void compress();
};

}  // namespace velmora
