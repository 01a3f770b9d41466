#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace velmora {

// The few string values the application remembers between runs.
class Preferences {
public:
    virtual ~Preferences() = default;
    // The stored value, or nullopt when the key has none.
    virtual std::optional<QString> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// Preferences kept by QSettings. Every change is written through at once, so
// a crash loses nothing that was set.
class SettingsPreferences : public Preferences {
public:
    // The application's own settings (organization and application "Velmora").
    SettingsPreferences();
    // Settings in this INI file only (tests, never the user's).
    explicit SettingsPreferences(const QString& iniFile);
    ~SettingsPreferences() override;

    std::optional<QString> value(const QString& key) const override;
    void setValue(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace velmora
