#pragma once

// The messages between the program and its browser helper (kovnel-browser) over the helper's
// standard input and output: each a compact JSON object after its length, four bytes, big-endian.
//
// program → helper: {"type":"open","url":…}  {"type":"run","id":n,"script":…}  {"type":"reload"}
//                   {"type":"embed","window":"<native window id>","width":w,"height":h} (X11: make
//                   the page's window inside that window; again when it is made anew)
// helper → program: {"type":"ready"}  {"type":"address","url":…}  {"type":"focus"} (the page
//                   took the keyboard)
//                   {"type":"result","id":n,"text":…}  {"type":"error","id":n,"text":…}
// The helper ends when its input ends; the program sees it end through the process.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <optional>

namespace kovnel::browser_protocol {

// A saved page is a few megabytes; anything near this is a broken stream, not a message.
inline constexpr quint32 kMaxMessage = 256u * 1024u * 1024u;

inline QByteArray frame(const QJsonObject &message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    out += body;
    return out;
}

// Cuts a byte stream into messages. Once broken (a length past the limit, a body that is not a
// JSON object) it stays broken: nothing after it can be trusted to start on a boundary.
class FrameReader {
public:
    void feed(const QByteArray &bytes)
    {
        if (!m_broken)
            m_buffer += bytes;
    }
    // The next whole message, if one has arrived.
    std::optional<QJsonObject> next()
    {
        if (m_broken || m_buffer.size() - m_read < 4)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_read);
        if (length > kMaxMessage) {
            breakOff();
            return std::nullopt;
        }
        if (quint64(m_buffer.size() - m_read) < 4u + quint64(length))
            return std::nullopt;
        QJsonParseError error{};
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromRawData(m_buffer.constData() + m_read + 4, qsizetype(length)), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            breakOff();
            return std::nullopt;
        }
        m_read += 4 + qsizetype(length);
        if (m_read == m_buffer.size() || m_read > 1024 * 1024) {
            m_buffer.remove(0, m_read);
            m_read = 0;
        }
        return doc.object();
    }
    bool broken() const { return m_broken; }

private:
    void breakOff()
    {
        m_broken = true;
        m_buffer.clear();
        m_read = 0;
    }

    QByteArray m_buffer;
    qsizetype m_read = 0;
    bool m_broken = false;
};

} // namespace kovnel::browser_protocol
