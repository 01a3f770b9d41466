/*
 * Stores string preferences in a QSettings object it owns. The object is opened either in the
 * platform's default place for the application or in a given INI file, and every write is synced
 * at once.
 */
#include "Velmora/platform/Preferences.h"

#include <QSettings>

namespace velmora {

SettingsPreferences::SettingsPreferences()
    : m_settings(std::make_unique<QSettings>(QStringLiteral("Velmora"), QStringLiteral("Velmora"))) {}

SettingsPreferences::SettingsPreferences(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsPreferences::~SettingsPreferences() = default;

std::optional<QString> SettingsPreferences::value(const QString& key) const {
    const QVariant stored = m_settings->value(key);
    // A missing key gives an invalid QVariant, and a stored value that cannot convert to a string
    // is treated as absent too.
    if (!stored.isValid() || !stored.canConvert<QString>()) return std::nullopt;
    return stored.toString();
}

void SettingsPreferences::setValue(const QString& key, const QString& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsPreferences::remove(const QString& key) {
    m_settings->remove(key);
    m_settings->sync();
}

}  // namespace velmora
