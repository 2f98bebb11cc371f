#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

namespace kovnel {

// Turns one reading sentence into the voice model's token ids: a score-driven pair merge over
// code points, with "▁" marking each word start. Built once per speech worker; read-only after.
class BpeTokenizer {
public:
    explicit BpeTokenizer(const QList<std::pair<QString, double>> &parcalar);

    // From the text of "tokenizer.json" (a list of [piece, score] lists). Throws AppError for
    // invalid JSON or a wrong shape.
    static BpeTokenizer json(const QByteArray &metin);

    // Ids in order; empty for an empty or blank text. A piece the vocabulary lacks is 0.
    QList<int> kodla(const QString &metin) const;

private:
    QHash<QString, int> m_kimlik;
    QHash<QString, double> m_puan;
};

} // namespace kovnel
