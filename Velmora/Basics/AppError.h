#pragma once

#include "Velmora/platform/PlatformError.h"

#include <QByteArray>
#include <QString>
#include <exception>

namespace velmora {

// The application's own failures. Their descriptions are the Korean messages
// the user sees.
class AppError : public std::exception {
public:
    enum class Kind { toolMissing, toolFailed, toolMessage, cannotOpen, cannotSave, noSubject };

    static AppError toolMissing(const QString& name);
    static AppError toolFailed(const QString& name);
    static AppError toolMessage(const QString& message);
    static AppError cannotOpen();
    static AppError cannotSave();
    static AppError noSubject();

    Kind kind() const { return m_kind; }
    // Tool name or message for the first three kinds, empty otherwise.
    const QString& payload() const { return m_payload; }
    QString description() const;
    const char* what() const noexcept override { return m_utf8.constData(); }

    friend bool operator==(const AppError& a, const AppError& b) {
        return a.m_kind == b.m_kind && a.m_payload == b.m_payload;
    }

private:
    AppError(Kind kind, const QString& payload);

    Kind m_kind;
    QString m_payload;
    QByteArray m_utf8;
};

// The text a failure shows the user: the description of an AppError or
// PlatformError, otherwise the exception's own message.
QString errorDescription(const std::exception& error);

}  // namespace velmora
