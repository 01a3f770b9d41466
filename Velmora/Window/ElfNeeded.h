#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velmora {

// The shared libraries an ELF executable names as needed (its DT_NEEDED
// entries), read from the file without running anything; nullopt when the
// file is not a 64-bit little-endian ELF file or its dynamic section is
// malformed. A static executable needs nothing.
std::optional<QStringList> elfNeededLibraries(const QString& path);
// The same for the bytes of such a file.
std::optional<QStringList> elfNeededLibraries(const QByteArray& bytes);

}  // namespace velmora
