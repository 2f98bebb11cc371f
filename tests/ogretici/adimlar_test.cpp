/*
 * Checks the steps of the in-app guide that ogreticiAdimlari builds from a platform, a wide or
 * narrow layout and, if given, a function that answers whether the user holds a right. Without
 * that function the full list comes back. The first tests pin order, length, targets and wording
 * of the full lists; the last one removes from the full list the steps a role should not see and
 * expects the filtered list to be exactly the rest. Two helpers serve them: ids reduces a list to
 * its ids in order, bul finds a single step.
 */
#include "app/features/ogretici/ogretici_adimlari.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

QStringList ids(const std::vector<OgreticiAdimi> &adimlar)
{
    QStringList out;
    for (const auto &a : adimlar)
        out << a.id;
    return out;
}

// Returns a pointer into the given list, or nullptr if no step has the id. A list passed in as a
// temporary lives until the end of the full expression, so bul(ogreticiAdimlari(...), id)->metin
// may be read in place, but the pointer must not be kept beyond that statement.
const OgreticiAdimi *bul(const std::vector<OgreticiAdimi> &adimlar, const QString &id)
{
    for (const auto &a : adimlar)
        if (a.id == id)
            return &a;
    return nullptr;
}

// The loop over all platforms uses this list, so a platform added to the enum is covered there
// only once it stands here too.
constexpr OgreticiPlatformu kHepsi[] = {OgreticiPlatformu::android, OgreticiPlatformu::bilgisayar,
                                        OgreticiPlatformu::iphone, OgreticiPlatformu::mac,
                                        OgreticiPlatformu::tarayici, OgreticiPlatformu::windows};

} // namespace

TEST(OgreticiAdimlari, OrderOfTheWideAndNarrowListsOnMac)
{
    // The narrow list is not just a shorter wide one. It drops calisma, disa-aktar, sorumlu, ofis
    // and muvekkil-paneli and gains takvim and uyap-karti, 30 - 5 + 2 = 27, and some steps move:
    // uyap comes right after dosya-ekle instead of after ofis. Comparing whole id lists catches a
    // wrong order as well as a missing step.
    const QStringList genis{u"karsilama"_s, u"ana-sayfa"_s, u"arama"_s, u"ai-kutusu"_s, u"isler"_s,
                            u"bildirimler"_s, u"hesap"_s, u"calisma"_s, u"dosyalar"_s, u"dosya-ekle"_s,
                            u"disa-aktar"_s, u"dosya-ara"_s, u"dosya-durumu"_s, u"sorumlu"_s,
                            u"dosya-ayrintisi"_s, u"asistan"_s, u"gecmis"_s, u"ai-arastirma"_s, u"ai-dilekce"_s,
                            u"ai-dosya"_s, u"ai-yazi"_s, u"ofis"_s, u"uyap"_s, u"muvekkiller"_s,
                            u"muvekkil-ekle"_s, u"muvekkil-ara"_s, u"muvekkil-turu"_s, u"muvekkil-ayrintisi"_s,
                            u"muvekkil-paneli"_s, u"kapanis"_s};
    const QStringList dar{u"karsilama"_s, u"ana-sayfa"_s, u"arama"_s, u"takvim"_s, u"bildirimler"_s, u"hesap"_s,
                          u"ai-kutusu"_s, u"uyap-karti"_s, u"isler"_s, u"dosyalar"_s, u"dosya-ekle"_s, u"uyap"_s,
                          u"dosya-ara"_s, u"dosya-durumu"_s, u"dosya-ayrintisi"_s, u"asistan"_s, u"gecmis"_s,
                          u"ai-arastirma"_s, u"ai-dilekce"_s, u"ai-dosya"_s, u"ai-yazi"_s, u"muvekkiller"_s,
                          u"muvekkil-ekle"_s, u"muvekkil-ara"_s, u"muvekkil-turu"_s, u"muvekkil-ayrintisi"_s,
                          u"kapanis"_s};
    const auto wide = ogreticiAdimlari(OgreticiPlatformu::mac, true);
    EXPECT_EQ(ids(wide), genis);
    EXPECT_EQ(wide.front().baslik, u"Kovnel'e hoş geldiniz");
    EXPECT_TRUE(wide.front().metin.contains(u"Mac'inizde"_s));
    EXPECT_EQ(ids(ogreticiAdimlari(OgreticiPlatformu::mac, false)), dar);

    // the variants pick their own targets and tabs
    EXPECT_EQ(bul(wide, u"bildirimler"_s)->hedef, u"menu.bildirimler"_s);
    // One id can stand for different places: in the wide layout uyap points at an entry of the
    // navigation and has a tab of its own, in the narrow one at an item on the Dosyalar tab.
    EXPECT_EQ(bul(wide, u"uyap"_s)->hedef, u"nav.UYAP"_s);
    EXPECT_EQ(bul(wide, u"uyap"_s)->sekme, u"UYAP"_s);
    EXPECT_EQ(bul(wide, u"ofis"_s)->sekme, u"AI"_s);
    EXPECT_EQ(bul(wide, u"karsilama"_s)->hedef, std::nullopt);
    const auto narrow = ogreticiAdimlari(OgreticiPlatformu::mac, false);
    EXPECT_EQ(bul(narrow, u"uyap"_s)->hedef, u"dosyalar.uyap"_s);
    EXPECT_EQ(bul(narrow, u"uyap"_s)->sekme, u"Dosyalar"_s);
    EXPECT_EQ(bul(narrow, u"hesap"_s)->hedef, u"ana.hesap"_s);
    EXPECT_EQ(bul(narrow, u"gecmis"_s)->baslik, u"Geçmiş"_s);
}

TEST(OgreticiAdimlari, CountsAndBackStepPerPlatform)
{
    struct Case {
        OgreticiPlatformu platform;
        bool genis;
        size_t count;
        const char16_t *geriBasligi; // second to last, or none
    };
    // Android and iPhone get an extra step on going back in the narrow layout, 27 + 1 = 28;
    // Android in the wide one has none and stays at 30.
    const Case cases[] = {
        {OgreticiPlatformu::mac, true, 30, nullptr},       {OgreticiPlatformu::android, true, 30, nullptr},
        {OgreticiPlatformu::mac, false, 27, nullptr},      {OgreticiPlatformu::windows, false, 27, nullptr},
        {OgreticiPlatformu::tarayici, false, 27, nullptr}, {OgreticiPlatformu::android, false, 28, u"Geri tuşu"},
        {OgreticiPlatformu::iphone, false, 28, u"Geri dönmek"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(toString(c.platform).toStdString() + (c.genis ? " wide" : " narrow"));
        const auto adimlar = ogreticiAdimlari(c.platform, c.genis);
        // Fatal, since the index size() - 2 below is unsigned and would wrap around on a list of
        // fewer than two steps. With 28 steps it picks index 26, just before the closing step at
        // 27.
        ASSERT_EQ(adimlar.size(), c.count);
        EXPECT_EQ(adimlar.back().id, u"kapanis");
        const auto &oncesi = adimlar[adimlar.size() - 2];
        if (c.geriBasligi) {
            EXPECT_EQ(oncesi.id, u"geri");
            EXPECT_EQ(oncesi.baslik, QString::fromUtf16(c.geriBasligi));
            EXPECT_EQ(oncesi.hedef, std::nullopt);
        } else {
            // Looks through the whole list, as the step must not turn up in another position
            // either.
            EXPECT_EQ(bul(adimlar, u"geri"_s), nullptr);
        }
    }
}

TEST(OgreticiAdimlari, PlatformWordsAreFilledIn)
{
    struct Case {
        OgreticiPlatformu platform;
        const char16_t *yer;
        const char16_t *bildirimSonu; // how the wide notifications text ends
        const char16_t *dokununca;
    };
    // Two splits run through this table and they do not coincide. The three desktop platforms
    // mention the pop-up in the corner of the screen, the phones and the browser do not; but the
    // browser says press like the desktops, while the phones say touch.
    const Case cases[] = {
        {OgreticiPlatformu::mac, u"Mac'inizde", u"görürsünüz. Uygulama açıkken bilgisayarınızın köşesinde de bildirim çıkar.", u"bastığınızda"},
        {OgreticiPlatformu::bilgisayar, u"bilgisayarınızda", u"görürsünüz. Uygulama açıkken bilgisayarınızın köşesinde de bildirim çıkar.", u"bastığınızda"},
        {OgreticiPlatformu::windows, u"Windows bilgisayarınızda", u"görürsünüz. Uygulama açıkken bilgisayarınızın köşesinde de bildirim çıkar.", u"bastığınızda"},
        {OgreticiPlatformu::android, u"Android telefonunuzda", u"görürsünüz.", u"dokunduğunuzda"},
        {OgreticiPlatformu::iphone, u"iPhone'unuzda", u"görürsünüz.", u"dokunduğunuzda"},
        {OgreticiPlatformu::tarayici, u"tarayıcıda", u"görürsünüz.", u"bastığınızda"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(toString(c.platform).toStdString());
        // The place comes with its Turkish ending already on it, Mac'inizde but iPhone'unuzda,
        // because the ending changes with the word.
        EXPECT_EQ(konumIfadesi(c.platform), QString::fromUtf16(c.yer));
        const auto wide = ogreticiAdimlari(c.platform, true);
        EXPECT_TRUE(wide.front().metin.startsWith(u"Bu rehber, "_s + QString::fromUtf16(c.yer) + u" uygulamanın"_s));
        // endsWith keeps the rows apart: the long text ends in another sentence, so it would fail
        // a row that expects görürsünüz as the last word.
        EXPECT_TRUE(bul(wide, u"bildirimler"_s)->metin.endsWith(QString::fromUtf16(c.bildirimSonu)));
        EXPECT_TRUE(bul(wide, u"dosya-ayrintisi"_s)
                        ->metin.startsWith(u"Bir dosyaya "_s + QString::fromUtf16(c.dokununca) + u" dosyanın özeti"_s));
    }
    // the phrases that only some platforms carry
    EXPECT_TRUE(bul(ogreticiAdimlari(OgreticiPlatformu::tarayici, true), u"hesap"_s)
                    ->metin.endsWith(u"seçersiniz. Windows bilgisayar uygulamasını da buradan indirebilirsiniz."_s));
    EXPECT_TRUE(bul(ogreticiAdimlari(OgreticiPlatformu::mac, true), u"hesap"_s)->metin.endsWith(u"seçersiniz."_s));
    EXPECT_EQ(bul(ogreticiAdimlari(OgreticiPlatformu::mac, false), u"takvim"_s)->metin,
              u"Duruşmalar, randevular ve süreler tek takvimde toplanır. İsterseniz bu takvimi kullandığınız takvim uygulamasına da ekleyebilirsiniz."_s);
    EXPECT_TRUE(bul(ogreticiAdimlari(OgreticiPlatformu::android, false), u"takvim"_s)
                    ->metin.endsWith(u"telefonunuzun kendi takvimine de ekleyebilirsiniz."_s));
    EXPECT_TRUE(bul(ogreticiAdimlari(OgreticiPlatformu::android, false), u"bildirimler"_s)
                    ->metin.endsWith(u"Profilim bölümünden açıp kapatabilirsiniz."_s));
    EXPECT_EQ(bul(ogreticiAdimlari(OgreticiPlatformu::mac, true), u"uyap"_s)->metin,
              u"UYAP'taki dosyalarınız ve gelen tebligatlar burada. UYAP'a giriş sayfası uygulamanın içinde açılır; e-imza ya da mobil imzayla girişi kendiniz yaparsınız."_s);
    EXPECT_TRUE(bul(ogreticiAdimlari(OgreticiPlatformu::tarayici, false), u"uyap"_s)
                    ->metin.endsWith(u"görünür. UYAP'a giriş, tarayıcınızın yeni bir sekmesinde açılır."_s));
    EXPECT_TRUE(bul(ogreticiAdimlari(OgreticiPlatformu::iphone, true), u"ai-yazi"_s)
                    ->metin.contains(u"mikrofon simgesine dokunup söyleyin."_s));
    EXPECT_TRUE(bul(ogreticiAdimlari(OgreticiPlatformu::mac, true), u"ai-kutusu"_s)
                    ->metin.endsWith(u"mikrofon simgesine basın."_s));

    // every text is complete on every platform and layout; ids are unique within a list
    for (auto p : kHepsi)
        for (bool genis : {true, false}) {
            SCOPED_TRACE(toString(p).toStdString() + (genis ? " wide" : " narrow"));
            const auto adimlar = ogreticiAdimlari(p, genis);
            for (const auto &a : adimlar) {
                // A brace left in a text means a placeholder that was not filled in for this
                // platform and layout.
                EXPECT_FALSE(a.metin.contains(u'{') || a.metin.contains(u'}')) << a.id.toStdString();
                EXPECT_FALSE(a.baslik.isEmpty());
            }
            // Works on a copy: if removing duplicates makes it shorter than the list of steps, an
            // id occurs twice and bul would find only the first.
            QStringList list = ids(adimlar);
            list.removeDuplicates();
            EXPECT_EQ(size_t(list.size()), adimlar.size());
        }
    EXPECT_EQ(toString(OgreticiPlatformu::mac), u"OgreticiPlatformu.mac");
}

TEST(OgreticiAdimlari, EachRoleGetsTheStepsAndButtonsItsScreensShow)
{
    const QStringList avukat{u"cases.read"_s,      u"cases.write"_s,     u"clients.read"_s,    u"clients.write"_s,
                             u"hearings.read"_s,   u"hearings.write"_s,  u"documents.read"_s,  u"documents.write"_s,
                             u"documents.share"_s, u"work.create"_s,     u"reports.read"_s,    u"courtSync.read"_s};
    const QStringList stajyer{u"cases.read"_s, u"clients.read"_s, u"hearings.read"_s, u"documents.read"_s,
                              u"work.create"_s};
    // The intern's rights are these plus work.create, so the two roles miss the same steps and
    // differ just in the wording on assigning work.
    const QStringList asistan{u"cases.read"_s, u"clients.read"_s, u"hearings.read"_s, u"documents.read"_s};
    struct Case {
        const char *name;
        // nullopt and an empty list are opposites here: the first grants everything, the second
        // nothing.
        std::optional<QStringList> yetkiler; // none: every right
        bool genis;
        QStringList eksik; // the steps of the full list this user is not shown
        // An empty list says that the step itself must be missing; otherwise its one element is
        // the expected ending.
        QStringList isSonu, dosyaSonu, muvekkilSonu; // how "isler", "dosya-ayrintisi" and the client step end
    };
    const QString isAta = u"; Yeni iş ata düğmesiyle bir çalışma arkadaşınıza iş verirsiniz."_s;
    const QString suzgec = u"teslim gününe göre daraltırsınız."_s;
    const Case cases[] = {
        {"partner, wide", std::nullopt, true, {}, {isAta},
         {u"sekmelerde durur; belge yüklemek ve yeni iş atamak da o ekrandan yapılır."_s},
         {u"burada. Düzenle düğmesiyle bilgilerini değiştirir, Yeni dosya düğmesiyle bu müvekkile dosya açarsınız."_s}},
        {"lawyer, wide", avukat, true, {u"sorumlu"_s}, {isAta},
         {u"sekmelerde durur; belge yüklemek ve yeni iş atamak da o ekrandan yapılır."_s},
         {u"burada. Düzenle düğmesiyle bilgilerini değiştirir, Yeni dosya düğmesiyle bu müvekkile dosya açarsınız."_s}},
        {"lawyer, narrow", avukat, false, {}, {isAta}, {u"sekmelerde durur; belge yüklemek ve yeni iş atamak da o ekrandan yapılır."_s},
         {u"açılır. O müvekkil için yeni dosyayı da oradan açarsınız."_s}},
        {"intern, wide", stajyer, true,
         {u"dosya-ekle"_s, u"disa-aktar"_s, u"sorumlu"_s, u"uyap"_s, u"muvekkil-ekle"_s}, {isAta},
         {u"sekmelerde durur; yeni iş atamak da o ekrandan yapılır."_s}, {u"dosyaları burada."_s}},
        {"intern, narrow", stajyer, false, {u"uyap-karti"_s, u"dosya-ekle"_s, u"uyap"_s, u"muvekkil-ekle"_s}, {isAta},
         {u"sekmelerde durur; yeni iş atamak da o ekrandan yapılır."_s}, {u"belgeleri açılır."_s}},
        {"assistant, wide", asistan, true,
         {u"dosya-ekle"_s, u"disa-aktar"_s, u"sorumlu"_s, u"uyap"_s, u"muvekkil-ekle"_s}, {suzgec},
         {u"yapay zekâ çalışmaları da ayrı sekmelerde durur."_s}, {u"dosyaları burada."_s}},
        {"assistant, narrow", asistan, false, {u"uyap-karti"_s, u"dosya-ekle"_s, u"uyap"_s, u"muvekkil-ekle"_s},
         {suzgec}, {u"yapay zekâ çalışmaları da ayrı sekmelerde durur."_s}, {u"belgeleri açılır."_s}},
        // no right to any office row: the office group is not in the sidebar either
        {"no rights, wide", QStringList{}, true,
         {u"dosyalar"_s, u"dosya-ekle"_s, u"disa-aktar"_s, u"dosya-ara"_s, u"dosya-durumu"_s, u"sorumlu"_s,
          u"dosya-ayrintisi"_s, u"ofis"_s, u"uyap"_s, u"muvekkiller"_s, u"muvekkil-ekle"_s, u"muvekkil-ara"_s,
          u"muvekkil-turu"_s, u"muvekkil-ayrintisi"_s, u"muvekkil-paneli"_s},
         {suzgec}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto hepsi = ogreticiAdimlari(OgreticiPlatformu::bilgisayar, c.genis);
        const auto adimlar = ogreticiAdimlari(OgreticiPlatformu::bilgisayar, c.genis, [&](const QString &y) {
            return !c.yetkiler || c.yetkiler->contains(y);
        });
        QStringList beklenen = ids(hepsi);
        // removeOne returns false for an id the full list does not hold, so a misspelt or outdated
        // entry in the table fails here. What is left keeps its order, so filtering may not
        // rearrange the steps either.
        for (const QString &e : c.eksik)
            EXPECT_TRUE(beklenen.removeOne(e)) << e.toStdString();
        EXPECT_EQ(ids(adimlar), beklenen);
        // ASSERT_EQ leaves only this lambda when it fails, so the remaining endings are still
        // checked. It demands that the step is present exactly when an ending is expected; with
        // neither, nothing remains to compare.
        const auto sonu = [&](const char16_t *id, const QStringList &beklenenSon) {
            const OgreticiAdimi *a = bul(adimlar, QString::fromUtf16(id));
            ASSERT_EQ(a != nullptr, !beklenenSon.isEmpty()) << QString::fromUtf16(id).toStdString();
            if (a) {
                EXPECT_TRUE(a->metin.endsWith(beklenenSon.front())) << a->metin.toStdString();
            }
        };
        sonu(u"isler", c.isSonu);
        sonu(u"dosya-ayrintisi", c.dosyaSonu);
        // What the user can do for a client is told in a different step in each layout.
        sonu(c.genis ? u"muvekkil-paneli" : u"muvekkil-ayrintisi", c.muvekkilSonu);
        // what a user may not do is not offered in any card
        for (const auto &[ifade, yetki] : {std::pair{u"Yeni iş ata"_s, u"work.create"_s},
                                          std::pair{u"iş atamak"_s, u"work.create"_s},
                                          std::pair{u"belge yüklemek"_s, u"documents.write"_s},
                                          std::pair{u"Düzenle düğmesi"_s, u"clients.write"_s},
                                          std::pair{u"Yeni dosya düğmesi"_s, u"cases.write"_s},
                                          std::pair{u"yeni dosyayı"_s, u"cases.write"_s}}) {
            // A phrase is searched for only if the user lacks its right. The intern has
            // work.create, so the first two are skipped and four remain; the assistant is checked
            // for all six. The search is case-sensitive, which is why similar wordings are listed
            // one by one.
            if (!c.yetkiler || c.yetkiler->contains(yetki))
                continue;
            for (const auto &a : adimlar) {
                EXPECT_FALSE(a.metin.contains(ifade)) << a.id.toStdString() << ": " << ifade.toStdString();
            }
        }
    }
}
