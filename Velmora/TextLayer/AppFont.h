#pragma once

#include <QFont>
#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace velmora {

// The six fonts of the application. Lines ask for a font by its PostScript
// name; the files live in the bundle's Fonts folder under their file names.
// For three fonts the two names differ, and both are used exactly as listed.
class AppFont {
public:
    enum Value : unsigned char { blackHan, doHyeon, jua, nanumGothic, nanumMyeongjo, nanumPen };
    static constexpr std::array<Value, 6> allCases{blackHan, doHyeon, jua, nanumGothic, nanumMyeongjo, nanumPen};

    constexpr AppFont(Value v = blackHan) : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    QString rawValue() const;
    static std::optional<AppFont> fromRawValue(const QString& raw);
    QString displayTitle() const;
    QString postScriptName() const;
    // File name without the "ttf" extension.
    QString fileName() const;

    // The six file names, in case order.
    static const QStringList& fileNames();

    // Makes the bundled font files available to this process. The first call
    // does the work; later calls, from any thread, return at once. Missing
    // files are skipped and the font manager's failures ignored.
    static void registerBundled();

    // The font with this font's PostScript name at the given pixel size. When
    // that font is not available the system's substitute is returned.
    QFont qFont(int pixelSize) const;

private:
    Value m_value;
};

inline size_t qHash(AppFont v, size_t seed = 0) noexcept { return ::qHash(int(AppFont::Value(v)), seed); }

}  // namespace velmora
