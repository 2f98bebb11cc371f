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

// A server answer (or a stored one) that does not have the shape a record needs. The user
// sees one Turkish sentence; record and key names are for the console only (what(), detail()).
class DecodeError : public AppError {
public:
    explicit DecodeError(QString detail);
    const QString &detail() const noexcept { return m_detail; }
    const char *what() const noexcept override { return m_detailUtf8.constData(); }

private:
    QString m_detail;
    QByteArray m_detailUtf8;
};

// What the user is told when an answer cannot be used.
QString unexpectedAnswerMessage();

// Text of any exception for console lines and the "unexpected error" message.
QString describeException(std::exception_ptr error);
// The same with what only a developer needs (a decoding failure's record and key).
QString describeExceptionDetail(std::exception_ptr error);

} // namespace kovnel
