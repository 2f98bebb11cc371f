#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace kovnel {

// Root of every failure the program raises on purpose. The message is Turkish and meant for
// the user; screens show it unchanged.
class AppError : public std::exception {
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A server answer (or a stored one) that does not have the shape a record needs.
class DecodeError : public AppError {
public:
    using AppError::AppError;
};

// Text of any exception for console lines and the "unexpected error" message.
QString describeException(std::exception_ptr error);

} // namespace kovnel
