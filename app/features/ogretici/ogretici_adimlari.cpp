/*
 * Builds the steps of the app's guided tour for a platform, a wide or narrow layout and a user's
 * rights. ogreticiAdimlari() picks rows from the kKatalog table by layout, platform and right,
 * sorts them by their place in the chosen list and turns them into OgreticiAdimi values. On the
 * way doldur() fills the placeholders in braces, taking platform wording from ifadeler() and
 * sentences about buttons from dugmeler(). The tables are constant and no state is kept between
 * calls, so the result depends on the arguments and on what the rights callback answers.
 */
#include "app/features/ogretici/ogretici_adimlari.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

using P = OgreticiPlatformu;

// The words that change with the platform. Texts of the catalogue name them in braces.
struct Phrases {
    // The fields are plain pointers to literals and are not to be null; a phrase that a platform
    // does not need is an empty literal, which makes its placeholder vanish from the text.
    const char16_t *yer;       // {yer}: on your device
    const char16_t *dokununca; // {dokununca}: when you tap
    const char16_t *dokunun;   // {dokunun}: tap!
    const char16_t *dokunup;   // {dokunup}: tap and
    const char16_t *portal;    // {portal}: how the court portal opens
    const char16_t *masaustu;  // {masaustu}: desktop notifications
    const char16_t *indirme;   // {indirme}: the desktop download
    const char16_t *takvim;    // {takvim}: which calendar a feed goes to
    const char16_t *telefon;   // {telefon}: phone notifications
};

// The portal sentences have no leading space, because each platform has one and the catalogue
// writes the space before {portal} itself.
constexpr const char16_t *kPortalMobil =
    u"UYAP'a giriş sayfası uygulamanın içinde açılır; mobil imzayla girişi kendiniz yaparsınız.";
constexpr const char16_t *kPortalMasaustu =
    u"UYAP'a giriş sayfası uygulamanın içinde açılır; e-imza ya da mobil imzayla girişi kendiniz yaparsınız.";
constexpr const char16_t *kPortalTarayici = u"UYAP'a giriş, tarayıcınızın yeni bir sekmesinde açılır.";
// The leading space belongs to the phrase: the catalogue puts {masaustu} directly after a full
// stop, so an empty phrase leaves no stray blank at the end. The download and phone sentences work
// the same way.
constexpr const char16_t *kMasaustuBildirim = u" Uygulama açıkken bilgisayarınızın köşesinde de bildirim çıkar.";
constexpr const char16_t *kIndirme = u" Windows bilgisayar uygulamasını da buradan indirebilirsiniz.";
// With the particle that follows, which takes the vowel of the word before it.
constexpr const char16_t *kTelefonTakvimi = u"telefonunuzun kendi takvimine de";
constexpr const char16_t *kTakvimUygulamasi = u"kullandığınız takvim uygulamasına da";
constexpr const char16_t *kTelefonBildirim =
    u" Telefon bildirimlerini Hesabım sayfasındaki Profilim bölümünden açıp kapatabilirsiniz.";

// Returns the wording for one platform. The values are given in the order of the fields of
// Phrases, and since they share one type, two swapped entries would still compile and put a phrase
// in the wrong place. The phones speak of touching, the others of pressing.
Phrases ifadeler(P p)
{
    switch (p) {
    case P::android:
        return {u"Android telefonunuzda", u"dokunduğunuzda", u"dokunun", u"dokunup", kPortalMobil, u"", u"",
                kTelefonTakvimi, kTelefonBildirim};
    case P::iphone:
        return {u"iPhone'unuzda", u"dokunduğunuzda", u"dokunun", u"dokunup", kPortalMobil, u"", u"",
                kTelefonTakvimi, kTelefonBildirim};
    case P::mac:
        return {u"Mac'inizde", u"bastığınızda", u"basın", u"basıp", kPortalMasaustu, kMasaustuBildirim, u"",
                kTakvimUygulamasi, u""};
    case P::bilgisayar:
        return {u"bilgisayarınızda", u"bastığınızda", u"basın", u"basıp", kPortalMasaustu, kMasaustuBildirim, u"",
                kTakvimUygulamasi, u""};
    case P::windows:
        return {u"Windows bilgisayarınızda", u"bastığınızda", u"basın", u"basıp", kPortalMasaustu,
                kMasaustuBildirim, u"", kTakvimUygulamasi, u""};
    case P::tarayici:
        break;
    }
    // The browser's wording stands after the switch, so it also covers a value outside the enum
    // and the function returns on each path. It is the one set that fills {indirme}.
    return {u"tarayıcıda", u"bastığınızda", u"basın", u"basıp", kPortalTarayici, u"", kIndirme, kTakvimUygulamasi,
            u""};
}

// Which platforms a row is for; most rows are for all.
enum class OnlyOn { hepsi, android, iphone };

// One row of the catalogue: its place in the wide and in the narrow list (0: not in that list).
struct StepRow {
    // The two places are independent: the row "ai-kutusu" is 4th in the wide list and 7th in the
    // narrow one. A control that differs between the layouts has two rows, such as "bildirimler"
    // with 6 and 0 for the sidebar and 0 and 5 for the home page. Two rows may share a place if
    // their platforms exclude each other, as both "geri" rows do at 27.
    int genisSira;
    int darSira;
    OnlyOn yalniz;
    // Wide and narrow variants of a step share an id, so an id is unique within one built list but
    // not in the catalogue.
    const char16_t *id;
    const char16_t *baslik;
    // A template, not the final text: placeholders in braces are filled by doldur(), and one it
    // does not know would reach the user as written.
    const char16_t *metin;
    // Also the key into kHedefYetkileri, which decides who gets the step.
    const char16_t *hedef; // nullptr: no target
    const char16_t *sekme;
};

// clang-format off
constexpr StepRow kKatalog[] = {
    {1, 1, OnlyOn::hepsi, u"karsilama", u"Kovnel'e hoş geldiniz",
     u"Bu rehber, {yer} uygulamanın bölümlerini sırayla gezer ve her bölümdeki düğmeleri tek tek gösterir: önce Ana Sayfa, sonra Dosyalar, AI asistanım ve Müvekkiller. İleri diyerek ilerleyin, istediğiniz an Atla diyebilirsiniz. Rehberi daha sonra Hesabım sayfasındaki Bana uygulamayı öğret düğmesiyle yeniden açabilirsiniz.",
     nullptr, u"Ana Sayfa"},
    {2, 2, OnlyOn::hepsi, u"ana-sayfa", u"Ana Sayfa",
     u"Günün özeti burada: bugünkü duruşmalar, yaklaşan süreler ve size verilen işler. Başka bir sayfadayken bu düğme sizi her zaman buraya getirir.",
     u"nav.Ana Sayfa", u"Ana Sayfa"},
    {3, 3, OnlyOn::hepsi, u"arama", u"Arama",
     u"Dosya, müvekkil, belge ve iş aramak için. Yazmaya başladığınız anda sonuçlar gelir; kanun maddelerini ve içtihatları da buradan arayabilirsiniz.",
     u"ana.ara", u"Ana Sayfa"},
    {0, 4, OnlyOn::hepsi, u"takvim", u"Takvim",
     u"Duruşmalar, randevular ve süreler tek takvimde toplanır. İsterseniz bu takvimi {takvim} ekleyebilirsiniz.",
     u"ana.takvim", u"Ana Sayfa"},
    {4, 7, OnlyOn::hepsi, u"ai-kutusu", u"AI'a sorun",
     u"Ne yapmak istediğinizi bu kutuya yazın; asistan ilgili dosyayı bulur, gerekirse sizi doğru ekrana götürür. Konuşarak yazmak için kutunun yanındaki mikrofon simgesine {dokunun}.",
     u"ana.ai-kutusu", u"Ana Sayfa"},
    {0, 8, OnlyOn::hepsi, u"uyap-karti", u"UYAP",
     u"Dosyalarınızın UYAP'tan en son ne zaman güncellendiği ve gelen yeni hareketler bu kartta görünür. Güncelle düğmesi UYAP ekranını açar; adınıza kayıtlı dosyaları uygulamaya almak için oradan UYAP'a giriş yaparsınız.",
     u"ana.uyap", u"Ana Sayfa"},
    {5, 9, OnlyOn::hepsi, u"isler", u"İşler",
     u"Size verilen ve sizin verdiğiniz işler burada, ayrı sekmelerde durur. Yanındaki süzgeç düğmesiyle listeyi duruma, önceliğe ya da teslim gününe göre daraltırsınız{isAta}.",
     u"ana.isler", u"Ana Sayfa"},
    {6, 0, OnlyOn::hepsi, u"bildirimler", u"Bildirimler",
     u"Yeni bir tebligat geldiğinde, duruşma yaklaştığında ya da size bir iş verildiğinde burada görürsünüz.{masaustu}",
     u"menu.bildirimler", u"Ana Sayfa"},
    {0, 5, OnlyOn::hepsi, u"bildirimler", u"Bildirimler",
     u"Yeni bir tebligat geldiğinde, duruşma yaklaştığında ya da size bir iş verildiğinde burada görürsünüz.{telefon}",
     u"ana.bildirimler", u"Ana Sayfa"},
    {7, 0, OnlyOn::hepsi, u"hesap", u"Hesabım",
     u"Profiliniz, şifreniz ve görünüm ayarı burada; gece modunu da buradan seçersiniz.{indirme}",
     u"menu.hesap", u"Ana Sayfa"},
    {0, 6, OnlyOn::hepsi, u"hesap", u"Hesabım",
     u"Profiliniz, şifreniz ve görünüm ayarı burada; gece modunu da buradan seçersiniz. Ofis yöneticisiyseniz ekip, raporlar ve UYAP ayarları da buradan açılır.",
     u"ana.hesap", u"Ana Sayfa"},
    {8, 0, OnlyOn::hepsi, u"calisma", u"Çalışma bölümü",
     u"Günlük işiniz bu bölümde: dava ve icra dosyalarınız ve yapay zekâ asistanınız.",
     u"menu.grup.Çalışma", u"Ana Sayfa"},
    {9, 10, OnlyOn::hepsi, u"dosyalar", u"Dosyalar",
     u"Dava ve icra dosyalarınızın listesi. Her satırda dosya numarası, taraflar ve konu, mahkeme ve dosyanın durumu görünür.",
     u"nav.Dosyalar", u"Dosyalar"},
    {10, 11, OnlyOn::hepsi, u"dosya-ekle", u"Yeni dosya",
     u"Yeni bir dava ya da icra dosyası açmak için. Dosya numarasını, konusunu, müvekkili, mahkemeyi ve karşı tarafı girersiniz; sorumlu avukatı da burada seçersiniz.",
     u"dosyalar.yeni", u"Dosyalar"},
    {11, 0, OnlyOn::hepsi, u"disa-aktar", u"Dışa aktar",
     u"Dosya listesini Excel dosyası olarak almak için; Raporlar ekranını açar.",
     u"dosyalar.disa-aktar", u"Dosyalar"},
    {0, 12, OnlyOn::hepsi, u"uyap", u"UYAP ve e-Tebligat",
     u"UYAP'tan gelen dosya hareketleri ve tebligatlar burada listelenir; yeni olanların sayısı satırda görünür. {portal}",
     u"dosyalar.uyap", u"Dosyalar"},
    {12, 13, OnlyOn::hepsi, u"dosya-ara", u"Dosya arama",
     u"Dosya numarası, taraf, konu ya da müvekkil adıyla arayın; liste siz yazdıkça daralır.",
     u"dosyalar.ara", u"Dosyalar"},
    {13, 14, OnlyOn::hepsi, u"dosya-durumu", u"Durum",
     u"Listeyi dosyanın durumuna göre süzer: aktif, askıda, kapanmış ya da arşivdeki dosyalar. Tümü hepsini birlikte gösterir.",
     u"dosyalar.durum", u"Dosyalar"},
    {14, 0, OnlyOn::hepsi, u"sorumlu", u"Sorumlu avukat",
     u"Dosyaları sorumlu avukata göre süzer; her avukatın elindeki dosyaları ayrı ayrı görürsünüz.",
     u"dosyalar.sorumlu", u"Dosyalar"},
    {15, 15, OnlyOn::hepsi, u"dosya-ayrintisi", u"Dosya ayrıntısı",
     u"Bir dosyaya {dokununca} dosyanın özeti açılır: taraflar, duruşmalar, sıradaki adım ve notlar. İşler, belgeler, hareketler ve yapay zekâ çalışmaları da ayrı sekmelerde durur{dosyaIslemleri}.",
     u"dosyalar.ilk", u"Dosyalar"},
    {16, 16, OnlyOn::hepsi, u"asistan", u"AI asistanım",
     u"Yapay zekâ asistanınız. Belge inceletebilir, dilekçe ve sözleşme taslağı hazırlatabilir, mevzuat ve içtihat araştırması yaptırabilirsiniz. Asistan dayandığı kaynakları gösterir; son karar her zaman sizindir.",
     u"nav.AI", u"AI"},
    {17, 0, OnlyOn::hepsi, u"gecmis", u"Geçmiş çalışmalarım",
     u"Yapay zekâyla yaptığınız her çalışma burada saklanır. Arama kutusuyla bulup kaldığınız yerden sürdürebilirsiniz; artı düğmesi yeni bir çalışma başlatır.",
     u"menu.gecmis", u"AI"},
    {0, 17, OnlyOn::hepsi, u"gecmis", u"Geçmiş",
     u"Yapay zekâyla yaptığınız her çalışma saklanır. Geçmiş düğmesiyle eski bir çalışmayı bulup kaldığınız yerden sürdürebilirsiniz.",
     u"ai.gecmis", u"AI"},
    {18, 18, OnlyOn::hepsi, u"ai-arastirma", u"Araştırma",
     u"Derin araştırma, bir hukuki soruyu mevzuat ve içtihatla inceleyip kaynaklı bir rapor hazırlar. İçtihat ara ve Mevzuat ara doğrudan karar ve kanun maddesi bulur; Resmî Gazete günün düzenlemelerini gösterir.",
     u"ai.arastirma", u"AI"},
    {19, 19, OnlyOn::hepsi, u"ai-dilekce", u"Dilekçe ve sözleşme",
     u"Hazırla düğmesi taslak yazar; İncele düğmesi elinizdeki metindeki eksikleri ve riskli maddeleri bulur. Dilekçe hazırlarken bir dosya seçerseniz asistan o dosyanın bilgilerini kullanır.",
     u"ai.belge", u"AI"},
    {20, 20, OnlyOn::hepsi, u"ai-dosya", u"Belge incele ve dosya özeti",
     u"Belge incele, bilirkişi raporu, karar ya da karşı taraf dilekçesindeki süreleri ve riskleri çıkarır. Dosyayı özetle ise seçtiğiniz dosyanın taraflarını, sürelerini ve sıradaki adımı tek bakışta toplar.",
     u"ai.dosya", u"AI"},
    {21, 21, OnlyOn::hepsi, u"ai-yazi", u"Serbest soru",
     u"Hazır işlerin dışındaki her şeyi bu kutuya yazın ya da mikrofon simgesine {dokunup} söyleyin. Asistan cevabında dayandığı kanun maddelerini ve kararları gösterir.",
     u"ai.yazi", u"AI"},
    // The sidebar group is on every tab: the tour stays on "AI" here.
    {22, 0, OnlyOn::hepsi, u"ofis", u"Ofis bölümü",
     u"Ofisin ortak işleri bu bölümde: müvekkiller, takvim, UYAP ve e-Tebligat, belge arşivi, ekip ve raporlar. Göreceğiniz satırlar yetkinize göre değişir.",
     u"menu.grup.Ofis", u"AI"},
    {23, 0, OnlyOn::hepsi, u"uyap", u"UYAP ve e-Tebligat",
     u"UYAP'taki dosyalarınız ve gelen tebligatlar burada. {portal}",
     u"nav.UYAP", u"UYAP"},
    {24, 22, OnlyOn::hepsi, u"muvekkiller", u"Müvekkiller",
     u"Müvekkillerinizin listesi. Her satırda müvekkilin adı, şirket olup olmadığı ve açık dosya sayısı görünür.",
     u"nav.Müvekkiller", u"Müvekkiller"},
    {25, 23, OnlyOn::hepsi, u"muvekkil-ekle", u"Yeni müvekkil",
     u"Kişi ya da şirket olarak yeni müvekkil eklemek için. Kimlik ya da vergi numarasını, telefonu, e-postayı ve adresi girersiniz; şirketlerde irtibat kişisini de yazarsınız.",
     u"muvekkil.yeni", u"Müvekkiller"},
    {26, 24, OnlyOn::hepsi, u"muvekkil-ara", u"Müvekkil arama",
     u"Ad, unvan, kimlik numarası ya da telefonla arayın; liste siz yazdıkça daralır.",
     u"muvekkil.ara", u"Müvekkiller"},
    {27, 25, OnlyOn::hepsi, u"muvekkil-turu", u"Kişi ve şirket",
     u"Listeyi kişi ve şirket müvekkiller diye ayırır; Tümü ikisini birlikte gösterir.",
     u"muvekkil.tur", u"Müvekkiller"},
    {28, 0, OnlyOn::hepsi, u"muvekkil-ayrintisi", u"Müvekkil ayrıntısı",
     u"Bir müvekkile {dokununca} bilgileri yandaki panelde açılır; pencere darsa ayrı bir sayfada açılır.",
     u"muvekkil.ilk", u"Müvekkiller"},
    {0, 26, OnlyOn::hepsi, u"muvekkil-ayrintisi", u"Müvekkil ayrıntısı",
     u"Bir müvekkile {dokununca} iletişim bilgileri, dosyaları ve belgeleri açılır.{muvekkilDosyasi}",
     u"muvekkil.ilk", u"Müvekkiller"},
    {29, 0, OnlyOn::hepsi, u"muvekkil-paneli", u"Müvekkil paneli",
     u"Seçili müvekkilin iletişim bilgileri ve dosyaları burada.{panelDugmeleri}",
     u"muvekkil.panel", u"Müvekkiller"},
    {0, 27, OnlyOn::android, u"geri", u"Geri tuşu",
     u"Telefonunuzun geri tuşu açık bir sayfayı kapatır; ana sekmelerdeyken sizi Ana Sayfa'ya getirir. Uygulama yalnızca Ana Sayfa'dayken kapanır.",
     nullptr, u"Ana Sayfa"},
    {0, 27, OnlyOn::iphone, u"geri", u"Geri dönmek",
     u"Açık bir sayfadan çıkmak için sol üstteki geri okuna dokunun ya da ekranın sol kenarından sağa doğru kaydırın.",
     nullptr, u"Ana Sayfa"},
    {30, 28, OnlyOn::hepsi, u"kapanis", u"Hazırsınız",
     u"Rehber burada bitti. İhtiyaç duyduğunuzda Hesabım sayfasındaki Bana uygulamayı öğret düğmesiyle yeniden açabilirsiniz. İyi çalışmalar.",
     nullptr, u"Ana Sayfa"},
};
// clang-format on

// The rights under which the screens show a step's control: a step is for a user holding any
// one of them. Controls not named here are shown to everyone.
struct HedefYetkisi {
    // Has to equal the hedef of the catalogue row exactly. A name with a typing error matches
    // nothing, and the step is then shown to everyone.
    const char16_t *hedef;
    // One of these rights is enough. An empty list would hide the step from everyone, because
    // any_of() over nothing is false.
    std::initializer_list<const char16_t *> yetkiler;
};
// An initializer_list merely refers to its elements; those of this table live as long as the table
// because it is defined at namespace scope.
const HedefYetkisi kHedefYetkileri[] = {
    {u"ana.takvim", {u"hearings.read"}},
    {u"ana.uyap", {u"courtSync.read"}},
    {u"nav.UYAP", {u"courtSync.read"}},
    {u"nav.Dosyalar", {u"cases.read"}},
    {u"dosyalar.yeni", {u"cases.write"}},
    {u"dosyalar.disa-aktar", {u"reports.read"}},
    {u"dosyalar.uyap", {u"courtSync.read"}},
    {u"dosyalar.ara", {u"cases.read"}},
    {u"dosyalar.durum", {u"cases.read"}},
    {u"dosyalar.sorumlu", {u"oversight.read"}},
    {u"dosyalar.ilk", {u"cases.read"}},
    // The sidebar's office group has a row for any of these.
    {u"menu.grup.Ofis",
     {u"clients.read", u"hearings.read", u"courtSync.read", u"documents.read", u"users.read", u"reports.read"}},
    {u"nav.Müvekkiller", {u"clients.read"}},
    {u"muvekkil.yeni", {u"clients.write"}},
    {u"muvekkil.ara", {u"clients.read"}},
    {u"muvekkil.tur", {u"clients.read"}},
    {u"muvekkil.ilk", {u"clients.read"}},
    {u"muvekkil.panel", {u"clients.read"}},
};

using Yetkili = std::function<bool(const QString &)>;

// Tells whether the user gets a step. A step without a target, such as the welcome, is for
// everyone, and so is one whose target is not in the table, such as "nav.AI". For
// "menu.grup.Ofis", a user holding just "documents.read" passes, since one of the six listed
// rights will do.
bool gorur(const StepRow &s, const Yetkili &yetkili)
{
    if (!s.hedef)
        return true;
    for (const HedefYetkisi &h : kHedefYetkileri) {
        // Compared as string views, because comparing the pointers would test addresses and not
        // text.
        if (std::u16string_view(h.hedef) != std::u16string_view(s.hedef))
            continue;
        // The first entry for a target decides, so a second entry with the same name would have no
        // effect; further rights belong in the same list.
        return std::any_of(h.yetkiler.begin(), h.yetkiler.end(),
                           [&](const char16_t *y) { return yetkili(QString::fromUtf16(y)); });
    }
    return true;
}

// The sentences that name a button: only for those who have it.
QString dugmeler(const Yetkili &yetkili, const QString &yer)
{
    // Takes the whole placeholder, braces included, and gives the text to put there, or an empty
    // string if the user lacks the right or the placeholder is not one of the four.
    const auto var = [&](const char16_t *y) { return yetkili(QString::fromUtf16(y)); };
    // This text starts with a semicolon and has no full stop, because {isAta} stands inside a
    // sentence, just before its full stop. The same goes for {dosyaIslemleri}.
    if (yer == u"{isAta}")
        return var(u"work.create") ? u"; Yeni iş ata düğmesiyle bir çalışma arkadaşınıza iş verirsiniz"_s : QString();
    if (yer == u"{dosyaIslemleri}") {
        const bool belge = var(u"documents.write");
        const bool is = var(u"work.create");
        // Both rights have a sentence of their own, so this case is tested before the single ones;
        // otherwise a user with both would read about one button.
        if (belge && is)
            return u"; belge yüklemek ve yeni iş atamak da o ekrandan yapılır"_s;
        if (belge)
            return u"; belge yüklemek de o ekrandan yapılır"_s;
        if (is)
            return u"; yeni iş atamak da o ekrandan yapılır"_s;
        return {};
    }
    // {panelDugmeleri} follows a finished sentence, so these texts start with a space and end with
    // their own full stop, unlike the two above.
    if (yer == u"{panelDugmeleri}") {
        const bool duzenle = var(u"clients.write");
        const bool dosya = var(u"cases.write");
        if (duzenle && dosya)
            return u" Düzenle düğmesiyle bilgilerini değiştirir, Yeni dosya düğmesiyle bu müvekkile dosya açarsınız."_s;
        if (duzenle)
            return u" Düzenle düğmesiyle bilgilerini değiştirirsiniz."_s;
        if (dosya)
            return u" Yeni dosya düğmesiyle bu müvekkile dosya açarsınız."_s;
        return {};
    }
    if (yer == u"{muvekkilDosyasi}")
        return var(u"cases.write") ? u" O müvekkil için yeni dosyayı da oradan açarsınız."_s : QString();
    return {};
}

// Turns a catalogue text into what the user reads. For an iPhone, "Bir dosyaya {dokununca}
// dosyanın özeti açılır" becomes "Bir dosyaya dokunduğunuzda dosyanın özeti açılır"; on a Mac the
// word is "bastığınızda". The inserted phrases contain no braces, so the order of the replacements
// does not matter.
QString doldur(const char16_t *sablon, const Phrases &f, const Yetkili &yetkili)
{
    QString s = QString::fromUtf16(sablon);
    s.replace(u"{yer}"_s, QString::fromUtf16(f.yer));
    s.replace(u"{dokununca}"_s, QString::fromUtf16(f.dokununca));
    s.replace(u"{dokunun}"_s, QString::fromUtf16(f.dokunun));
    s.replace(u"{dokunup}"_s, QString::fromUtf16(f.dokunup));
    s.replace(u"{portal}"_s, QString::fromUtf16(f.portal));
    s.replace(u"{masaustu}"_s, QString::fromUtf16(f.masaustu));
    s.replace(u"{indirme}"_s, QString::fromUtf16(f.indirme));
    s.replace(u"{takvim}"_s, QString::fromUtf16(f.takvim));
    s.replace(u"{telefon}"_s, QString::fromUtf16(f.telefon));
    // dugmeler() is called for the four placeholders whether or not the text has them, which asks
    // yetkili six times per step. The callback should therefore be cheap and free of side effects.
    for (const QString &yer : {u"{isAta}"_s, u"{dosyaIslemleri}"_s, u"{panelDugmeleri}"_s, u"{muvekkilDosyasi}"_s})
        s.replace(yer, dugmeler(yetkili, yer));
    return s;
}

} // namespace

QString toString(OgreticiPlatformu platformu)
{
    // Windows is handled after the switch, so a value outside the enum is also named as windows.
    switch (platformu) {
    case P::android:
        return u"OgreticiPlatformu.android"_s;
    case P::bilgisayar:
        return u"OgreticiPlatformu.bilgisayar"_s;
    case P::iphone:
        return u"OgreticiPlatformu.iphone"_s;
    case P::mac:
        return u"OgreticiPlatformu.mac"_s;
    case P::tarayici:
        return u"OgreticiPlatformu.tarayici"_s;
    case P::windows:
        break;
    }
    return u"OgreticiPlatformu.windows"_s;
}

// Gives the same words that {yer} becomes in the tour, for example "Mac'inizde", so text elsewhere
// can match it.
QString konumIfadesi(OgreticiPlatformu platformu) { return QString::fromUtf16(ifadeler(platformu).yer); }

// The tour for a user who holds every right: no step is dropped for a missing right, and the
// button sentences appear in their fullest form.
std::vector<OgreticiAdimi> ogreticiAdimlari(OgreticiPlatformu platformu, bool genis)
{
    return ogreticiAdimlari(platformu, genis, [](const QString &) { return true; });
}

// Selects, sorts, then fills in the texts. The callback is used during the call and not kept, and
// the returned strings are copies that do not refer to the catalogue.
std::vector<OgreticiAdimi> ogreticiAdimlari(OgreticiPlatformu platformu, bool genis, const Yetkili &yetkili)
{
    const Phrases f = ifadeler(platformu);
    std::vector<const StepRow *> secilen;
    for (const StepRow &s : kKatalog) {
        // The row "takvim" has the places 0 and 4, so it is skipped in the wide list and comes
        // fourth in the narrow one.
        const int sira = genis ? s.genisSira : s.darSira;
        if (sira == 0)
            continue;
        // Dropped rows leave gaps in the numbering, which is harmless because the numbers serve
        // only for sorting. In the narrow list of a Windows computer both "geri" rows fall out, so
        // place 26 is followed by 28.
        if ((s.yalniz == OnlyOn::android && platformu != P::android)
            || (s.yalniz == OnlyOn::iphone && platformu != P::iphone) || !gorur(s, yetkili))
            continue;
        // Pointers suffice, since the catalogue is static and its rows do not move.
        secilen.push_back(&s);
    }
    // The catalogue's order does not fit the narrow list, where "ai-kutusu" with place 7 is
    // written before "bildirimler" with place 5. Rows with equal places would keep their catalogue
    // order.
    std::stable_sort(secilen.begin(), secilen.end(), [genis](const StepRow *a, const StepRow *b) {
        return (genis ? a->genisSira : a->darSira) < (genis ? b->genisSira : b->darSira);
    });
    std::vector<OgreticiAdimi> out;
    out.reserve(secilen.size());
    // The values follow the field order of OgreticiAdimi. A null hedef becomes an empty optional,
    // which keeps a step without a target apart from one with a name; converting the null pointer
    // would give an empty string instead.
    for (const StepRow *s : secilen)
        out.push_back({QString::fromUtf16(s->id), QString::fromUtf16(s->baslik), doldur(s->metin, f, yetkili),
                       s->hedef ? std::optional<QString>(QString::fromUtf16(s->hedef)) : std::nullopt,
                       QString::fromUtf16(s->sekme)});
    return out;
}

} // namespace kovnel
