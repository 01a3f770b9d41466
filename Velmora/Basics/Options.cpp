/*
 * Maps each option case to its raw value, its display title and, for print formats, a short label.
 * The titles come from BasicsTexts; the raw values are plain names that optionFromRawValue matches
 * against.
 */
#include "Velmora/Basics/Options.h"

#include "Velmora/Basics/Texts.h"

namespace velmora {

// Each switch lists every case with no default, so a compiler can warn when a case is added to the
// enumeration without a string here.
QString rawValue(FitMode mode) {
    switch (mode) {
        case FitMode::fill: return QStringLiteral("fill");
        case FitMode::fit: return QStringLiteral("fit");
    }
    // Reached only for a value outside the declared cases.
    return {};
}

QString rawValue(PrintFormat format) {
    switch (format) {
        // These strings must stay distinct and unchanged, because optionFromRawValue finds a case
        // by comparing them; renaming one turns an earlier raw value into nullopt.
        case PrintFormat::png: return QStringLiteral("png");
        case PrintFormat::cmykTiff: return QStringLiteral("cmykTiff");
        case PrintFormat::cmykJpeg: return QStringLiteral("cmykJpeg");
    }
    return {};
}

QString rawValue(VectorColor color) {
    switch (color) {
        case VectorColor::color: return QStringLiteral("color");
        case VectorColor::bw: return QStringLiteral("bw");
    }
    return {};
}

QString rawValue(VectorDetail detail) {
    switch (detail) {
        case VectorDetail::simple: return QStringLiteral("simple");
        case VectorDetail::normal: return QStringLiteral("normal");
        case VectorDetail::fine: return QStringLiteral("fine");
    }
    return {};
}

QString title(FitMode mode) {
    switch (mode) {
        case FitMode::fill: return BasicsTexts::fitFill;
        case FitMode::fit: return BasicsTexts::fitFit;
    }
    return {};
}

QString title(PrintFormat format) {
    switch (format) {
        case PrintFormat::png: return BasicsTexts::formatPngMenu;
        case PrintFormat::cmykTiff: return BasicsTexts::formatCmykTiffMenu;
        case PrintFormat::cmykJpeg: return BasicsTexts::formatCmykJpegMenu;
    }
    return {};
}

QString title(VectorColor color) {
    switch (color) {
        case VectorColor::color: return BasicsTexts::vectorColorColor;
        case VectorColor::bw: return BasicsTexts::vectorColorBw;
    }
    return {};
}

QString title(VectorDetail detail) {
    switch (detail) {
        case VectorDetail::simple: return BasicsTexts::vectorDetailSimple;
        case VectorDetail::normal: return BasicsTexts::vectorDetailNormal;
        case VectorDetail::fine: return BasicsTexts::vectorDetailFine;
    }
    return {};
}

// A shorter text than the menu title that title(PrintFormat) returns, defined for print formats
// only.
QString shortLabel(PrintFormat format) {
    switch (format) {
        case PrintFormat::png: return BasicsTexts::formatPngShort;
        case PrintFormat::cmykTiff: return BasicsTexts::formatCmykTiffShort;
        case PrintFormat::cmykJpeg: return BasicsTexts::formatCmykJpegShort;
    }
    return {};
}

}  // namespace velmora
