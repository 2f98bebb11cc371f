#pragma once

#include <QString>
#include <QStringList>

// Shared between the normaliser's source files; not for other callers.
namespace kovnel::ses {

inline const QString kKelimeOnu = QStringLiteral("(?<![\\p{L}\\p{N}_])");
inline const QString kKelimeSonu = QStringLiteral("(?![\\p{L}\\p{N}_])");

// The unit and currency keys, in table order.
QStringList birimAnahtarlari();
QStringList paraAnahtarlari();

// The passes, each over the whole text, named after what they read.
namespace gecis {
// units, money and rates
QString birimBasinaPara(const QString &t);
QString yuzde(const QString &t);
QString binde(const QString &t);
QString hizBirimi(const QString &t);
QString miktarBasina(const QString &t);
QString birimBasinaOran(const QString &t);
QString paraSimgesi(const QString &t);
QString sayidanSonraBirim(const QString &t);
QString yalinBirim(const QString &t);
QString paraKelimesi(const QString &t);
// dates, times, ordinals and numbers
QString tarih(const QString &t);
QString binlik(const QString &t);
QString saatAraligi(const QString &t);
QString saat(const QString &t);
QString siraBaglami(const QString &t);
QString listeIsareti(const QString &t);
QString siraKesme(const QString &t);
QString ulestirmeKesme(const QString &t);
QString addanSonraRoma(const QString &t);
QString romaYuzyil(const QString &t);
QString romaSirasi(const QString &t);
QString noktaliSaatAraligi(const QString &t);
QString aralik(const QString &t);
QString eksi(const QString &t);
QString arti(const QString &t);
QString yaklasik(const QString &t);
QString diyezSayi(const QString &t);
QString bucuk(const QString &t);
QString kesir(const QString &t);
QString oran(const QString &t);
QString us(const QString &t);
QString kok(const QString &t);
QString ondalik(const QString &t);
QString tamsayi(const QString &t);
QString islemArasi(const QString &t);
QString sonsuz(const QString &t);
} // namespace gecis

} // namespace kovnel::ses
