/*
 * Picks a speech service voice for a reading voice by the gender variant in its name. Candidates
 * are gathered in order of preference, and the voice's place among those of its gender selects
 * one.
 */
#include "app/features/ses/okuma/service_voices.h"

#include <QRegularExpression>
#include <algorithm>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// The variant after the last "+", lower-case; empty for a plain voice.
QString variantOf(const QString &voice)
{
    const qsizetype plus = voice.lastIndexOf(u'+');
    return plus < 0 ? QString() : voice.mid(plus + 1).toLower();
}

// "female3" -> 3; the variants of one gender sort by their number.
QStringList ofGender(const QStringList &voices, const QRegularExpression &pattern)
{
    QList<std::pair<int, QString>> found;
    for (const QString &v : voices) {
        const auto m = pattern.match(variantOf(v));
        // "Turkish+female3" sorts under 3 and "Turkish+f" under 0, ahead of the numbered ones.
        if (m.hasMatch())
            found.append({m.captured(1).isEmpty() ? 0 : m.captured(1).toInt(), v});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList names;
    for (const auto &f : found)
        names << f.second;
    return names;
}

} // namespace

QString serviceVoice(OkumaSesi ses, const QStringList &voices)
{
    if (voices.isEmpty())
        return {};
    static const QRegularExpression female(u"^(?:female|f)(\\d*)$"_s);
    static const QRegularExpression male(u"^(?:male|m)(\\d*)$"_s);
    const bool woman = kadinMi(ses);
    const QStringList own = ofGender(voices, woman ? female : male);
    const QStringList other = ofGender(voices, woman ? male : female);

    QStringList candidates = own;
    for (const QString &v : voices)
        if (variantOf(v).isEmpty())
            candidates << v;
    // Variants that name neither gender come after the plain voices; those of the other gender
    // stay out.
    for (const QString &v : voices)
        if (!candidates.contains(v) && !other.contains(v))
            candidates << v;
    // Reached when the service offers only variants of the other gender.
    if (candidates.isEmpty())
        candidates = voices;

    // The voice's place among those of its gender, in the list order.
    int place = 0;
    for (OkumaSesi s : kOkumaSesleri) {
        if (s == ses)
            break;
        if (kadinMi(s) == woman)
            ++place;
    }
    // Wraps round when voices run short: with two candidates murat gets 0, can 1, and emre 2 % 2 =
    // 0, the same as murat.
    return candidates.at(place % candidates.size());
}

} // namespace kovnel
