#pragma once

#include <QSet>
#include <QString>

// The Turkish text normaliser: rewrites a text into what a Turkish reader would say (numbers,
// dates, times, amounts, units, abbreviations, symbols) before the voice reads it.
namespace kovnel {

QString turkceNormallestir(const QString &metin);

// Turkish case: the dotted and dotless i pairs first, then the ordinary Unicode rules.
QString turkceKucuk(const QString &metin);
QString turkceBuyukBas(const QString &metin);

// Words that the normaliser reads itself (unit, currency, institution and technical keys and
// the acronyms kept in capitals); the legal expander leaves them alone.
const QSet<QString> &normallestiricininKisaltmalari();

} // namespace kovnel
