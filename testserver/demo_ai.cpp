#include "testserver/demo_ai.h"

#include <QString>
#include <algorithm>

namespace kovnel::fake {

namespace {

struct Article {
    long long kanunNo;
    const char *madde;
    const char *kisaAd;
    const char *kanunAdi;
    const char *baslik;
    const char *metin;
    const char *kunye;
    int tertip;
};

const Article kArticles[] = {
    {6098, "344", "TBK", "Türk Borçlar Kanunu", "Kira bedelinin belirlenmesi",
     "Taraflarca yenilenen kira dönemlerinde uygulanacak kira bedeline ilişkin anlaşmalar, bir önceki kira yılında "
     "tüketici fiyat endeksindeki on iki aylık ortalamalara göre değişim oranını geçmemek koşuluyla geçerlidir. Bu "
     "kural, bir yıldan daha uzun süreli kira sözleşmelerinde de uygulanır.",
     "Kabul tarihi: 11/1/2011 · Resmî Gazete: 4/2/2011, sayı 27836", 5},
    {6098, "49", "TBK", "Türk Borçlar Kanunu", "Genel olarak (haksız fiil sorumluluğu)",
     "Kusurlu ve hukuka aykırı bir fiille başkasına zarar veren, bu zararı gidermekle yükümlüdür. Zarar verici fiili "
     "yasaklayan bir hukuk kuralı bulunmasa bile, ahlaka aykırı bir fiille başkasına kasten zarar veren de, bu zararı "
     "gidermekle yükümlüdür.",
     "Kabul tarihi: 11/1/2011 · Resmî Gazete: 4/2/2011, sayı 27836", 5},
    {4857, "18", "İş K.", "İş Kanunu", "Feshin geçerli sebebe dayandırılması",
     "Otuz veya daha fazla işçi çalıştıran işyerlerinde en az altı aylık kıdemi olan işçinin belirsiz süreli iş "
     "sözleşmesini fesheden işveren, işçinin yeterliliğinden veya davranışlarından ya da işletmenin, işyerinin veya "
     "işin gereklerinden kaynaklanan geçerli bir sebebe dayanmak zorundadır.",
     "Kabul tarihi: 22/5/2003 · Resmî Gazete: 10/6/2003, sayı 25134", 5},
    {4857, "20", "İş K.", "İş Kanunu", "Fesih bildirimine itiraz ve usulü",
     "İş sözleşmesi feshedilen işçi, fesih bildiriminde sebep gösterilmediği veya gösterilen sebebin geçerli bir sebep "
     "olmadığı iddiası ile fesih bildiriminin tebliğinden itibaren bir ay içinde işe iade talebiyle arabulucuya "
     "başvurmak zorundadır.",
     "Kabul tarihi: 22/5/2003 · Resmî Gazete: 10/6/2003, sayı 25134", 5},
    {6100, "119", "HMK", "Hukuk Muhakemeleri Kanunu", "Dava dilekçesinin içeriği",
     "Dava dilekçesinde aşağıdaki hususlar bulunur: a) Mahkemenin adı. b) Davacı ile davalının adı, soyadı ve "
     "adresleri. c) Davacının Türkiye Cumhuriyeti kimlik numarası. ç) Varsa tarafların kanuni temsilcilerinin ve "
     "davacı vekilinin adı, soyadı ve adresleri. d) Dava konusu ve malın değeri. e) Davacının iddiasının dayanağı olan "
     "bütün vakıaların sıra numarası altında açık özetleri.",
     "Kabul tarihi: 12/1/2011 · Resmî Gazete: 4/2/2011, sayı 27836", 5},
    {2004, "67", "İİK", "İcra ve İflas Kanunu", "İtirazın iptali",
     "Takip talebine itiraz edilen alacaklı, itirazın tebliği tarihinden itibaren bir yıl içinde mahkemeye "
     "başvurarak, genel hükümler dairesinde alacağının varlığını ispat suretiyle itirazın iptalini dava edebilir.",
     "Kabul tarihi: 9/6/1932 · Resmî Gazete: 19/6/1932, sayı 2128", 3},
    {6502, "11", "TKHK", "Tüketicinin Korunması Hakkında Kanun", "Tüketicinin seçimlik hakları",
     "Malın ayıplı olduğunun anlaşılması durumunda tüketici; satılanı geri vermeye hazır olduğunu bildirerek "
     "sözleşmeden dönme, satılanı alıkoyup ayıp oranında satış bedelinden indirim isteme, aşırı bir masraf "
     "gerektirmedikçe satılanın ücretsiz onarılmasını isteme ya da imkân varsa satılanın ayıpsız bir misli ile "
     "değiştirilmesini isteme seçimlik haklarından birini kullanabilir.",
     "Kabul tarihi: 7/11/2013 · Resmî Gazete: 28/11/2013, sayı 28835", 5},
};

const Article *findArticle(long long kanunNo, const std::string &madde)
{
    for (const auto &a : kArticles)
        if (a.kanunNo == kanunNo && madde == a.madde)
            return &a;
    return nullptr;
}

std::string citationLabel(const Article &a) { return std::string(a.kisaAd) + " m. " + a.madde; }

// Citations of the given articles wherever their labels stand in the content, counted in
// UTF-16 code units as the client indexes the text.
OJson citations(const std::string &content, std::initializer_list<const Article *> articles)
{
    const QString text = QString::fromStdString(content);
    OJson out = OJson::array();
    for (const Article *a : articles) {
        const QString label = QString::fromStdString(citationLabel(*a));
        for (qsizetype at = text.indexOf(label); at >= 0; at = text.indexOf(label, at + label.size())) {
            OJson c;
            c["baslangic"] = at;
            c["uzunluk"] = label.size();
            c["kanunNo"] = a->kanunNo;
            c["madde"] = a->madde;
            c["etiket"] = citationLabel(*a);
            out.push_back(c);
        }
    }
    std::sort(out.begin(), out.end(), [](const OJson &x, const OJson &y) { return x["baslangic"] < y["baslangic"]; });
    return out;
}

struct Reply {
    std::string tool;
    std::string toolText;
    std::string content;
    std::vector<const Article *> cited;
};

Reply replyFor(const std::string &kind, size_t attachmentCount)
{
    const Article *kira = findArticle(6098, "344");
    const Article *haksizFiil = findArticle(6098, "49");
    const Article *gecerliSebep = findArticle(4857, "18");
    const Article *iseIade = findArticle(4857, "20");
    const Article *dilekce = findArticle(6100, "119");
    const Article *itiraz = findArticle(2004, "67");
    const Article *tuketici = findArticle(6502, "11");
    const std::string read = attachmentCount
        ? "Eklediğiniz " + std::to_string(attachmentCount) + " belgeyi okudum.\n\n"
        : std::string();
    if (kind == "DerinArastirma")
        return {"ictihat_ara", "Yargıtay ve bölge adliye kararlarında \"geçerli fesih\" araması: 24 karar okundu.",
                read + "## Araştırma özeti\n\nİş güvencesi kapsamındaki işçinin sözleşmesi, İş K. m. 18 uyarınca ancak "
                       "işçinin yeterliliği, davranışı ya da işletmenin gereklerinden doğan geçerli bir sebeple "
                       "feshedilebilir. İşçi, fesih bildiriminin tebliğinden itibaren bir ay içinde arabulucuya "
                       "başvurmalıdır (İş K. m. 20).\n\n- İçtihatta performansa dayanan fesihlerde objektif ölçütler "
                       "ve önceden yapılmış yazılı uyarı aranıyor.\n- Arabuluculuk süresinin kaçırılması davanın usulden "
                       "reddine yol açıyor.",
                {gecerliSebep, iseIade}};
    if (kind == "DilekceHazirlama")
        return {"belge_olustur", "Dilekçe taslağı oluşturuldu: Dava_Dilekcesi_Taslak.docx",
                read + "Dava dilekçesi taslağını hazırladım. Taslak, HMK m. 119 uyarınca bulunması gereken unsurları "
                       "içeriyor: mahkemenin adı, tarafların kimlik ve adres bilgileri, dava konusu ve değeri ile "
                       "vakıaların sıra numarası altında açık özetleri.\n\n**Kontrol edin:** müvekkilin T.C. kimlik "
                       "numarası ve dava değeri.",
                {dilekce}};
    if (kind == "Ozetleme" || kind == "BelgeInceleme" || kind == "DilekceAnalizi")
        return {"dosya_oku", "Dosya kayıtları ve belgeler okundu.",
                read + "## Özet\n\n- **Taraflar:** müvekkil alacaklı, karşı taraf borçlu.\n- **Talep:** İİK m. 67 "
                       "uyarınca itirazın iptali ve icra inkâr tazminatı.\n- **Kritik tarih:** itirazın tebliğinden "
                       "itibaren bir yıllık dava açma süresi.\n- **Sıradaki adım:** bilirkişi raporuna karşı beyan "
                       "dilekçesi.",
                {itiraz}};
    if (kind == "SozlesmeHazirlama" || kind == "SozlesmeAnalizi")
        return {"mevzuat_ara", "Mevzuat araması: kira ve tüketici hükümleri.",
                read + "Sözleşmedeki kira artış maddesi, TBK m. 344 sınırını aşan bir oran öngördüğü için yenilenen "
                       "dönemlerde bu kısmıyla geçersiz sayılabilir. Ayıplı ifa hâlinde tüketicinin seçimlik hakları "
                       "TKHK m. 11 ile sınırlanamaz.\n\n**Riskli maddeler:** 4, 7 ve 12.",
                {kira, tuketici}};
    if (kind == "Arama")
        return {"kayit_ara", "Dosya, müvekkil ve belge kayıtlarında arama yapıldı.",
                read + "Aramanıza uyan 3 dosya buldum; en yakını aşağıdaki bağlantıda. Haksız fiilden doğan "
                       "taleplerde dayanak TBK m. 49.",
                {haksizFiil}};
    return {"mevzuat_ara", "Mevzuat araması: TBK m. 344, TBK m. 49",
            read + "Sorunuzu dosya kayıtları ve mevzuatla birlikte inceledim.\n\n**Kısa değerlendirme:** Yenilenen "
                   "kira dönemlerinde artış, TBK m. 344 uyarınca TÜFE'nin on iki aylık ortalamasını geçemez. Artışa "
                   "aykırı tahsilat bir zarara yol açtıysa genel hüküm TBK m. 49.\n\n**Önerilen adım:** müvekkile "
                   "yazılı bilgi notu gönderelim.",
            {kira, haksizFiil}};
}

} // namespace

OJson mevzuatMaddesi(long long kanunNo, const std::string &madde)
{
    const Article *a = findArticle(kanunNo, madde);
    if (!a)
        return OJson();
    OJson o;
    o["etiket"] = std::to_string(a->kanunNo) + " sayılı " + a->kanunAdi + " m. " + a->madde;
    o["kanunAdi"] = a->kanunAdi;
    o["kanunNo"] = a->kanunNo;
    o["madde"] = a->madde;
    o["metin"] = a->metin;
    o["kunye"] = a->kunye;
    o["adres"] = "https://www.mevzuat.gov.tr/mevzuat?MevzuatNo=" + std::to_string(a->kanunNo) +
                 "&MevzuatTur=1&MevzuatTertip=" + std::to_string(a->tertip);
    o["baslik"] = a->baslik;
    return o;
}

AiDemo::Conversation *AiDemo::find(long long id, long long ownerId)
{
    for (auto &c : conversations)
        if (c.json["id"] == id && c.ownerId == ownerId)
            return &c;
    return nullptr;
}

OJson AiDemo::message(const char *role, const std::string &content, long long minutesAgo)
{
    OJson m;
    m["id"] = nextMessageId++;
    m["role"] = role;
    m["content"] = content;
    m["toolName"] = OJson();
    m["documentId"] = OJson();
    m["documentFileName"] = OJson();
    m["createdAt"] = isoFromNow(-minutesAgo);
    m["link"] = OJson();
    m["linkLabel"] = OJson();
    m["atiflar"] = OJson::array();
    m["ekler"] = OJson::array();
    return m;
}

void AiDemo::answer(const DemoOffice &office, Conversation &conversation, long long minutesAgo)
{
    (void)office;
    OJson &c = conversation.json;
    size_t attachments = 0;
    for (auto it = c["messages"].rbegin(); it != c["messages"].rend(); ++it) {
        if ((*it)["role"] == "Kullanici") {
            attachments = (*it)["ekler"].size();
            break;
        }
    }
    const Reply reply = replyFor(c["kind"].get<std::string>(), attachments);
    OJson step = message("Arac", reply.toolText, minutesAgo);
    step["toolName"] = reply.tool;
    c["messages"].push_back(step);
    OJson answerMessage = message("Asistan", reply.content, minutesAgo);
    OJson cites = OJson::array();
    for (const Article *a : reply.cited)
        for (const auto &one : citations(reply.content, {a}))
            cites.push_back(one);
    std::sort(cites.begin(), cites.end(), [](const OJson &x, const OJson &y) { return x["baslangic"] < y["baslangic"]; });
    answerMessage["atiflar"] = cites;
    if (c["caseId"].is_number_integer()) {
        answerMessage["link"] = "/cases/" + std::to_string(c["caseId"].get<long long>());
        answerMessage["linkLabel"] = "Dosyayı aç";
    }
    c["messages"].push_back(answerMessage);
    c["isleniyor"] = false;
    c["updatedAt"] = isoFromNow(-minutesAgo);
    conversation.pending = false;
    ++bugunIstek;
    ++buAyIstek;
}

void AiDemo::settle(const DemoOffice &office)
{
    const auto now = std::chrono::steady_clock::now();
    for (auto &c : conversations)
        if (c.pending && c.answerAt <= now)
            answer(office, c);
}

std::shared_ptr<AiDemo> seedAi(const DemoOffice &office)
{
    auto d = std::make_shared<AiDemo>();
    struct Seed {
        long long owner;
        const char *title;
        const char *kind;
        int caseIndex; // -1: none
        const char *question;
        long long minutesAgo;
    };
    const Seed seeds[] = {
        {1, "Kira artış oranı sorusu", "Genel", -1, "Kira yenilemesinde en fazla ne kadar artış yapılabilir?",
         60LL * 24 * 20},
        {1, "İşe iade ve arabuluculuk süresi", "DerinArastirma", 1,
         "İşe iade için arabulucuya başvuru süresi ve geçerli fesih ölçütleri nelerdir?", 60LL * 24 * 12},
        {2, "Alacak davası dilekçe taslağı", "DilekceHazirlama", 0, "Bu dosya için alacak davası dilekçesi hazırla.",
         60LL * 24 * 9},
        {1, "İtirazın iptali dosyasının özeti", "Ozetleme", 4, "Dosyayı özetle, sıradaki adımı söyle.", 60LL * 24 * 6},
        {2, "Kira sözleşmesi incelemesi", "SozlesmeAnalizi", -1, "Ekteki kira sözleşmesinin riskli maddeleri neler?",
         60LL * 24 * 4},
        {1, "Bilirkişi raporunun incelenmesi", "BelgeInceleme", 10,
         "Bilirkişi raporunda itiraz edilecek noktalar var mı?", 60LL * 24 * 2},
        {1, "Haksız rekabet dosyaları", "Arama", -1, "Haksız rekabet konulu dosyaları bul.", 60LL * 20},
        {2, "Tüketici hakem heyeti başvurusu", "Genel", 7, "Ayıplı araç için hangi yola başvurmalıyız?", 60LL * 5},
        {1, "Kira tespit davası dilekçesi", "DilekceHazirlama", 2, "Kira tespit davası için dilekçe taslağı yaz.",
         60LL * 2},
        {1, "Tahliye taahhüdü geçerliliği", "Genel", -1, "Kira başlangıcında alınan tahliye taahhüdü geçerli mi?", 25},
    };
    for (const Seed &s : seeds) {
        AiDemo::Conversation c;
        c.ownerId = s.owner;
        const OJson k = s.caseIndex >= 0 ? office.cases[size_t(s.caseIndex)] : OJson();
        c.json["id"] = d->nextConversationId++;
        c.json["title"] = s.title;
        c.json["kind"] = s.kind;
        c.json["caseId"] = k.is_object() ? k["id"] : OJson();
        c.json["caseFileNumber"] = k.is_object() ? k["fileNumber"] : OJson();
        c.json["provider"] = "demo";
        c.json["model"] = "kovnel-hukuk-1";
        c.json["createdAt"] = isoFromNow(-s.minutesAgo);
        c.json["updatedAt"] = isoFromNow(-s.minutesAgo + 1);
        c.json["messages"] = OJson::array();
        c.json["messages"].push_back(d->message("Kullanici", s.question, s.minutesAgo));
        c.json["isleniyor"] = false;
        d->answer(office, c, s.minutesAgo - 1);
        d->conversations.push_back(c);
    }
    d->bugunIstek = 7;
    d->buAyIstek = 142;
    return d;
}

} // namespace kovnel::fake
