/*
 * Turns an AI launch into an in-app path and reads a launch back from decoded query values.
 * Writing percent-encodes each field and joins the pairs with "&"; reading splits a query at "&"
 * and "=" first and decodes the pieces after, so an escaped separator inside a value stays part of
 * it. The attachments travel as JSON text within one such value. The nonce is not part of the
 * path, so a launch read back gets a new one. The atomic behind the nonces is the state that calls
 * share.
 */
#include "app/data/ai/ai_launch.h"

#include "app/core/json.h"

#include <algorithm>
#include <atomic>
#include <chrono>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// Tests ASCII ranges only, so the bytes of a multi-byte UTF-8 character fail and get escaped.
bool keptInQuery(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

// Gives -1 for a non-digit, which callers can tell from the valid value 0.
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The attachments of a launch link: all of them, or none when any part is not as written.
std::vector<AiEk> parseEkler(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    try {
        const Json json = parseJson(text->toUtf8());
        if (!json.is_array())
            return {};
        std::vector<AiEk> out;
        out.reserve(json.size());
        for (const Json &element : json) {
            if (!element.is_object())
                return {};
            const auto id = element.find("documentId");
            if (id == element.end() || !id->is_number_integer())
                return {};
            // The id must be an integer, while a missing or null name is accepted and leaves
            // fileName empty.
            AiEk ek;
            ek.documentId = id->get<qint64>();
            const auto name = element.find("fileName");
            if (name != element.end() && name->is_string())
                ek.fileName = qs(name->get<std::string>());
            else if (name != element.end() && !name->is_null())
                return {};
            out.push_back(std::move(ek));
        }
        return out;
    } catch (...) {
        return {};
    }
}

std::optional<QString> value(const QHash<QString, QString> &query, const QString &key)
{
    const auto it = query.constFind(key);
    if (it == query.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

QString encodeQueryComponent(QStringView text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    // Room for the worst case, where every byte becomes three characters.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (keptInQuery(c)) {
            out += QLatin1Char(c);
        } else if (c == ' ') {
            out += u'+';
        } else {
            // Unsigned first: where char is signed, a byte above 0x7F would shift to a negative
            // index. "ş" is the bytes C5 9F and comes out as "%C5%9F".
            const auto b = static_cast<unsigned char>(c);
            out += u'%';
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

QString decodeQueryComponent(QStringView text)
{
    // Bytes are gathered whole and read as UTF-8 at the end, since one character may be spread
    // over several escapes: "%C5%9F" is two bytes but one "ş".
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'+') {
            bytes += ' ';
        } else if (c == u'%' && i + 2 < text.size() && hexValue(text[i + 1].unicode()) >= 0 &&
                   hexValue(text[i + 2].unicode()) >= 0) {
            bytes += char(hexValue(text[i + 1].unicode()) * 16 + hexValue(text[i + 2].unicode()));
            i += 2;
        } else {
            // A surrogate pair travels as one character.
            const qsizetype n = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            bytes += text.mid(i, n).toUtf8();
            i += n - 1;
        }
    }
    return QString::fromUtf8(bytes);
}

QHash<QString, QString> decodeQuery(QStringView query)
{
    QHash<QString, QString> out;
    for (const QStringView pair : query.split(u'&', Qt::SkipEmptyParts)) {
        // Only the first "=" separates, so "a=b=c" gives the name "a" and the value "b=c".
        const qsizetype eq = pair.indexOf(u'=');
        const QString name = decodeQueryComponent(eq < 0 ? pair : pair.left(eq));
        const QString val = eq < 0 ? QString() : decodeQueryComponent(pair.mid(eq + 1));
        if (!out.contains(name))
            out.insert(name, val);
    }
    return out;
}

qint64 AiLaunch::newNonce()
{
    static std::atomic<qint64> last{0};
    const qint64 now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    qint64 previous = last.load();
    qint64 next = 0;
    // A failed exchange reloads previous, so next is worked out again from the value another
    // thread stored. With last at 1000 and now at 1000 or earlier the result is 1001, so nonces
    // keep rising even when the clock is set back.
    do {
        next = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

QString AiLaunch::route() const
{
    // An existing conversation is addressed by its id alone; the other fields are dropped from the
    // path.
    if (conversationId)
        return u"/ai/"_s + QString::number(*conversationId);
    QStringList parts;
    auto add = [&parts](const QString &key, const QString &val) {
        parts << encodeQueryComponent(key) + u'=' + encodeQueryComponent(val);
    };
    if (kind)
        add(u"kind"_s, toApi(*kind));
    if (caseId)
        add(u"caseId"_s, QString::number(*caseId));
    if (message)
        add(u"mesaj"_s, *message);
    if (send)
        add(u"gonder"_s, u"1"_s);
    if (hint)
        add(u"ipucu"_s, *hint);
    if (!ekler.empty()) {
        OrderedJson list = OrderedJson::array();
        for (const AiEk &ek : ekler)
            list.push_back(ek.toJson());
        add(u"ekler"_s, QString::fromUtf8(dumpJson(list)));
    }
    if (belgeIste)
        add(u"belge"_s, u"1"_s);
    if (parts.isEmpty())
        return u"/ai/sohbet"_s;
    return u"/ai/sohbet?"_s + parts.join(u'&');
}

AiLaunch AiLaunch::fromQuery(const QHash<QString, QString> &query)
{
    AiLaunch launch;
    if (const auto k = value(query, u"kind"_s))
        launch.kind = fromApi<AiConversationKind>(*k);
    if (const auto id = value(query, u"caseId"_s)) {
        bool ok = false;
        const qint64 parsed = id->toLongLong(&ok, 10);
        // toLongLong takes a sign and surrounding spaces; a decimal number is digits only.
        const bool digits = !id->isEmpty() && std::all_of(id->begin() + (id->startsWith(u'-') ? 1 : 0), id->end(),
                                                          [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (ok && digits)
            launch.caseId = parsed;
    }
    launch.message = value(query, u"mesaj"_s);
    launch.hint = value(query, u"ipucu"_s);
    // A missing key compares unequal to "1", so the flag stays false, as it does for any other
    // text.
    launch.send = value(query, u"gonder"_s) == u"1"_s;
    launch.belgeIste = value(query, u"belge"_s) == u"1"_s;
    launch.ekler = parseEkler(value(query, u"ekler"_s));
    return launch;
}

AiLaunch AiLaunch::opened(qint64 id) const
{
    AiLaunch copy;
    copy.conversationId = id;
    copy.caseId = caseId;
    copy.kind = kind;
    // Replaces the fresh nonce the default initializer gave the copy, so a host keyed by nonce
    // sees the same request.
    copy.nonce = nonce;
    return copy;
}

} // namespace kovnel
