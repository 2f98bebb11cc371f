/*
 * Checks how a signed update manifest is accepted or refused. Small builders assemble the JSON
 * text, the test server's helpers sign it, and GuncellemeBildirisi::dogrula gets the resulting
 * envelope together with a public key. Refusals are compared by message, so the tables also pin
 * down which stage rejects an input: the envelope's form, its signature, the decoding of the
 * signed text, or the package rules. Accepted manifests are then read field by field.
 */
#include "app/features/guncelleme/engine/guncelleme_bildirisi.h"
#include "testserver/demo_guncelleme.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>
#include <functional>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// The four messages tell the stages apart: kBicim for the envelope's form, kImza for signature or
// key, kIcerik for signed text that does not decode, kPaket for a decoded package that breaks a
// rule.
const QString kBicim = u"Bildirinin biçimi tanınmadı."_s;
const QString kImza = u"Bildirinin imzası tutmuyor."_s;
const QString kIcerik = u"Bildirinin içeriği okunamadı."_s;
const QString kPaket = u"Bildirideki paket bilgisi geçersiz."_s;

QByteArray demoKey() { return *base64Coz(QString::fromStdString(fake::demoUpdatePublicKey())); }

// The pieces are joined as raw JSON. boyut goes in without quotes, and extra follows it directly,
// so a non-empty extra must start with a comma, as in ,"derleme":7.
std::string paket(const std::string &extra = {}, const std::string &adres = "https://paket.kovnel.test/surumler/kovnel-1.2.0.tar.gz",
                  const std::string &sha = std::string(64, 'a'), const std::string &boyut = "1200")
{
    return R"({"adres":")" + adres + R"(","sha256":")" + sha + R"(","surum":"1.2.0","derleme":42,"boyut":)" + boyut +
           extra + "}";
}

// rest is placed before "paketler" and must end with a comma unless it is empty. The macos entry
// stays valid, so a fault passed in through linux is the only one in the text.
std::string manifest(const std::string &linux = paket(), const std::string &rest = R"("enAzDerleme":40,)")
{
    return "{" + rest + R"("paketler":{"macos":)" + paket() + R"(,"linux":)" + linux + "}}";
}

// Signs the text byte for byte without parsing it, so even malformed JSON gets past the signature
// and reaches the decoding stage.
Json signedEnvelope(const std::string &icerik) { return Json::parse(fake::signedUpdateEnvelope(icerik)); }

// The message a check fails with, or "" when it passes.
QString failure(const Json &answer, const QByteArray &key = demoKey())
{
    // Only the manifest's own exception becomes a message; another exception type leaves this
    // helper and fails the test.
    try {
        GuncellemeBildirisi::dogrula(answer, key);
        return {};
    } catch (const GuncellemeBildirisiHatasi &e) {
        return e.mesaj();
    }
}

TEST(Bildiri, TheDemoKeyIsTheBuildDefaultAndAValidManifestDecodes)
{
    EXPECT_EQ(guncellemeGenelAnahtari().toStdString(), fake::demoUpdatePublicKey());
    const GuncellemeBildirisi b = GuncellemeBildirisi::dogrula(signedEnvelope(manifest()), demoKey());
    EXPECT_EQ(b.enAzDerleme, 40);
    ASSERT_EQ(b.paketler.size(), 2u);
    EXPECT_EQ(b.paketler[0].first, u"macos"_s); // the object's order
    const GuncellemePaketi *p = b.paket(u"linux"_s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->derleme, 42);
    EXPECT_EQ(p->boyut, 1200);
    EXPECT_EQ(p->surum, u"1.2.0"_s);
    EXPECT_EQ(p->dosyaAdi(), u"kovnel-1.2.0.tar.gz"_s);
    EXPECT_EQ(b.paket(u"windows"_s), nullptr);
    // toJson gives the same record back.
    EXPECT_EQ(GuncellemeBildirisi::fromJson(OrderedJson::parse(b.toJson().dump())).paketler, b.paketler);
}

TEST(Bildiri, SignatureAndShapeFaults)
{
    const std::string text = manifest();
    const std::string imza = fake::signUpdateText(text);
    // Pairs a text with a signature without checking that they belong together, which the mismatch
    // cases need.
    const auto envelope = [](const std::string &icerik, const std::string &sig) {
        Json e;
        e["icerik"] = icerik;
        e["imza"] = sig;
        return e;
    };
    // Index 10 is the second e in "enAzDerleme"; 0x65 ^ 0x01 gives d, so the key reads
    // "enAzDerldme". The text is still valid JSON, which leaves the signature as the reason to
    // refuse it.
    std::string flipped = text;
    flipped[10] = char(flipped[10] ^ 0x01);
    // The bit is flipped in the decoded bytes and the result encoded again, so the base64 stays
    // well formed and only the signature is wrong.
    QByteArray sigBytes = *base64Coz(QString::fromStdString(imza));
    sigBytes[5] = char(sigBytes[5] ^ 0x01);
    const std::string flippedSig = sigBytes.toBase64().toStdString();
    const std::string sig63 = sigBytes.left(63).toBase64().toStdString();
    const std::string sig65 = QByteArray(sigBytes + 'x').toBase64().toStdString();
    std::string spaced = text;
    spaced.insert(1, " "); // same JSON meaning, other bytes

    struct Case {
        const char *name;
        Json answer;
        QByteArray key;
        QString expected;
    };
    // Undecodable base64, wrong lengths and wrong keys all expect the signature message, not one
    // of their own. The unpadded case cuts the two "=" that end the base64 of 64 bytes. The 10 MB
    // manifest is signed with the right key and still expects kBicim: its size is refused as a
    // matter of form.
    const std::vector<Case> cases{
        {"not an object", Json::array({text, imza}), demoKey(), kBicim},
        {"icerik missing", Json{{"imza", imza}}, demoKey(), kBicim},
        {"imza a number", Json{{"icerik", text}, {"imza", 12}}, demoKey(), kBicim},
        {"a flipped bit in icerik", envelope(flipped, imza), demoKey(), kImza},
        {"a space added to icerik", envelope(spaced, imza), demoKey(), kImza},
        {"a flipped bit in imza", envelope(text, flippedSig), demoKey(), kImza},
        {"63-byte signature", envelope(text, sig63), demoKey(), kImza},
        {"65-byte signature", envelope(text, sig65), demoKey(), kImza},
        {"bad base64", envelope(text, "@@not base64@@"), demoKey(), kImza},
        {"base64 without padding", envelope(text, imza.substr(0, imza.size() - 2)), demoKey(), kImza},
        {"31-byte key", envelope(text, imza), demoKey().left(31), kImza},
        {"another key", envelope(text, imza), QByteArray(32, 'k'), kImza},
        {"10 MB manifest", signedEnvelope(R"({"paketler":{},"x":")" + std::string(10 * 1024 * 1024, 'a') + "\"}"), demoKey(), kBicim},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(c.answer, c.key), c.expected);
    }
}

TEST(Bildiri, ContentAndPackageRules)
{
    struct Case {
        const char *name;
        std::string icerik;
        QString expected; // "" passes
    };
    // An address that cannot be parsed counts as undecodable content, while a parsed one with the
    // wrong scheme or no file name breaks a package rule. Unknown keys such as "not" are accepted,
    // yet a lone surrogate inside one still spoils the whole text. Every platform's entry is
    // checked, so a bad macos package refuses a manifest whose linux package is fine.
    const std::vector<Case> cases{
        {"an array", R"([1,2])", kIcerik},
        {"malformed", R"({"paketler":)", kIcerik},
        {"paketler as a list", R"({"paketler":[]})", kIcerik},
        {"paketler missing", R"({"enAzDerleme":3})", kIcerik},
        {"a package that is not an object", R"({"paketler":{"linux":"x"}})", kIcerik},
        {"derleme as a string", manifest(R"({"adres":"https://a.test/p.tgz","sha256":")" + std::string(64, 'b') +
                                         R"(","surum":"1","derleme":"42","boyut":10})"), kIcerik},
        {"boyut missing", manifest(R"({"adres":"https://a.test/p.tgz","sha256":")" + std::string(64, 'b') +
                                   R"(","surum":"1","derleme":42})"), kIcerik},
        {"enAzDerleme as a string", manifest(paket(), R"("enAzDerleme":"40",)"), kIcerik},
        {"a duplicate key", manifest(paket(R"(,"derleme":7)")), kIcerik},
        {"a lone surrogate", manifest(paket(), R"("not":"\ud800",)"), kIcerik},
        {"an address that does not parse", manifest(paket({}, "https://[::1")), kIcerik},
        {"ftp address", manifest(paket({}, "ftp://a.test/p.tgz")), kPaket},
        {"file address", manifest(paket({}, "file:///etc/passwd")), kPaket},
        {"no path", manifest(paket({}, "https://a.test")), kPaket},
        {"a folder path", manifest(paket({}, "https://a.test/paketler/")), kPaket},
        {"63-digit digest", manifest(paket({}, "https://a.test/p.tgz", std::string(63, 'a'))), kPaket},
        {"non-hex digest", manifest(paket({}, "https://a.test/p.tgz", std::string(63, 'a') + "g")), kPaket},
        {"size 0", manifest(paket({}, "https://a.test/p.tgz", std::string(64, 'a'), "0")), kPaket},
        {"a bad entry for another platform fails all",
         R"({"paketler":{"macos":)" + paket({}, "ftp://a.test/p.zip") + R"(,"linux":)" + paket() + "}}", kPaket},
        {"upper-case scheme and digest", manifest(paket({}, "HTTPS://a.test/p.tgz", std::string(64, 'A'))), {}},
        {"no linux package", R"({"paketler":{"macos":)" + paket() + "}}", {}},
        {"non-BMP text", manifest(paket(), R"("not":"\ud83d\ude00 𝔎",)"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(signedEnvelope(c.icerik)), c.expected);
    }
}

TEST(Bildiri, NumbersAreTruncatedAndDigestsLowerCased)
{
    // Fractions are cut, not rounded: 42.9 becomes 42. The exponent form 1e3 is read as 1000, and
    // %20 in the path becomes a space in the file name.
    const std::string text = R"({"paketler":{"linux":{"adres":"https://a.test/k/p%20x.tgz","sha256":")" + std::string(64, 'F') +
                             R"(","surum":"2.0 🚀","derleme":42.9,"boyut":1e3}}})";
    const GuncellemeBildirisi b = GuncellemeBildirisi::dogrula(signedEnvelope(text), demoKey());
    // A missing enAzDerleme reads as 0; one of the wrong type is refused, as the table above
    // shows.
    EXPECT_EQ(b.enAzDerleme, 0);
    const GuncellemePaketi *p = b.paket(u"linux"_s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->derleme, 42);
    EXPECT_EQ(p->boyut, 1000);
    EXPECT_EQ(p->sha256, QString(64, u'f'));
    EXPECT_EQ(p->surum, u"2.0 🚀"_s);
    EXPECT_EQ(p->dosyaAdi(), u"p x.tgz"_s);
}

} // namespace
