// Text from users and the server goes through the Turkish case, initials, identity mask and
// password rule, and dates from records through the date formatters. Input: 8 bytes of minutes,
// 8 bytes of a record's time and 8 of "now" (milliseconds since 1970, any value), then the text
// as arbitrary UTF-16 (lone surrogates included). Checks the invariants.
#include "app/core/fmt.h"

#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {
void check(bool ok)
{
    if (!ok)
        std::abort();
}

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};

// Any 64 bits as a local time; most land far outside the years Qt can show, which the
// formatters must survive too.
QDateTime localTime(const uint8_t *bytes)
{
    qint64 ms;
    std::memcpy(&ms, bytes, sizeof ms);
    // Half of the inputs are folded into the years 1900-2100, where the relative wording lives.
    if (ms & 1)
        ms = qint64(-2208988800000LL) + qint64(quint64(ms) % quint64(6311390400000LL));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

void checkDates(const QDateTime &d, const QDateTime &now)
{
    static const QRegularExpression dotted(u"^\\d\\d\\.\\d\\d\\.-?\\d+$"_s);
    static const QRegularExpression clock(u"^\\d\\d:\\d\\d$"_s);
    const FixedClock fixed(now);
    const QString date = Fmt::date(d);
    const QString time = Fmt::time(d);
    const bool plainYear = d.isValid() && d.date().year() >= 1000 && d.date().year() <= 9999;
    if (plainYear) {
        check(dotted.match(date).hasMatch());
        check(clock.match(time).hasMatch());
        check(Fmt::dateTime(d) == date + u' ' + time);
        check(!Fmt::monthYear(d).isEmpty() && !Fmt::dayName(d).isEmpty());
        check(Fmt::monthShort(d) == Fmt::upperTr(Fmt::monthShort(d)));
    } else {
        Fmt::dateTime(d);
        Fmt::monthYear(d);
        Fmt::dayName(d);
        Fmt::monthShort(d);
    }
    Fmt::dayMonth(d);
    Fmt::dayMonthShort(d);
    const QString ago = Fmt::ago(d, fixed);
    const QString due = Fmt::relativeDue(d, fixed);
    const QString line = Fmt::timelineDate(d, fixed);
    if (d.isValid() && now.isValid()) {
        check(!ago.isEmpty() && !due.isEmpty() && !line.isEmpty());
        if (d == now)
            check(ago == u"şimdi"_s);
    }
    check(Fmt::relativeDue(std::nullopt, fixed) == u"Tarih yok"_s);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Dates are shown in the office's zone; its daylight-saving history is part of the input.
    setenv("TZ", "Europe/Istanbul", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 24)
        return 0;
    qint64 minutes;
    std::memcpy(&minutes, data, sizeof minutes);
    checkDates(localTime(data + 8), localTime(data + 16));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data + 24), qsizetype((size - 24) / 2));

    const QString upper = Fmt::upperTr(text);
    check(!upper.contains(u'i') && !upper.contains(u'ı'));
    const QString lower = Fmt::lowerTr(text);
    check(!lower.contains(u'I') && !lower.contains(u'İ'));
    Fmt::lowerTr(upper);

    const QString initials = Fmt::initials(text);
    if (text.simplified().isEmpty())
        check(initials == u"?"_s);
    else
        check(!initials.isEmpty() && initials == Fmt::upperTr(initials)); // "?" as a name is fine

    const QString masked = Fmt::maskIdentity(text);
    if (text.trimmed().size() == 11)
        check(masked.size() == 11 && masked.mid(3, 6) == u"******"_s);
    else
        check(masked == text.trimmed());

    const std::optional<QString> error = sifreHatasi(text);
    check(!error || *error == u"Şifre en az 8 karakter olmalı."_s
          || *error == u"Şifre en az bir harf ve bir rakam içermeli."_s);
    check(text.size() >= 8 || error == u"Şifre en az 8 karakter olmalı."_s);

    const QString d = Fmt::duration(minutes);
    check(minutes > 0 || d == u"0 dk"_s);

    Fmt::caseTitle(text.left(5), text);
    return 0;
}
