#pragma once

#include <QString>
#include <optional>

namespace velmora {

// The application's resources sit in a folder laid out like a bundle next to
// the running executable: bin/ (tools and bin/models), Fonts/, Licenses/.
class Bundle {
public:
    // Folder of the running executable, unless overridden.
    static QString root();
    // root()/name if that folder exists ("bin", "Fonts", "Licenses").
    static std::optional<QString> resourceDir(const QString& name);
    // root()/subdir/fileName if that file exists.
    static std::optional<QString> resourceFile(const QString& subdir, const QString& fileName);
    // Tests point the bundle at another folder; nullopt restores the default.
    static void setRootOverride(const std::optional<QString>& root);
};

}  // namespace velmora
