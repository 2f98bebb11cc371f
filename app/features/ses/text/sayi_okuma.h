#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Turkish number words: cardinals, ordinals, digit-by-digit reading, decimals, fractions, clock
// times, Roman numerals and the case suffixes that number words take. Pure functions; no input
// makes them throw.
namespace kovnel {

// Cardinal in words. From 10^15 upward (by absolute value) the digits are read one by one.
QString sayiyiYaz(qint64 n);

// Ordinal in words: only the last word of the cardinal changes.
QString siraSayisi(qint64 n);

namespace ses {

// Digit word of '0'..'9'.
QString rakamKelimesi(QChar rakam);

QString ucBasamak(int g);                 // 1..999
QString rakamRakam(QStringView rakamlar); // each digit word, single spaces
QString diziyiYaz(QStringView rakamlar);  // cardinal below 16 characters, else digit by digit
QString tamsayiOku(QStringView rakamlar); // a free-standing run of digits
QString ondalikOku(QStringView tam, QStringView kesir);
QString kesirOku(QStringView pay, QStringView payda);
QString saatiYaz(QStringView saat, QStringView dakika);
int romadan(QStringView metin);

QChar sonUnlu(QStringView kelime);
QString uyum(QStringView kelime, const QString &kalin, const QString &ince);
QString yonelme(const QString &kelime);
QString bulunmaHali(const QString &kelime);
QString tamlayan(const QString &kelime);
QString ulestirme(const QString &kelime);

// Value of a run of ASCII digits, or nothing when it does not fit in 64 bits.
std::optional<qint64> tamsayiDegeri(QStringView rakamlar);

// Cardinal and ordinal of a digit run of any length. A run too large for 64 bits is read digit
// by digit (without its leading zeros), as sayiyiYaz reads every value from 10^15 on; the
// ordinal then changes only the last digit word.
QString kardinalYazi(QStringView rakamlar);
QString siraYazi(QStringView rakamlar);

} // namespace ses
} // namespace kovnel
