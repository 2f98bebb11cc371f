#pragma once

#include "app/core/clock.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kovnel {

// Every date, time, relative time, duration and set of initials the program shows, written the
// same Turkish way on every screen, plus Turkish letter case. Dates are taken as they are
// (records already hold local time). Month and weekday names are Qt's CLDR Turkish ones,
// looked up once; the routines are cheap enough for every row of a long list.
// The routines that compare with "now" read the given clock (the system clock by default).
class Fmt {
public:
    Fmt() = delete;

    static QString date(const QDateTime &d);          // 05.02.2025
    static QString dateTime(const QDateTime &d);      // 05.02.2025 09:07
    static QString time(const QDateTime &d);          // 09:07
    static QString monthYear(const QDateTime &d);     // Şubat 2025
    static QString dayName(const QDateTime &d);       // Çarşamba
    static QString dayMonth(const QDateTime &d);      // 5 Şubat
    static QString dayMonthShort(const QDateTime &d); // 5 Şub
    static QString monthShort(const QDateTime &d);    // ŞUB

    // "şimdi", "5 dk önce", "3 saat önce", "2 gün önce", else the date.
    static QString ago(const QDateTime &d, const Clock &clock = systemClock());
    // "Tarih yok", "Bugün 09:30", "Yarın 09:30", "Dün 18:00", "3 gün gecikti", weekday and time
    // for 2 to 6 days ahead, else date and time.
    static QString relativeDue(const std::optional<QDateTime> &due, const Clock &clock = systemClock());
    // Two lines ("Bugün\n09:30", "Dün\n09:30") or "5 Şub" / "5 Şub 2023".
    static QString timelineDate(const QDateTime &d, const Clock &clock = systemClock());
    // "0 dk", "45 dk", "2 sa", "1 sa 30 dk".
    static QString duration(qint64 minutes);
    // One or two Turkish capitals, or "?" for a blank name.
    static QString initials(const QString &name);
    // An 11-character identity number as "123******01"; anything else trimmed and unchanged.
    static QString maskIdentity(const QString &identity);
    // "prefix — title" unless the prefix is empty or the title already starts with it.
    static QString caseTitle(const QString &prefix, const QString &title, const QString &separator = defaultSeparator());

    // Turkish case: i/İ and ı/I are paired first, then the general Unicode rules apply.
    static QString upperTr(const QString &text);
    static QString lowerTr(const QString &text);

    static const Clock &systemClock();
    static QString defaultSeparator();
};

// The program's one password rule: the Turkish message for an unacceptable password, or none.
std::optional<QString> sifreHatasi(const std::optional<QString> &password);

} // namespace kovnel
