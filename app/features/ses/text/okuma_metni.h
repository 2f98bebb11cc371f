#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Turns a text that the program reads aloud (an assistant's answer in Markdown, a tour card)
// into the sentences the voice synthesises one by one.
namespace kovnel {

struct ReadingSentence {
    int bitisSonrasi = 3; // frames the synthesiser runs on after the end of speech
    QString metin;        // only characters of the voice alphabet

    friend bool operator==(const ReadingSentence &, const ReadingSentence &) = default;
};

// The whole chain: Markdown to plain text, legal expansion, normalising, alphabet fitting,
// sentence splitting; an empty list means there is nothing to read.
QList<ReadingSentence> okumaCumleleri(const QString &metin);

QString markdowndanDuzMetne(const QString &metin);
QString alfabeyeUydur(const QString &metin);
QStringList cumlelereBol(const QString &metin);
QString ilkKelimeyiKoru(const QString &parca);
QString sonNoktalama(const QString &parca);

// Expands the legal profession's shorthand (law and court abbreviations with their case
// suffixes, article references, numbered laws, file numbers, slashed dates).
QString hukukMetniniAc(const QString &metin);

namespace ses {
// Pieces of at most 200 characters, cut after commas, semicolons and colons where possible.
QStringList uzunuBol(const QString &cumle);
} // namespace ses

} // namespace kovnel
