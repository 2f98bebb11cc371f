/*
 * Splits a sentence into vocabulary pieces and returns their ids. The constructor fills two tables
 * from one list, piece to id and piece to score; json() checks the file's shape and feeds that
 * list. kodla() normalises the blanks, cuts the text into code points, joins neighbours by score
 * and finally looks up the ids.
 */
#include "app/features/ses/speech/bpe_tokenizer.h"

#include "app/core/app_error.h"

#include <QRegularExpression>
#include <limits>
#include <nlohmann/json.hpp>

namespace kovnel {

using namespace Qt::StringLiterals;

BpeTokenizer::BpeTokenizer(const QList<std::pair<QString, double>> &parcalar)
{
    m_kimlik.reserve(parcalar.size());
    m_puan.reserve(parcalar.size());
    for (int i = 0; i < parcalar.size(); ++i) {
        // The position in the list is the id, so the order of the file matters; a piece listed
        // twice keeps its last position and score.
        m_kimlik.insert(parcalar[i].first, i);
        m_puan.insert(parcalar[i].first, parcalar[i].second);
    }
}

BpeTokenizer BpeTokenizer::json(const QByteArray &metin)
{
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(metin.constData(), metin.constData() + metin.size());
    } catch (const nlohmann::json::exception &e) {
        throw AppError(u"tokenizer.json okunamadı: "_s + QString::fromUtf8(e.what()));
    }
    if (!j.is_array())
        throw AppError(u"tokenizer.json bir liste değil"_s);
    QList<std::pair<QString, double>> parcalar;
    parcalar.reserve(qsizetype(j.size()));
    for (const auto &e : j) {
        if (!e.is_array() || e.size() < 2 || !e[0].is_string() || !e[1].is_number())
            throw AppError(u"tokenizer.json içinde geçersiz bir kayıt var"_s);
        parcalar.append({QString::fromStdString(e[0].get<std::string>()), e[1].get<double>()});
    }
    return BpeTokenizer(parcalar);
}

QList<int> BpeTokenizer::kodla(const QString &metin) const
{
    static const QRegularExpression bosluk(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString t = metin.trimmed();
    t.replace(bosluk, u" "_s);
    if (t.isEmpty())
        return {};
    // Each word start gets the mark, the first one through the prepend: "a  b" has become "a b"
    // and now turns into "▁a▁b".
    t.replace(u' ', QChar(0x2581));
    t.prepend(QChar(0x2581));

    QList<QString> parcalar;
    parcalar.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            parcalar.append(t.mid(i, 2));
            ++i;
        } else {
            parcalar.append(QString(t[i]));
        }
    }

    QString birlesik;
    // Each round joins the one neighbouring pair whose union has the highest score; on a tie the
    // leftmost wins, as the comparison is strict. With "ab" at -2 and "bc" at -1, "▁abc" becomes
    // ▁, a, bc, and "ab" can no longer form. The loop ends when no union is in the vocabulary.
    for (;;) {
        double enIyi = -std::numeric_limits<double>::infinity();
        qsizetype yer = -1;
        for (qsizetype i = 0; i + 1 < parcalar.size(); ++i) {
            birlesik = parcalar[i];
            birlesik += parcalar[i + 1];
            const auto it = m_puan.constFind(birlesik);
            if (it != m_puan.constEnd() && *it > enIyi) {
                enIyi = *it;
                yer = i;
            }
        }
        if (yer < 0)
            break;
        parcalar[yer] += parcalar[yer + 1];
        parcalar.removeAt(yer + 1);
    }

    QList<int> ids;
    ids.reserve(parcalar.size());
    for (const QString &p : parcalar)
        ids.append(m_kimlik.value(p, 0));
    return ids;
}

} // namespace kovnel
