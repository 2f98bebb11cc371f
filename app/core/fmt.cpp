/*
 * Builds the Turkish texts for dates, time spans, names and letter case, and checks passwords.
 * Numeric formats write digits into a preallocated string, while those with month or weekday names
 * take them from a table filled on first use. Relative texts compare with the clock passed in and
 * fall back to plain date formats outside their window. Initials and the capital month name go
 * through the Turkish case rules of upperTr().
 */
#include "app/core/fmt.h"
#include "app/core/json.h"

#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// The Turkish date symbols, read from Qt's CLDR data once; formatting then only pads numbers.
struct TurkishNames {
    QStringList monthLong;  // 1..12 at 0..11
    QStringList monthShort;
    QStringList dayLong;    // Monday..Sunday at 0..6

    TurkishNames()
    {
        const QLocale tr(QLocale::Turkish, QLocale::Turkey);
        for (int m = 1; m <= 12; ++m) {
            monthLong << tr.monthName(m, QLocale::LongFormat);
            monthShort << tr.monthName(m, QLocale::ShortFormat);
        }
        for (int d = 1; d <= 7; ++d)
            dayLong << tr.dayName(d, QLocale::LongFormat);
    }
};

const TurkishNames &names()
{
    // Built on the first call; the language makes this initialisation thread-safe.
    static const TurkishNames n;
    return n;
}

// Digits written straight into place: these run for every row of long lists.
void put2(QChar *p, int v)
{
    // Writes only the last two digits, so 2025 gives "25". v must not be negative, or the
    // characters would fall below '0'.
    p[0] = QChar(u'0' + (v / 10) % 10);
    p[1] = QChar(u'0' + v % 10);
}

QString four(int v)
{
    if (v < 0 || v > 9999)
        return QString::number(v);
    QString s(4, Qt::Uninitialized);
    // Leading zeros are kept: 987 splits into 9 and 87 and gives "0987".
    put2(s.data(), v / 100);
    put2(s.data() + 2, v % 100);
    return s;
}

// An invalid date (month and weekday 0) has no name: the patterns that use one give no text
// rather than reading before the list.
const QString &noName()
{
    // Callers get a reference, so the empty text has to be an object that outlives the call.
    static const QString none;
    return none;
}
const QString &monthLong(const QDate &d) { return d.isValid() ? names().monthLong.at(d.month() - 1) : noName(); }
const QString &monthShortName(const QDate &d) { return d.isValid() ? names().monthShort.at(d.month() - 1) : noName(); }

// Converted to the local zone before the date is taken, since near midnight the zone decides which
// day it is.
QDate today(const Clock &clock) { return inLocalZone(clock.now()).date(); }

} // namespace

const Clock &Fmt::systemClock()
{
    // Default arguments hand out this reference, so the clock must outlast each call.
    static const SystemClock clock;
    return clock;
}

QString Fmt::defaultSeparator() { return u" — "_s; }

QString Fmt::date(const QDateTime &d)
{
    const QDate x = d.date();
    // The ten-character layout below has room for a four-digit year only; other years go through
    // QLocale.
    if (x.year() < 0 || x.year() > 9999)
        return QLocale(QLocale::Turkish, QLocale::Turkey).toString(x, u"dd.MM.yyyy"_s);
    QString s(10, Qt::Uninitialized);
    QChar *p = s.data();
    put2(p, x.day());
    p[2] = u'.';
    put2(p + 3, x.month());
    p[5] = u'.';
    put2(p + 6, x.year() / 100);
    put2(p + 8, x.year() % 100);
    return s;
}

QString Fmt::dateTime(const QDateTime &d) { return date(d) + u' ' + time(d); }

QString Fmt::time(const QDateTime &d)
{
    const QTime t = d.time();
    QString s(5, Qt::Uninitialized);
    put2(s.data(), t.hour());
    s[2] = u':';
    put2(s.data() + 3, t.minute());
    return s;
}

QString Fmt::monthYear(const QDateTime &d)
{
    if (!d.date().isValid())
        return {};
    return monthLong(d.date()) + u' ' + four(d.date().year());
}

QString Fmt::dayName(const QDateTime &d)
{
    return d.date().isValid() ? names().dayLong.at(d.date().dayOfWeek() - 1) : QString();
}

QString Fmt::dayMonth(const QDateTime &d)
{
    if (!d.date().isValid())
        return {};
    return QString::number(d.date().day()) + u' ' + monthLong(d.date());
}

QString Fmt::dayMonthShort(const QDateTime &d)
{
    if (!d.date().isValid())
        return {};
    return QString::number(d.date().day()) + u' ' + monthShortName(d.date());
}

// Needs no validity check of its own: an invalid date has an empty name, which stays empty in
// capitals.
QString Fmt::monthShort(const QDateTime &d) { return upperTr(monthShortName(d.date())); }

QString Fmt::ago(const QDateTime &d, const Clock &clock)
{
    const qint64 minutes = d.msecsTo(clock.now()) / 60000; // truncates toward zero
    // Also catches times in the future, whose difference is zero or negative.
    if (minutes < 1)
        return u"şimdi"_s;
    if (minutes < 60)
        return QString::number(minutes) + u" dk önce"_s;
    // Whole units only, rounded down: 119 minutes read as 1 hour, and 47 hours as 1 day.
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + u" saat önce"_s;
    const qint64 days = hours / 24;
    if (days < 7)
        return QString::number(days) + u" gün önce"_s;
    return date(d);
}

QString Fmt::relativeDue(const std::optional<QDateTime> &due, const Clock &clock)
{
    if (!due)
        return u"Tarih yok"_s;
    // Calendar days rather than 24-hour spans, so a day shortened by a clock change still counts.
    const qint64 offset = today(clock).daysTo(due->date());
    // The day alone decides, so something due at 08:00 today still reads "Bugün 08:00" in the
    // evening.
    if (offset == 0)
        return u"Bugün "_s + time(*due);
    if (offset == 1)
        return u"Yarın "_s + time(*due);
    if (offset == -1)
        return u"Dün "_s + time(*due);
    // Yesterday was handled above, so this starts at two days late; an offset of -3 gives "3 gün
    // gecikti".
    if (offset < -1)
        return QString::number(-offset) + u" gün gecikti"_s;
    // Six days is the limit for a bare weekday name: the seventh day would carry today's name
    // again.
    if (offset > 6)
        return dateTime(*due);
    return dayName(*due) + u' ' + time(*due);
}

QString Fmt::timelineDate(const QDateTime &d, const Clock &clock)
{
    const QDate now = today(clock);
    // Counted the other way round from relativeDue(): positive means past. A future date is
    // negative and falls through to day and month.
    const qint64 offset = d.date().daysTo(now);
    if (offset == 0)
        return u"Bugün\n"_s + time(d);
    if (offset == 1)
        return u"Dün\n"_s + time(d);
    QString out = dayMonthShort(d);
    if (d.date().year() != now.year())
        out += u' ' + QString::number(d.date().year());
    return out;
}

QString Fmt::duration(qint64 minutes)
{
    if (minutes <= 0)
        return u"0 dk"_s;
    const qint64 hours = minutes / 60;
    // 90 minutes split into 1 and 30, giving "1 sa 30 dk"; 120 leave no rest and give "2 sa".
    const qint64 rest = minutes % 60;
    if (hours == 0)
        return QString::number(rest) + u" dk"_s;
    if (rest == 0)
        return QString::number(hours) + u" sa"_s;
    return QString::number(hours) + u" sa "_s + QString::number(rest) + u" dk"_s;
}

QString Fmt::initials(const QString &name)
{
    // simplified() turns tabs and runs of blanks into single spaces, so splitting on a space is
    // enough.
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return u"?"_s;
    if (words.size() == 1)
        return upperTr(words.first().left(2));
    // Uses the first two words, not the first and last: "a b c" gives "AB".
    return upperTr(words.at(0).left(1) + words.at(1).left(1));
}

QString Fmt::maskIdentity(const QString &identity)
{
    const QString t = identity.trimmed();
    // Only the length is tested, not whether the characters are digits. The mask keeps it at 3 + 6
    // + 2 = 11.
    if (t.size() != 11)
        return t;
    return t.left(3) + u"******"_s + t.right(2);
}

QString Fmt::caseTitle(const QString &prefix, const QString &title, const QString &separator)
{
    if (!prefix.isEmpty() && !title.startsWith(prefix))
        return prefix + separator + title;
    return title;
}

QString Fmt::upperTr(const QString &text)
{
    QString s = text;
    // Must come before toUpper(), whose general rules turn i into a dotless I; this way "izin"
    // becomes "İZİN".
    s.replace(u'i', u'İ').replace(u'ı', u'I');
    return s.toUpper();
}

QString Fmt::lowerTr(const QString &text)
{
    QString s = text;
    s.replace(u'İ', u'i').replace(u'I', u'ı');
    return s.toLower();
}

std::optional<QString> sifreHatasi(const std::optional<QString> &password)
{
    // A missing password is treated as an empty one and fails the length check.
    const QString p = password.value_or(QString());
    if (p.size() < 8)
        return u"Şifre en az 8 karakter olmalı."_s;
    static const QString turkishLetters = u"çğıöşüÇĞİÖŞÜ"_s;
    bool letter = false;
    bool digit = false;
    for (const QChar c : p) {
        const char16_t u = c.unicode();
        // Other characters, such as punctuation or letters outside these sets, are allowed but
        // count as neither letter nor digit.
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || turkishLetters.contains(c))
            letter = true;
        else if (u >= u'0' && u <= u'9')
            digit = true;
    }
    if (letter && digit)
        return std::nullopt;
    return u"Şifre en az bir harf ve bir rakam içermeli."_s;
}

} // namespace kovnel
