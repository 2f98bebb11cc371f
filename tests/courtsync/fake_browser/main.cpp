// A stand-in for kovnel-browser that speaks its protocol without a web engine. What it does
// with a script is told by the script:
//   "hata:TEXT"  answers with the error TEXT       "çök"   is killed (a crash)
//   "çık"        exits with code 3                 "sessiz" never answers
//   "büyük:N"    answers N bytes of "ş…"           anything else answers "yanıt:" + the script
// and the first argument picks a start: "never-ready" (runs, never says so), "exit-early" (exits
// with code 1 at once), "garbage" (writes a broken stream), "ignore-term" (survives SIGTERM).
#include "app/features/courtsync/tarayici/browser_protocol.h"

#include <QJsonObject>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

void writeAll(const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::_Exit(0);
        written += n;
    }
}

void send(const QJsonObject &message) { writeAll(browser_protocol::frame(message)); }

} // namespace

int main(int argc, char **argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives a test that failed to end it
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "exit-early")
        return 1;
    if (mode == "garbage") {
        writeAll(QByteArray("\xff\xff\xff\xffnot a message", 17));
        ::pause();
        return 0;
    }
    if (mode == "ignore-term")
        std::signal(SIGTERM, SIG_IGN);
    if (mode != "never-ready")
        send({{u"type"_s, u"ready"_s}});

    browser_protocol::FrameReader reader;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (mode == "ignore-term")
                ::pause(); // only a kill ends it
            return 0;
        }
        reader.feed(QByteArray(buffer, n));
        if (mode == "never-ready")
            continue; // hears, never answers
        while (const std::optional<QJsonObject> message = reader.next()) {
            const QString type = message->value(u"type"_s).toString();
            if (type == u"open"_s) {
                send({{u"type"_s, u"address"_s}, {u"url"_s, message->value(u"url"_s)}});
                continue;
            }
            if (type != u"run"_s)
                continue;
            const QString script = message->value(u"script"_s).toString();
            const QJsonValue id = message->value(u"id"_s);
            if (script == u"çök"_s)
                ::kill(::getpid(), SIGKILL); // a crash, without a core file
            if (script == u"çık"_s)
                std::_Exit(3);
            if (script == u"sessiz"_s)
                continue;
            if (script.startsWith(u"hata:"_s))
                send({{u"type"_s, u"error"_s}, {u"id"_s, id}, {u"text"_s, script.mid(5)}});
            else if (script.startsWith(u"büyük:"_s))
                send({{u"type"_s, u"result"_s}, {u"id"_s, id}, {u"text"_s, QString(script.mid(6).toInt(), u'ş')}});
            else
                send({{u"type"_s, u"result"_s}, {u"id"_s, id}, {u"text"_s, QString(u"yanıt:"_s + script)}});
        }
        if (reader.broken())
            return 4;
    }
}
