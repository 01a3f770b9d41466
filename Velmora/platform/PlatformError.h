#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace velmora {

// A failure of the platform (file system, processes, PDF writing) passed on
// with its own description. The layers above decide whether the user sees it
// as it is or as one of their own messages.
class PlatformError : public std::exception {
public:
    explicit PlatformError(const QString& description) : m_description(description), m_utf8(description.toUtf8()) {}

    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

}  // namespace velmora
