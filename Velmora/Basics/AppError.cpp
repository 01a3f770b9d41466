/*
 * Builds each kind of failure through a factory that fixes what its payload holds, and turns it
 * into the user's text on demand. The UTF-8 copy is made once in the constructor, so what() can
 * hand out a pointer that stays valid as long as the error object does.
 */
#include "Velmora/Basics/AppError.h"

#include "Velmora/Basics/Texts.h"

namespace velmora {

AppError::AppError(Kind kind, const QString& payload) : m_kind(kind), m_payload(payload) {
    m_utf8 = description().toUtf8();
}

AppError AppError::toolMissing(const QString& name) { return {Kind::toolMissing, name}; }
AppError AppError::toolFailed(const QString& name) { return {Kind::toolFailed, name}; }
AppError AppError::toolMessage(const QString& message) { return {Kind::toolMessage, message}; }
AppError AppError::cannotOpen() { return {Kind::cannotOpen, {}}; }
AppError AppError::cannotSave() { return {Kind::cannotSave, {}}; }
AppError AppError::noSubject() { return {Kind::noSubject, {}}; }

QString AppError::description() const {
    switch (m_kind) {
        case Kind::toolMissing: return m_payload + BasicsTexts::toolMissingSuffix;
        case Kind::toolFailed: return m_payload + BasicsTexts::toolFailedSuffix;
        case Kind::toolMessage: return m_payload;
        case Kind::cannotOpen: return BasicsTexts::cannotOpen;
        case Kind::cannotSave: return BasicsTexts::cannotSave;
        case Kind::noSubject: return BasicsTexts::noSubject;
    }
    // Reached only for a Kind value outside the listed ones; the payload is then shown as it is.
    return m_payload;
}

QString errorDescription(const std::exception& error) {
    // AppError is tried before PlatformError; any other exception falls back to its what() read as
    // UTF-8.
    if (const auto* app = dynamic_cast<const AppError*>(&error)) return app->description();
    if (const auto* platform = dynamic_cast<const PlatformError*>(&error)) return platform->description();
    return QString::fromUtf8(error.what());
}

}  // namespace velmora
