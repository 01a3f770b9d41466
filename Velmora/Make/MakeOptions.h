#pragma once

#include "Velmora/AppModel/TextPreset.h"
#include "Velmora/Basics/Options.h"
#include "Velmora/Basics/Purpose.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace velmora {

// velmora-make's command line: one purpose, its options, and the files.
struct MakeOptions {
    Purpose purpose = Purpose::print(PrintPreset::all().first());
    std::optional<bool> landscape;  // none: as the picture is
    FitMode fit = FitMode::fill;
    QPointF focus{0.5, 0.5};
    bool bleed = true;
    PrintFormat format = PrintFormat::png;
    std::optional<QString> profile;
    bool removeBackground = false;
    VectorColor color = VectorColor::color;
    VectorDetail detail = VectorDetail::normal;
    std::optional<QString> textFile;
    QList<TextPreset> textPresets;
    bool pdf = false;  // a PDF beside every print
    bool proof = false;
    std::optional<QString> outputFolder;
    QStringList files;
};

struct MakeUsageError {
    QString message;
};
struct MakeHelp {};

// Parses the arguments after the program name. Nothing is checked on disk
// but the presence of the files named.
std::variant<MakeOptions, MakeUsageError, MakeHelp> parseMakeArguments(const QStringList& arguments);

// The text of --help.
QString makeHelpText();

}  // namespace velmora
