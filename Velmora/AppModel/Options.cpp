/*
 * Maps each option enum to a raw string and to a user-facing title from Texts, and each print
 * format to a short label as well. Every switch names each enumerator it handles; any other value
 * leaves the switch and yields an empty string, which callers receive as-is.
 */
#include "Velmora/AppModel/Options.h"

#include "Velmora/AppModel/Texts.h"

// The raw strings spell the enumerator names, so they stay independent of the language of the
// user-facing texts.
QString rawValue(FitMode mode)
{
    switch (mode) {
    case FitMode::fill: return QStringLiteral("fill");
    case FitMode::fit: return QStringLiteral("fit");
    }
    return {};
}

QString rawValue(PrintFormat format)
{
    switch (format) {
    case PrintFormat::png: return QStringLiteral("png");
    case PrintFormat::cmykTiff: return QStringLiteral("cmykTiff");
    case PrintFormat::cmykJpeg: return QStringLiteral("cmykJpeg");
    }
    return {};
}

QString rawValue(VectorColor color)
{
    switch (color) {
    case VectorColor::color: return QStringLiteral("color");
    case VectorColor::bw: return QStringLiteral("bw");
    }
    return {};
}

QString rawValue(VectorDetail detail)
{
    switch (detail) {
    case VectorDetail::simple: return QStringLiteral("simple");
    case VectorDetail::normal: return QStringLiteral("normal");
    case VectorDetail::fine: return QStringLiteral("fine");
    }
    return {};
}

// Titles come from Texts, so wording changes stay out of this mapping.
QString title(FitMode mode)
{
    switch (mode) {
    case FitMode::fill: return Texts::fitFill;
    case FitMode::fit: return Texts::fitFit;
    }
    return {};
}

QString title(PrintFormat format)
{
    switch (format) {
    case PrintFormat::png: return Texts::formatPngMenu;
    case PrintFormat::cmykTiff: return Texts::formatCmykTiffMenu;
    case PrintFormat::cmykJpeg: return Texts::formatCmykJpegMenu;
    }
    return {};
}

QString title(VectorColor color)
{
    switch (color) {
    case VectorColor::color: return Texts::vectorColorColor;
    case VectorColor::bw: return Texts::vectorColorBw;
    }
    return {};
}

QString title(VectorDetail detail)
{
    switch (detail) {
    case VectorDetail::simple: return Texts::vectorDetailSimple;
    case VectorDetail::normal: return Texts::vectorDetailNormal;
    case VectorDetail::fine: return Texts::vectorDetailFine;
    }
    return {};
}

// Print formats alone also have a short label, kept apart from their menu titles.
QString shortLabel(PrintFormat format)
{
    switch (format) {
    case PrintFormat::png: return Texts::formatPngShort;
    case PrintFormat::cmykTiff: return Texts::formatCmykTiffShort;
    case PrintFormat::cmykJpeg: return Texts::formatCmykJpegShort;
    }
    return {};
}
