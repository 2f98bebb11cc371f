/*
 * Turns the citations of an answer into Markdown links and acts on taps on those links.
 * atiflariBagla writes each accepted span as a link whose target comes from mevzuatAdresi; a tap
 * hands that target to baglantiyaDokunuldu, where mevzuatBaglantisi takes it apart again. Both
 * directions share kScheme and the pair uriBileseniKodla and uriBileseniCoz, so a change to the
 * address form has to be made on both sides.
 */
#include "app/features/ai/atiflar.h"

#include "app/core/async.h"
#include "app/core/ui/dialogs.h"

#include <QDesktopServices>
#include <QPointer>
#include <QStringDecoder>
#include <QUrl>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

const QString kScheme = u"mevzuat:"_s;

// Compares against ASCII only, so the bytes of a multi-byte UTF-8 character fail every test and
// get encoded, whether char is signed or not.
bool keptInComponent(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
}

// Gives -1 for anything but an ASCII hex digit, which uriBileseniCoz takes as a broken escape.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// An odd number of backticks between the start of the span's line and the span: the span is
// inside inline code.
bool kodIcinde(const QString &text, qsizetype s)
{
    const qsizetype lineStart = s == 0 ? 0 : text.lastIndexOf(u'\n', s - 1) + 1;
    qsizetype ticks = 0;
    for (qsizetype i = lineStart; i < s; ++i)
        if (text.at(i) == u'`')
            ++ticks;
    return ticks % 2 == 1;
}

bool baglantiIcinde(const QString &text, qsizetype s, qsizetype e)
{
    const qsizetype length = text.size();
    if (s > 0 && text.at(s - 1) == u'[')
        return true;
    if (e + 1 < length && text.at(e) == u']' && text.at(e + 1) == u'(')
        return true;
    // With s at 1 the start position s - 2 would be -1, which lastIndexOf reads as the last
    // character of the text. Starting at s - 2 finds only a "](" that ends before the span.
    if (s > 1) {
        // Inside a link target whose ")" has not come yet.
        const qsizetype open = text.lastIndexOf(u"]("_s, s - 2);
        const qsizetype close = text.lastIndexOf(u')', s - 1);
        if (open >= 0 && open > close)
            return true;
    }
    return false;
}

// A span edge between the two halves of a surrogate pair would leave half a character on each side
// of the link's brackets.
bool splitsPair(const QString &text, qsizetype at)
{
    return at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate();
}

} // namespace

QString uriBileseniKodla(QStringView text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (keptInComponent(c)) {
            out += QLatin1Char(c);
        } else {
            // Without the cast a byte above 0x7F could be negative and index outside hex. "6/A"
            // becomes "6%2FA", and "ç", the bytes C3 A7, becomes "%C3%A7".
            const auto b = static_cast<unsigned char>(c);
            out += u'%';
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

std::optional<QString> uriBileseniCoz(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            // Both halves of a surrogate pair are converted together, since neither has a UTF-8
            // form alone.
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            bytes += text.mid(i, n).toUtf8();
            i += n - 1;
            continue;
        }
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
            return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, the "/" character. Bytes are collected first and decoded
        // together, because one character may be spread over several escapes.
        bytes += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    // Bytes that are not UTF-8 make the address broken; an article whose name holds U+FFFD
    // itself is not.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The conversion runs when the result becomes a QString, so hasError() can be asked only after
    // this line.
    QString out = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return out;
}

QString mevzuatAdresi(qint64 kanunNo, const QString &madde)
{
    return kScheme + QString::number(kanunNo) + u'/' + uriBileseniKodla(madde);
}

QString atiflariBagla(const QString &text, const std::vector<AiAtif> &atiflar)
{
    if (atiflar.empty())
        return text;
    std::vector<AiAtif> sorted = atiflar;
    // For equal starts the stable order lets the citation listed first win: once it is linked, the
    // other one ends past linkedFrom and is skipped.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AiAtif &a, const AiAtif &b) { return a.baslangic > b.baslangic; });
    const qint64 length = text.size();
    QString out = text;
    // Spans are applied from the last to the first, so one reaching into a span already linked
    // would cut that link apart: the start of the earliest linked span bounds the next ones.
    qint64 linkedFrom = length;
    for (const AiAtif &a : sorted) {
        const qint64 s = a.baslangic;
        const qint64 n = a.uzunluk;
        // Written as n > length - s because s + n could overflow with a huge length.
        if (s < 0 || n <= 0 || s > length || n > length - s)
            continue;
        const qint64 e = s + n;
        // The checks read the original text. Replacements run from the end, so everything before
        // linkedFrom has the same offsets in out as in text.
        if (e > linkedFrom || splitsPair(text, s) || splitsPair(text, e))
            continue;
        if (kodIcinde(text, s) || baglantiIcinde(text, s, e))
            continue;
        QString label = text.mid(s, n);
        // Brackets within the span are escaped so that they cannot end the link label early.
        label.replace(u'[', u"\\["_s).replace(u']', u"\\]"_s);
        out.replace(s, n, u'[' + label + u"]("_s + mevzuatAdresi(a.kanunNo, a.madde) + u')');
        linkedFrom = s;
    }
    return out;
}

std::optional<LegislationLink> mevzuatBaglantisi(const std::optional<QString> &target)
{
    if (!target || !target->startsWith(kScheme))
        return std::nullopt;
    const QStringList parts = target->mid(kScheme.size()).split(u'/');
    // A "/" in the article is encoded as %2F, so a well-formed address has exactly one separator:
    // "mevzuat:12/6%2FA" yields law 12 and article "6/A".
    if (parts.size() != 2 || parts[0].isEmpty())
        return std::nullopt;
    // toLongLong alone would also take a sign or surrounding spaces. What can still fail after
    // this check is a number too large for qint64.
    if (!std::all_of(parts[0].begin(), parts[0].end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 kanun = parts[0].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const std::optional<QString> madde = uriBileseniCoz(parts[1]);
    if (!madde)
        return std::nullopt;
    return LegislationLink{kanun, *madde};
}

bool webAdresiMi(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool webAdresiniAc(QWidget *context, const QString &address)
{
    // The widget may be destroyed while the desktop handles the address; the message is then left
    // out, as it is for a null context.
    QPointer<QWidget> guard(context);
    const bool opened = webAdresiMi(address) && QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
    if (!opened && guard)
        showMessage(guard, u"Bağlantı açılamadı."_s, true);
    return opened;
}

void baglantiyaDokunuldu(QWidget *context, ProviderContainer &container, const QString &text,
                         const std::optional<QString> &target)
{
    if (const auto madde = mevzuatBaglantisi(target)) {
        // The detached task outlives this call, so the title and the article are passed by value
        // and not as references to text or the local madde.
        startDetached(mevzuatMaddesiniGoster(context, container, text, madde->kanunNo, madde->madde),
                      u"Madde penceresi açılamadı: "_s);
        return;
    }
    if (target && (target->startsWith(u"https://"_s) || target->startsWith(u"http://"_s)))
        QDesktopServices::openUrl(QUrl(*target, QUrl::StrictMode));
}

} // namespace kovnel
