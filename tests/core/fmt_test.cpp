/*
 * Pins the exact Turkish text that the formatting helpers give for dates, relative times,
 * durations, names and password errors. The relative cases pass in a clock set by hand, so the
 * results do not depend on the day the tests run, and their tables sit on both sides of the points
 * where the wording changes. Dotted and dotless i are separate letters in Turkish, so a helper
 * that used the standard case mapping would fail several rows.
 */
#include "app/core/fmt.h"
#include "tests/support/fakes.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;
using kovnel::test::ManualClock;

namespace {

// Local wall-clock time, because the expected texts are wall-clock texts; the defaults give
// midnight where only the day matters.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime); }

// Saturday 1 March 2025, 09:30 local time.
const QDateTime kNow = at(2025, 3, 1, 9, 30);

TEST(Fmt, DatePatternsUseTurkishNames)
{
    const QDateTime d = at(2025, 2, 5, 9, 7);
    EXPECT_EQ(Fmt::date(d), u"05.02.2025"_s);
    EXPECT_EQ(Fmt::dateTime(d), u"05.02.2025 09:07"_s);
    EXPECT_EQ(Fmt::time(d), u"09:07"_s);
    EXPECT_EQ(Fmt::monthYear(d), u"Şubat 2025"_s);
    EXPECT_EQ(Fmt::dayName(d), u"Çarşamba"_s);
    EXPECT_EQ(Fmt::dayMonth(d), u"5 Şubat"_s);
    EXPECT_EQ(Fmt::dayMonthShort(d), u"5 Şub"_s);
    EXPECT_EQ(Fmt::monthShort(d), u"ŞUB"_s);
    // The short month is upper-cased by the Turkish rule: Eki has to become EKİ with a dotted
    // capital, and Nis likewise NİS.
    EXPECT_EQ(Fmt::monthShort(at(2025, 10, 3)), u"EKİ"_s);
    EXPECT_EQ(Fmt::monthShort(at(2025, 4, 3)), u"NİS"_s);
    EXPECT_EQ(Fmt::dayMonthShort(at(2024, 8, 31)), u"31 Ağu"_s);
    EXPECT_EQ(Fmt::monthYear(at(2024, 12, 31, 23, 59)), u"Aralık 2024"_s);
    EXPECT_EQ(Fmt::dateTime(at(2024, 12, 31, 23, 59)), u"31.12.2024 23:59"_s);
    EXPECT_EQ(Fmt::dayName(at(2025, 3, 1)), u"Cumartesi"_s);
    EXPECT_EQ(Fmt::dayName(at(2025, 3, 2)), u"Pazar"_s);
    EXPECT_EQ(Fmt::dayName(at(2025, 3, 3)), u"Pazartesi"_s);

    // A date that is not one has no month or day name (these read outside the name lists).
    const QDateTime none;
    for (const QString &text : {Fmt::monthYear(none), Fmt::dayName(none), Fmt::dayMonth(none),
                                Fmt::dayMonthShort(none), Fmt::monthShort(none)})
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
}

TEST(Fmt, AgoCountsWholeUnitsBackFromNow)
{
    ManualClock clock(kNow);
    struct Case { qint64 secondsAgo; QString expected; };
    // Units are cut, not rounded: 59 min 59 s is still 59 dk, and 6 days 23 hours is 6 gün. From
    // seven full days on the plain date appears, 1 March less seven days being 22.02.2025. The
    // negative row lies ten minutes in the future and reads as now.
    const Case cases[] = {
        {59, u"şimdi"_s},
        {60, u"1 dk önce"_s},
        {5 * 60, u"5 dk önce"_s},
        {59 * 60 + 59, u"59 dk önce"_s},
        {60 * 60, u"1 saat önce"_s},
        {23 * 3600 + 59 * 60, u"23 saat önce"_s},
        {24 * 3600, u"1 gün önce"_s},
        {6 * 86400 + 23 * 3600, u"6 gün önce"_s},
        {7 * 86400, u"22.02.2025"_s},
        {-10 * 60, u"şimdi"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(Fmt::ago(kNow.addSecs(-c.secondsAgo), clock), c.expected);
    }
}

TEST(Fmt, RelativeDueByCalendarDay)
{
    ManualClock clock(kNow);
    struct Case { std::optional<QDateTime> due; QString expected; };
    // Lateness counts calendar dates, not spans of 24 hours: 27 February 23:00 is only 34.5 hours
    // before kNow, yet it reads as two days late. The weekday name stops before seven days ahead,
    // where it would be today's own name, Saturday, again.
    const Case cases[] = {
        {std::nullopt, u"Tarih yok"_s},
        {at(2025, 3, 1, 8, 0), u"Bugün 08:00"_s}, // earlier today is not late
        {at(2025, 3, 1, 23, 59), u"Bugün 23:59"_s},
        {at(2025, 3, 2, 9, 30), u"Yarın 09:30"_s},
        {at(2025, 2, 28, 18, 0), u"Dün 18:00"_s},
        {at(2025, 2, 27, 23, 0), u"2 gün gecikti"_s},
        {at(2025, 2, 26, 10, 0), u"3 gün gecikti"_s},
        {at(2025, 3, 3, 14, 30), u"Pazartesi 14:30"_s},
        {at(2025, 3, 7, 0, 5), u"Cuma 00:05"_s},           // six days ahead
        {at(2025, 3, 8, 9, 0), u"08.03.2025 09:00"_s},      // seven days ahead
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(Fmt::relativeDue(c.due, clock), c.expected);
    }
}

TEST(Fmt, TimelineDate)
{
    ManualClock clock(kNow);
    EXPECT_EQ(Fmt::timelineDate(at(2025, 3, 1, 7, 5), clock), u"Bugün\n07:05"_s);
    EXPECT_EQ(Fmt::timelineDate(at(2025, 2, 28, 23, 50), clock), u"Dün\n23:50"_s);
    EXPECT_EQ(Fmt::timelineDate(at(2025, 3, 2, 10, 0), clock), u"2 Mar"_s); // tomorrow: no time
    // The year is left out while it matches the clock's year, and added in the 2023 case below.
    EXPECT_EQ(Fmt::timelineDate(at(2025, 2, 5, 10, 0), clock), u"5 Şub"_s);
    EXPECT_EQ(Fmt::timelineDate(at(2023, 2, 5, 10, 0), clock), u"5 Şub 2023"_s);

    clock.set(at(2025, 1, 1, 0, 10)); // 31 December seen on 1 January
    // Yesterday takes precedence over the differing year; the 30th, two days back, falls through
    // to the date with its year.
    EXPECT_EQ(Fmt::timelineDate(at(2024, 12, 31, 22, 15), clock), u"Dün\n22:15"_s);
    EXPECT_EQ(Fmt::timelineDate(at(2024, 12, 30, 22, 15), clock), u"30 Ara 2024"_s);
}

TEST(Fmt, DurationInitialsMaskAndCaseTitle)
{
    struct D { qint64 minutes; QString expected; };
    // Negative lengths count as zero, and a part that is zero is dropped when hours are shown: 60
    // gives "1 sa", not "1 sa 0 dk".
    for (const D &c : {D{-5, u"0 dk"_s}, D{0, u"0 dk"_s}, D{45, u"45 dk"_s}, D{60, u"1 sa"_s}, D{120, u"2 sa"_s},
                       D{90, u"1 sa 30 dk"_s}, D{61, u"1 sa 1 dk"_s}}) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(Fmt::duration(c.minutes), c.expected);
    }

    struct I { QString name; QString expected; };
    // One word gives its first two letters, several give the first letter of the first two words,
    // so "Ali Veli Can" is AV. Tabs and line breaks separate words too, and a blank name falls
    // back to a question mark.
    for (const I &c : {I{u""_s, u"?"_s}, I{u"   "_s, u"?"_s}, I{u"ilker"_s, u"İL"_s}, I{u"a"_s, u"A"_s},
                       I{u"zeynep kaya"_s, u"ZK"_s}, I{u"Ali Veli Can"_s, u"AV"_s},
                       I{u"  ışıl\t\n irmak "_s, u"Iİ"_s}, I{u"çağrı"_s, u"ÇA"_s}}) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(Fmt::initials(c.name), c.expected);
    }

    // Trimming comes first. The eleven characters left keep three at the start and two at the end
    // around six stars; the ten-character and three-character values come back whole.
    EXPECT_EQ(Fmt::maskIdentity(u" 12345678901 "_s), u"123******01"_s);
    EXPECT_EQ(Fmt::maskIdentity(u"1234567890"_s), u"1234567890"_s);
    EXPECT_EQ(Fmt::maskIdentity(u" 123 "_s), u"123"_s);

    EXPECT_EQ(Fmt::caseTitle(u""_s, u"Kira alacağı"_s), u"Kira alacağı"_s);
    EXPECT_EQ(Fmt::caseTitle(u"Ayşe Yılmaz"_s, u"Kira alacağı"_s), u"Ayşe Yılmaz — Kira alacağı"_s);
    // A title that already carries the client's name is not given it a second time.
    EXPECT_EQ(Fmt::caseTitle(u"Ayşe Yılmaz"_s, u"Ayşe Yılmaz / Kira"_s), u"Ayşe Yılmaz / Kira"_s);
    // The third argument replaces the default dash between name and title, here with a line break.
    EXPECT_EQ(Fmt::caseTitle(u"Ayşe Yılmaz"_s, u"Kira"_s, u"\n"_s), u"Ayşe Yılmaz\nKira"_s);
}

TEST(Fmt, TurkishCasePairsDottedAndDotlessI)
{
    struct Case { QString in; QString upper; QString lower; };
    // Mapping the same input both ways checks the pairs i/İ and ı/I in each direction; the
    // standard mapping would turn the i of "Ofis" into a dotless capital.
    const Case cases[] = {
        {u"istanbul ılık"_s, u"İSTANBUL ILIK"_s, u"istanbul ılık"_s},
        {u"IŞIK İZMİR"_s, u"IŞIK İZMİR"_s, u"ışık izmir"_s},
        {u"İzmir"_s, u"İZMİR"_s, u"izmir"_s},
        {u"Müvekkil"_s, u"MÜVEKKİL"_s, u"müvekkil"_s},
        {u"Açılış ğüşöç"_s, u"AÇILIŞ ĞÜŞÖÇ"_s, u"açılış ğüşöç"_s},
        {u"Ofis"_s, u"OFİS"_s, u"ofis"_s},
        {u""_s, u""_s, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(Fmt::upperTr(c.in), c.upper);
        EXPECT_EQ(Fmt::lowerTr(c.in), c.lower);
    }
    // The lower form has no combining dot (QString::toLower would give i + U+0307 for İ).
    EXPECT_EQ(Fmt::lowerTr(u"İ"_s).size(), 1);
}

TEST(Fmt, PasswordRule)
{
    const QString tooShort = u"Şifre en az 8 karakter olmalı."_s;
    const QString mix = u"Şifre en az bir harf ve bir rakam içermeli."_s;
    struct Case { std::optional<QString> password; std::optional<QString> expected; };
    // Length is judged before content, so "abc1234" is too short at seven characters although it
    // has both letters and digits. A missing password is treated like an empty one, and nullopt as
    // the result means the password is accepted.
    const Case cases[] = {
        {std::nullopt, tooShort},
        {u""_s, tooShort},
        {u"abc1234"_s, tooShort},
        {u"abcdefgh"_s, mix},
        {u"12345678"_s, mix},
        {u"!!!!!!!1"_s, mix},
        {u"çğı12345"_s, std::nullopt},
        {u"ŞİÖ12345"_s, std::nullopt},
        {u"abc12345"_s, std::nullopt},
        {u"éé123456"_s, mix}, // é is outside the letter set
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.value_or(u"<none>"_s).toStdString());
        EXPECT_EQ(sifreHatasi(c.password), c.expected);
    }
}

} // namespace
