/*
 * Turns the server's signed answer into an update manifest, and holds the build's own settings and
 * the base64 reader that this needs. dogrula is the way in: it checks the answer's shape, then the
 * key and signature sizes, then the signature over the text, and only then parses that text into
 * packages keyed by platform. Field readers throw DecodeError, which dogrula turns into its own
 * error type with a general message. The toJson methods write the same fields that the fromJson
 * methods read.
 */
#include "app/features/guncelleme/engine/guncelleme_bildirisi.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <set>
#include <sodium.h>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

const QString kBicim = u"Bildirinin biçimi tanınmadı."_s;
const QString kImza = u"Bildirinin imzası tutmuyor."_s;
const QString kIcerik = u"Bildirinin içeriği okunamadı."_s;
const QString kPaket = u"Bildirideki paket bilgisi geçersiz."_s;

// A manifest is a few hundred bytes; anything near this is not one, and is refused before
// the signature check spends time on it.
constexpr size_t kMaxIcerik = 1024 * 1024;

// Only a missing key is refused here; a null value passes and is left to the caller's type check.
// The reference points into the object and lives no longer than it.
const OrderedJson &required(const OrderedJson &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw DecodeError(u"Bildiride "_s + QString::fromLatin1(key) + u" yok."_s);
    return *it;
}

QString requiredText(const OrderedJson &object, const char *key)
{
    const OrderedJson &v = required(object, key);
    if (!v.is_string())
        throw DecodeError(QString::fromLatin1(key) + u" metin değil."_s);
    return qs(v.get_ref<const std::string &>());
}

// Any JSON number, truncated toward zero; one outside the 64-bit range is not a count.
qint64 asInteger(const OrderedJson &v, const char *key)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            throw DecodeError(QString::fromLatin1(key) + u" sınır dışında."_s);
        return qint64(u);
    }
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        // The bound lies just under 2^63 (about 9.223e18), so the cast below cannot overflow. A
        // value such as 12.9 has become 12 by now.
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
            throw DecodeError(QString::fromLatin1(key) + u" sınır dışında."_s);
        return qint64(d);
    }
    throw DecodeError(QString::fromLatin1(key) + u" sayı değil."_s);
}

// Parses the signed text and refuses an object that names a key twice: which of the two the
// signer meant cannot be known, and a reader that took the other would see another manifest.
OrderedJson parseStrict(const std::string &text)
{
    // One set of keys for each object still open, the innermost last. The same key in two
    // different objects is therefore fine: every package has its own "surum", but a second one
    // inside the same package is refused.
    std::vector<std::set<std::string>> seen;
    const OrderedJson::parser_callback_t check = [&seen](int, OrderedJson::parse_event_t event, OrderedJson &parsed) {
        switch (event) {
        case OrderedJson::parse_event_t::object_start:
            seen.emplace_back();
            break;
        case OrderedJson::parse_event_t::object_end:
            if (!seen.empty())
                seen.pop_back();
            break;
        case OrderedJson::parse_event_t::key:
            if (!seen.empty() && !seen.back().insert(parsed.get<std::string>()).second)
                throw DecodeError(u"Bildiride bir anahtar iki kez geçiyor."_s);
            break;
        default:
            break;
        }
        // True keeps the value in the result; the callback refuses only by throwing.
        return true;
    };
    // Runs on the raw text, before the parser builds anything from it.
    checkJsonLimits(QByteArrayView(text.data(), qsizetype(text.size())));
    return OrderedJson::parse(text, check);
}

} // namespace

// ---- GuncellemePaketi --------------------------------------------------------------------

QString GuncellemePaketi::dosyaAdi() const
{
    const QString path = adres.path(QUrl::FullyEncoded);
    // The path is cut while still encoded and decoded afterwards: "/x/a%20b.deb" gives "a b.deb".
    // A path that ends in a slash gives an empty name, which fromJson refuses.
    const QString last = path.section(u'/', -1);
    return QUrl::fromPercentEncoding(last.toUtf8());
}

GuncellemePaketi GuncellemePaketi::fromJson(const OrderedJson &object)
{
    if (!object.is_object())
        throw DecodeError(u"Paket bir nesne değil."_s);
    GuncellemePaketi p;
    const QString adres = requiredText(object, "adres");
    // Strict mode refuses a malformed address, where the default tolerant mode would try to mend
    // it.
    p.adres = QUrl(adres, QUrl::StrictMode);
    if (!p.adres.isValid())
        throw DecodeError(u"Paketin adresi çözümlenemedi."_s);
    // Lower case first, because the pattern below accepts only a-f; a digest written in capitals
    // is thus still valid.
    p.sha256 = requiredText(object, "sha256").toLower();
    p.surum = requiredText(object, "surum");
    p.derleme = asInteger(required(object, "derleme"), "derleme");
    p.boyut = asInteger(required(object, "boyut"), "boyut");

    // \A and \z tie the match to the whole text. A closing $ would also let a trailing line break
    // through.
    static const QRegularExpression hex(u"\\A[0-9a-f]{64}\\z"_s);
    const QString scheme = p.adres.scheme().toLower();
    const bool schemeOk = scheme == u"https"_s || scheme == u"http"_s;
    const bool pathOk = !p.adres.path().isEmpty() && !p.dosyaAdi().isEmpty();
    // Thrown as GuncellemeBildirisiHatasi, not DecodeError, so that dogrula passes this message on
    // unchanged.
    if (!schemeOk || !pathOk || p.adres.host().isEmpty() || !hex.match(p.sha256).hasMatch() || p.boyut <= 0)
        throw GuncellemeBildirisiHatasi(kPaket);
    return p;
}

OrderedJson GuncellemePaketi::toJson() const
{
    OrderedJson o;
    o["surum"] = ss(surum);
    o["derleme"] = derleme;
    o["adres"] = ss(adres.toString(QUrl::FullyEncoded));
    o["boyut"] = boyut;
    o["sha256"] = ss(sha256);
    return o;
}

// ---- GuncellemeBildirisi -------------------------------------------------------------------

const GuncellemePaketi *GuncellemeBildirisi::paket(const QString &platform) const
{
    // The platform must match exactly, including case. The pointer leads into paketler, so it
    // holds only while this manifest lives and the list is unchanged.
    for (const auto &[key, p] : paketler)
        if (key == platform)
            return &p;
    return nullptr;
}

GuncellemeBildirisi GuncellemeBildirisi::fromJson(const OrderedJson &object)
{
    if (!object.is_object())
        throw DecodeError(u"Bildiri bir nesne değil."_s);
    GuncellemeBildirisi b;
    // Optional: when the key is missing or null, the member keeps its default.
    const auto en = object.find("enAzDerleme");
    if (en != object.end() && !en->is_null())
        b.enAzDerleme = asInteger(*en, "enAzDerleme");
    const OrderedJson &paketler = required(object, "paketler");
    if (!paketler.is_object())
        throw DecodeError(u"paketler bir nesne değil."_s);
    // A single bad package refuses the whole manifest, even if it belongs to another platform.
    for (auto it = paketler.begin(); it != paketler.end(); ++it)
        b.paketler.emplace_back(qs(it.key()), GuncellemePaketi::fromJson(it.value()));
    return b;
}

OrderedJson GuncellemeBildirisi::toJson() const
{
    OrderedJson o;
    o["enAzDerleme"] = enAzDerleme;
    // Starts as an explicit object, since a default value would be written as null when there are
    // no packages, and fromJson requires an object.
    OrderedJson ps = OrderedJson::object();
    for (const auto &[key, p] : paketler)
        ps[ss(key)] = p.toJson();
    o["paketler"] = ps;
    return o;
}

GuncellemeBildirisi GuncellemeBildirisi::dogrula(const Json &answer, const QByteArray &publicKey)
{
    // 1. shape
    if (!answer.is_object())
        throw GuncellemeBildirisiHatasi(kBicim);
    const auto icerik = answer.find("icerik");
    const auto imza = answer.find("imza");
    if (icerik == answer.end() || imza == answer.end() || !icerik->is_string() || !imza->is_string())
        throw GuncellemeBildirisiHatasi(kBicim);
    // The text as it arrived: nlohmann keeps strings as their UTF-8 bytes.
    const std::string &text = icerik->get_ref<const std::string &>();
    if (text.size() > kMaxIcerik)
        throw GuncellemeBildirisiHatasi(kBicim);

    // 2. material
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        throw GuncellemeBildirisiHatasi(kImza);
    // Both sizes are checked because the verifying call takes bare pointers: it reads 32 key bytes
    // and 64 signature bytes, however long the arrays are.
    const std::optional<QByteArray> signature = base64Coz(qs(imza->get_ref<const std::string &>()));
    if (!signature || signature->size() != crypto_sign_BYTES)
        throw GuncellemeBildirisiHatasi(kImza);

    // 3. signature
    if (sodium_init() < 0)
        throw GuncellemeBildirisiHatasi(kImza);
    // The signature covers the exact bytes of the text. Parsing and writing the JSON again first
    // could change blanks or escapes, and a genuine signature would no longer match. Zero means
    // that it holds.
    const int verified = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->constData()),
                                                     reinterpret_cast<const unsigned char *>(text.data()),
                                                     text.size(),
                                                     reinterpret_cast<const unsigned char *>(publicKey.constData()));
    if (verified != 0)
        throw GuncellemeBildirisiHatasi(kImza);

    // 4. content
    try {
        const OrderedJson content = parseStrict(text);
        if (!content.is_object())
            throw GuncellemeBildirisiHatasi(kIcerik);
        return fromJson(content);
    } catch (const GuncellemeBildirisiHatasi &) {
        // Errors that already carry a specific message go on as they are; all others, the parser's
        // own included, become the general content error below.
        throw;
    } catch (...) {
        throw GuncellemeBildirisiHatasi(kIcerik);
    }
}

// ---- build settings ------------------------------------------------------------------------

QString guncellemePlatformu() { return u"linux"_s; }

QString guncellemeGenelAnahtari() { return QStringLiteral(KOVNEL_UPDATE_PUBLIC_KEY); }

qint64 calisanDerleme()
{
    // Worked out once, at the first call. A build number that isn't a whole number counts as 0.
    static const qint64 derleme = [] {
        bool ok = false;
        const qint64 n = QStringLiteral(KOVNEL_BUILD_NUMBER).trimmed().toLongLong(&ok);
        return ok ? n : qint64(0);
    }();
    return derleme;
}

std::optional<QByteArray> base64Coz(const QString &text)
{
    // toLatin1 gives one faithful byte per character for ASCII, but replaces characters outside
    // Latin-1, so such text is refused before the conversion.
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    const QByteArray in = text.toLatin1();
    if (in.isEmpty())
        return std::nullopt;
    if (sodium_init() < 0)
        return std::nullopt;
    // The input's length is always room enough, since four characters decode to at most three
    // bytes.
    QByteArray out(in.size(), '\0');
    size_t length = 0;
    const char *end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()), in.constData(),
                          size_t(in.size()), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    // With an end pointer given, the decoder stops at a foreign character and still reports
    // success. "QUJD!" would pass as "ABC" without this check.
    if (end != in.constData() + in.size())
        return std::nullopt;
    // Drops the unused tail: the 88 characters of a signature leave 64 bytes, which is the size
    // dogrula compares.
    out.truncate(qsizetype(length));
    return out;
}

} // namespace kovnel
