/*
 * Parses the make command's arguments into MakeOptions, a usage error or a help request. Arguments
 * that do not start with "--", and every argument after a bare "--", are input files. The rest are
 * options, some of which take a value inline after "=" or from the next argument. Each option is
 * checked as it is read, and the first bad one ends parsing; after the loop at least one file must
 * be given and every file must exist.
 */
#include "Velmora/Make/MakeOptions.h"

#include "Velmora/Basics/PrintPreset.h"
#include "Velmora/Make/Texts.h"

#include <QFileInfo>
#include <cmath>

namespace velmora {

namespace {

std::optional<PrintPreset> presetNamed(const QString& name) {
    for (const PrintPreset& preset : PrintPreset::all())
        if (preset.id.compare(name, Qt::CaseInsensitive) == 0) return preset;
    // The name "banner" is an alias for the last preset in PrintPreset::all(); it is checked after
    // the ids, so a preset whose id is "banner" wins.
    if (name.compare(QStringLiteral("banner"), Qt::CaseInsensitive) == 0) return PrintPreset::all().last();
    return std::nullopt;
}

std::optional<QPointF> focusFrom(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) return std::nullopt;
    bool okX = false, okY = false;
    const double x = parts[0].trimmed().toDouble(&okX);
    const double y = parts[1].trimmed().toDouble(&okY);
    // The negated range tests also refuse NaN, which fails every comparison; for example, "0.5, 1"
    // gives (0.5, 1) but "0.5,1.2" is refused.
    if (!okX || !okY || !(x >= 0 && x <= 1) || !(y >= 0 && y <= 1)) return std::nullopt;
    return QPointF(x, y);
}

std::optional<PrintFormat> formatFrom(const QString& text) {
    // Only lower-case names match, and tiff and jpeg both mean CMYK output.
    if (text == QLatin1String("png")) return PrintFormat::png;
    if (text == QLatin1String("tiff") || text == QLatin1String("tif")) return PrintFormat::cmykTiff;
    if (text == QLatin1String("jpeg") || text == QLatin1String("jpg")) return PrintFormat::cmykJpeg;
    return std::nullopt;
}

}  // namespace

QString makeHelpText() { return MakeTexts::help; }

std::variant<MakeOptions, MakeUsageError, MakeHelp> parseMakeArguments(const QStringList& arguments) {
    MakeOptions options;
    bool purposeGiven = false;
    bool onlyFiles = false;
    const auto usage = [](const QString& message) { return MakeUsageError{message}; };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // After "--", even arguments that look like options are taken as file names.
        if (onlyFiles || !arg.startsWith(QLatin1String("--"))) {
            options.files.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        // Options with a value take it from the next argument or after "=".
        QString name = arg;
        std::optional<QString> inlineValue;
        // Only the first "=" splits the argument: "--text=a=b.txt" gives the name "--text" and the
        // value "a=b.txt".
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0) {
            name = arg.left(eq);
            inlineValue = arg.mid(eq + 1);
        }
        static const QStringList valued = {"--print",   "--enlarge", "--fit",  "--focus",       "--format",
                                           "--profile", "--detail",  "--text", "--text-preset", "--out"};
        QString value;
        if (valued.contains(name)) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the value even when it starts with "--", and the
                // loop then skips past it.
                value = arguments[++i];
            } else {
                return usage(MakeTexts::missingValue + name);
            }
        } else if (inlineValue) {
            // A flag given a value, as in "--pdf=yes", is refused as unknown rather than having
            // its value ignored.
            return usage(MakeTexts::unknownOption + arg);
        }
        const auto bad = [&] { return usage(MakeTexts::badValue + name + QStringLiteral(" ") + value); };
        // Purposes exclude each other, so the second of --print, --enlarge, --cutout or --svg
        // fails even when it repeats the first.
        const auto setPurpose = [&](const Purpose& purpose) -> bool {
            if (purposeGiven) return false;
            purposeGiven = true;
            options.purpose = purpose;
            return true;
        };

        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            // Help ends parsing where it appears, so later arguments and the file checks are
            // skipped.
            return MakeHelp{};
        } else if (name == QLatin1String("--print")) {
            const auto preset = presetNamed(value);
            if (!preset) return bad();
            if (!setPurpose(Purpose::print(*preset))) return usage(MakeTexts::twoPurposes);
        } else if (name == QLatin1String("--enlarge")) {
            // Only the exact texts "2" and "4" are accepted, so "4.0" or " 4" fail.
            if (value != QLatin1String("2") && value != QLatin1String("4")) return bad();
            if (!setPurpose(Purpose::enlarge(value.toInt()))) return usage(MakeTexts::twoPurposes);
        } else if (name == QLatin1String("--cutout")) {
            if (!setPurpose(Purpose::cutout())) return usage(MakeTexts::twoPurposes);
        } else if (name == QLatin1String("--svg")) {
            if (!setPurpose(Purpose::vector())) return usage(MakeTexts::twoPurposes);
        } else if (name == QLatin1String("--landscape")) {
            // --landscape and --portrait may both appear, and the last one wins.
            options.landscape = true;
        } else if (name == QLatin1String("--portrait")) {
            options.landscape = false;
        } else if (name == QLatin1String("--fit")) {
            const auto fit = optionFromRawValue<FitMode>(value);
            if (!fit) return bad();
            options.fit = *fit;
        } else if (name == QLatin1String("--focus")) {
            const auto focus = focusFrom(value);
            if (!focus) return bad();
            options.focus = *focus;
        } else if (name == QLatin1String("--no-bleed")) {
            options.bleed = false;
        } else if (name == QLatin1String("--format")) {
            const auto format = formatFrom(value);
            if (!format) return bad();
            options.format = *format;
        } else if (name == QLatin1String("--profile")) {
            // The profile must be an existing file and is stored as an absolute path, while the
            // text file below is stored as given.
            if (!QFileInfo(value).isFile()) return usage(MakeTexts::missingFile + value);
            options.profile = QFileInfo(value).absoluteFilePath();
        } else if (name == QLatin1String("--remove-background")) {
            options.removeBackground = true;
        } else if (name == QLatin1String("--color")) {
            options.color = VectorColor::color;
        } else if (name == QLatin1String("--bw")) {
            options.color = VectorColor::bw;
        } else if (name == QLatin1String("--detail")) {
            const auto detail = optionFromRawValue<VectorDetail>(value);
            if (!detail) return bad();
            options.detail = *detail;
        } else if (name == QLatin1String("--text")) {
            if (!QFileInfo(value).isFile()) return usage(MakeTexts::missingFile + value);
            options.textFile = value;
        } else if (name == QLatin1String("--text-preset")) {
            const auto preset = textPresetFromRawValue(value);
            if (!preset) return bad();
            // --text-preset may repeat; each value is appended in order, and duplicates are kept.
            options.textPresets.append(*preset);
        } else if (name == QLatin1String("--pdf")) {
            options.pdf = true;
        } else if (name == QLatin1String("--proof")) {
            options.proof = true;
        } else if (name == QLatin1String("--out")) {
            if (!QFileInfo(value).isDir()) return usage(MakeTexts::notAFolder + value);
            options.outputFolder = QFileInfo(value).absoluteFilePath();
        } else {
            return usage(MakeTexts::unknownOption + arg);
        }
    }
    // File checks come after all the options, so an unknown option is reported before a missing
    // file.
    if (options.files.isEmpty()) return usage(MakeTexts::noFiles);
    for (const QString& file : options.files)
        if (!QFileInfo(file).isFile()) return usage(MakeTexts::missingFile + file);
    return options;
}

}  // namespace velmora
