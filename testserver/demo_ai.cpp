/*
 * Plays the fake office server's AI assistant with canned Turkish answers chosen by the
 * conversation's kind. replyFor builds a script of tool steps, answer text and cited articles;
 * settle lets the steps appear as time passes and, once the time is up, hands over to answer,
 * which adds the remaining steps, the answer with its citations and a link. The two share
 * stepsShown, so no step is added twice. Seeding goes through answer as well, with past times,
 * which gives seeded conversations the same shape as live ones. One table of articles feeds both
 * the citations and the single-article lookup.
 */
#include "testserver/demo_ai.h"

#include <QString>
#include <algorithm>

namespace kovnel::fake {

namespace {

// The pointers are to string literals, so a row and a pointer to it stay valid for the whole run.
// kisaAd goes into citation labels, kanunAdi into the long heading, and tertip into the query
// string of the article's address.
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

// Law number and madde together form the key. replyFor looks up each of these seven rows and its
// results are dereferenced directly, so removing or renumbering a row means changing replyFor too.
// No label may be the beginning of another, because labels are found by plain text search: an
// article 34 of TBK would also be found inside "TBK m. 344".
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

// madde is compared as text, so it has to be written just as in the table. An unknown article
// gives nullptr, which mevzuatMaddesi turns into a null JSON value.
const Article *findArticle(long long kanunNo, const std::string &madde)
{
    for (const auto &a : kArticles)
        if (a.kanunNo == kanunNo && madde == a.madde)
            return &a;
    return nullptr;
}

// This is the exact text an answer must contain for the article to be cited: "TBK" and "344" give
// "TBK m. 344". An answer that wrote "TBK 344" would get no citation.
std::string citationLabel(const Article &a) { return std::string(a.kisaAd) + " m. " + a.madde; }

// Citations of the given articles wherever their labels stand in the content, counted in
// UTF-16 code units as the client indexes the text.
OJson citations(const std::string &content, std::initializer_list<const Article *> articles)
{
    // QString holds UTF-16, so the positions it finds are already in the client's units. "İş K. m.
    // 18" is 11 units long here but 13 bytes in the UTF-8 string, and byte offsets would drift
    // further with each non-ASCII letter.
    const QString text = QString::fromStdString(content);
    OJson out = OJson::array();
    for (const Article *a : articles) {
        const QString label = QString::fromStdString(citationLabel(*a));
        // The next search starts behind the match just found, so an occurrence is recorded once
        // and the loop moves on.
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

// tool becomes the message's toolName and text its content. The name "belge_olustur" also steers
// the code: answer attaches a document to that step, and settle holds it back until the end.
struct Step {
    std::string tool;
    std::string text;
};

// replyFor fills this by position in braces, so the order of the members must match the order
// there. The cited pointers lead into kArticles and own nothing.
struct Reply {
    std::vector<Step> steps;
    std::string content;
    std::vector<const Article *> cited;
    // Drafting work saves its draft as a document of the office.
    std::string savedDocument;
};

// The result depends on the two arguments alone, so settle and answer can each build the reply
// anew and find the same step at the same index. stepsShown relies on this. A kind without a
// branch of its own, such as Genel, gets the reply at the end.
Reply replyFor(const std::string &kind, size_t attachmentCount)
{
    const Article *kira = findArticle(6098, "344");
    const Article *haksizFiil = findArticle(6098, "49");
    const Article *gecerliSebep = findArticle(4857, "18");
    const Article *iseIade = findArticle(4857, "20");
    const Article *dilekce = findArticle(6100, "119");
    const Article *itiraz = findArticle(2004, "67");
    const Article *tuketici = findArticle(6502, "11");
    // Stands at the front of each answer and is part of the text before citations are searched, so
    // their offsets already include it. It is empty when nothing was attached.
    const std::string read = attachmentCount
        ? "Eklediğiniz " + std::to_string(attachmentCount) + " belgeyi okudum.\n\n"
        : std::string();
    std::vector<Step> readSteps;
    // An extra first step moves the others back by one: with 2 attachments the Genel reply has 5
    // steps instead of 4.
    if (attachmentCount)
        readSteps.push_back({"belge_oku", std::to_string(attachmentCount) + " belge → metinleri okundu"});
    // Appends to the captured readSteps itself and returns a copy, so a second call would repeat
    // the first one's steps. Each branch calls it once and returns.
    auto with = [&readSteps](std::vector<Step> steps) {
        readSteps.insert(readSteps.end(), steps.begin(), steps.end());
        return readSteps;
    };
    if (kind == "DerinArastirma")
        return {with({{"mevzuat_ara", "Mevzuat araması → iş güvencesi ve fesih"},
                      {"mevzuat_madde", "İş K. 18 → Feshin geçerli sebebe dayandırılması"},
                      {"mevzuat_madde", "İş K. 20 → Fesih bildirimine itiraz ve usulü"},
                      {"ictihat_ara", "Yargıtay 9. HD, \"geçerli fesih\" → 24 karar bulundu"},
                      {"ictihat_oku", "Yargıtay 9. HD 2023/1184 → performans düşüklüğüne dayanan fesih"},
                      {"kalite_kontrolu", "Rapor → kaynaklar ve sonuçlar denetlendi"}}),
                read + "## Araştırma özeti\n\nİş güvencesi kapsamındaki işçinin sözleşmesi, İş K. m. 18 uyarınca ancak "
                       "işçinin yeterliliği, davranışı ya da işletmenin gereklerinden doğan geçerli bir sebeple "
                       "feshedilebilir. İşçi, fesih bildiriminin tebliğinden itibaren bir ay içinde arabulucuya "
                       "başvurmalıdır (İş K. m. 20).\n\n### İçtihattaki ölçütler\n\n- Performansa dayanan fesihlerde "
                       "objektif ölçütler ve önceden yapılmış yazılı uyarı aranıyor.\n- Arabuluculuk süresinin "
                       "kaçırılması davanın usulden reddine yol açıyor.\n\n> Savunma alınmadan yapılan fesih, sebep "
                       "geçerli olsa bile geçersiz sayılır.",
                {gecerliSebep, iseIade},
                {}};
    // The one kind that names a savedDocument and has a "belge_olustur" step. answer needs both
    // before it deals with a document.
    if (kind == "DilekceHazirlama")
        return {with({{"dosya_getir", "Dosya → taraflar, talepler ve belgeler okundu"},
                      {"mevzuat_madde", "HMK 119 → Dava dilekçesinin içeriği"},
                      {"belge_olustur", "Dilekçe taslağı → Dava_Dilekcesi_Taslak.docx"}}),
                read + "Dava dilekçesi taslağını hazırladım ve belge olarak kaydettim. Taslak, HMK m. 119 uyarınca "
                       "bulunması gereken unsurları içeriyor: mahkemenin adı, tarafların kimlik ve adres bilgileri, dava "
                       "konusu ve değeri ile vakıaların sıra numarası altında açık özetleri.\n\n**Kontrol edin:** "
                       "müvekkilin T.C. kimlik numarası ve dava değeri.",
                {dilekce},
                "Dava_Dilekcesi_Taslak.docx"};
    if (kind == "Ozetleme" || kind == "BelgeInceleme" || kind == "DilekceAnalizi")
        return {with({{"dosya_getir", "Dosya → kayıtlar ve belgeler okundu"},
                      {"durusma_listele", "Duruşmalar → 2 duruşma"},
                      {"sure_hesapla", "İİK 67 → bir yıllık dava açma süresi hesaplandı"}}),
                read + "## Özet\n\n- **Taraflar:** müvekkil alacaklı, karşı taraf borçlu.\n- **Talep:** İİK m. 67 "
                       "uyarınca itirazın iptali ve icra inkâr tazminatı.\n- **Kritik tarih:** itirazın tebliğinden "
                       "itibaren bir yıllık dava açma süresi.\n- **Sıradaki adım:** bilirkişi raporuna karşı beyan "
                       "dilekçesi.",
                {itiraz},
                {}};
    if (kind == "SozlesmeHazirlama" || kind == "SozlesmeAnalizi")
        return {with({{"mevzuat_ara", "Mevzuat araması → kira ve tüketici hükümleri"},
                      {"mevzuat_madde", "TBK 344 → Kira bedelinin belirlenmesi"},
                      {"mevzuat_madde", "TKHK 11 → Tüketicinin seçimlik hakları"}}),
                read + "Sözleşmedeki kira artış maddesi, TBK m. 344 sınırını aşan bir oran öngördüğü için yenilenen "
                       "dönemlerde bu kısmıyla geçersiz sayılabilir. Ayıplı ifa hâlinde tüketicinin seçimlik hakları "
                       "TKHK m. 11 ile sınırlanamaz.\n\n| Madde | Risk | Öneri |\n|---|---|---|\n| 4 | Yüksek | Artışı "
                       "TÜFE ortalamasına bağlayın |\n| 7 | Orta | Cezai şartı makul tutun |\n| 12 | Düşük | Tebligat "
                       "adresini güncelleyin |",
                {kira, tuketici},
                {}};
    if (kind == "Arama")
        return {with({{"dosya_ara", "\"haksız rekabet\" → 3 dosya"},
                      {"muvekkil_ara", "\"haksız rekabet\" → 2 müvekkil"},
                      {"belge_ara", "\"haksız rekabet\" → 5 belge"}}),
                read + "Aramanıza uyan 3 dosya buldum; en yakını aşağıdaki bağlantıda. Haksız fiilden doğan "
                       "taleplerde dayanak TBK m. 49.",
                {haksizFiil},
                {}};
    // The text names TBK m. 344 twice, once inside inline code, and TBK m. 49 once. That makes
    // three citations, which agrees with the "3 atıf" of the last step, so a change to one calls
    // for a change to the other.
    return {with({{"mevzuat_ara", "Mevzuat araması → kira artışı ve haksız fiil"},
                  {"mevzuat_madde", "TBK 344 → Kira bedelinin belirlenmesi"},
                  {"mevzuat_madde", "TBK 49 → Haksız fiil sorumluluğu"},
                  {"kaynak_kontrolu", "3 atıf → mevzuat metniyle karşılaştırıldı"}}),
            read + "Sorunuzu dosya kayıtları ve mevzuatla birlikte inceledim.\n\n## Kısa değerlendirme\n\n📌 Yenilenen "
                   "kira dönemlerinde artış, TBK m. 344 uyarınca TÜFE'nin on iki aylık ortalamasını geçemez. Artışa "
                   "aykırı tahsilat bir zarara yol açtıysa genel hüküm TBK m. 49.\n\n| Dönem | Azami artış |\n|---|---|\n"
                   "| Yenilenen kira yılı | TÜFE on iki aylık ortalaması |\n| Beş yılı aşan kira | Hâkim hakkaniyete "
                   "göre belirler |\n\nÖrnek hesap:\n\n```\nYeni kira = 12.000 TL × (1 + %59,64) = 19.156,80 TL\n```\n\n"
                   "**Önerilen adım:** müvekkile yazılı bilgi notu gönderelim; `TBK m. 344` metnini de ekleyelim.",
            {kira, haksizFiil},
            {}};
}

// Citations of the given articles wherever their labels stand in the content, counted in
// UTF-16 code units as the client indexes the text (a character outside the BMP counts two).
// Labels inside inline code are cited too, as a careless assistant would; the client skips them.
OJson citationsOf(const std::string &content, const std::vector<const Article *> &articles)
{
    OJson cites = OJson::array();
    for (const Article *a : articles)
        for (const auto &one : citations(content, {a}))
            cites.push_back(one);
    // Each inner call sorted the matches of one article only, so the joined list needs its own
    // sort. For the Genel reply the articles come in as 344, 344, 49, while the text has them as
    // 344, 49, 344.
    std::sort(cites.begin(), cites.end(), [](const OJson &x, const OJson &y) { return x["baslangic"] < y["baslangic"]; });
    return cites;
}

} // namespace

// An article outside the table gives a null JSON value, not an object with empty fields. The label
// here is the long form, "6098 sayılı Türk Borçlar Kanunu m. 344", while a citation carries "TBK
// m. 344"; kanunNo and madde are what tie the two together.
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

// The owner is part of the match, so another user's conversation looks just like an unknown id:
// nullptr. Otherwise the pointer leads to the stored conversation, and changes made through it are
// kept.
AiDemo::Conversation *AiDemo::find(long long id, long long ownerId)
{
    for (auto &c : conversations)
        if (c.json["id"] == id && c.ownerId == ownerId)
            return &c;
    return nullptr;
}

// Gives each message the full set of keys, null or empty where unused, and callers overwrite the
// ones they need. Ids come from one counter for all conversations, so they rise in the order
// messages are made. minutesAgo is negated for the date: 25 means 25 minutes before now.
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

// Completes a reply in one go: the steps not shown yet, the answer, then at most one link, all
// dated minutesAgo. It changes conversation.json in place and clears pending at the end, so settle
// will not answer a second time. With saveDocument false, as in seeding, a drafting step points at
// a document the office already has.
void AiDemo::answer(DemoOffice &office, Conversation &conversation, long long minutesAgo, bool saveDocument)
{
    OJson &c = conversation.json;
    size_t attachments = 0;
    // Walks back to the newest user message, because only its attachments belong to this reply;
    // with no such message the count stays 0. settle must count the same way, or the extra reading
    // step would shift the indexes the two share.
    for (auto it = c["messages"].rbegin(); it != c["messages"].rend(); ++it) {
        if ((*it)["role"] == "Kullanici") {
            attachments = (*it)["ekler"].size();
            break;
        }
    }
    const Reply reply = replyFor(c["kind"].get<std::string>(), attachments);
    long long createdDocument = 0;
    // Goes on where settle stopped: with 4 steps and stepsShown at 2, the last two are added here.
    for (size_t i = conversation.stepsShown; i < reply.steps.size(); ++i) {
        const Step &s = reply.steps[i];
        OJson step = message("Arac", s.text, minutesAgo);
        step["toolName"] = s.tool;
        // Pointing at an existing document keeps seeded drafts from adding to the office's list.
        // If the office has no documents the condition fails, and the next branch makes one even
        // with saveDocument false.
        if (s.tool == "belge_olustur" && !reply.savedDocument.empty() && !saveDocument && !office.documents.empty()) {
            // The first document is the fallback, and the first one on the same case is preferred.
            // The pointer leads into office.documents, so it has to be read before anything is
            // added there.
            const OJson *existing = &office.documents.front();
            for (const auto &d : office.documents)
                if (d["caseId"] == c["caseId"]) {
                    existing = &d;
                    break;
                }
            step["documentId"] = (*existing)["id"];
            step["documentFileName"] = (*existing)["fileName"];
            step["content"] = "Dilekçe taslağı → " + (*existing)["fileName"].get<std::string>();
        } else if (s.tool == "belge_olustur" && !reply.savedDocument.empty()) {
            // The draft joins the office's documents, on the conversation's case.
            OJson d;
            // Taken from the office's shared counter, so the number does not clash with other
            // records that draw their ids from it.
            const long long id = office.nextId++;
            d["id"] = id;
            d["fileName"] = reply.savedDocument;
            d["extension"] = "docx";
            d["contentType"] = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
            d["sizeBytes"] = 18432;
            d["kind"] = "Dilekce";
            d["source"] = "Yukleme";
            d["uploadedBy"] = office.userSummary(conversation.ownerId);
            d["createdAt"] = isoFromNow(-minutesAgo);
            d["description"] = "AI asistanın hazırladığı taslak.";
            d["canPreview"] = false;
            // A conversation without a case has a null caseId, and get would throw on it, so the
            // type is tested first. If the case is not found, k is null as well, and the case and
            // client fields below are written as null instead of being left out.
            const OJson *k = c["caseId"].is_number_integer() ? office.caseById(c["caseId"].get<long long>()) : nullptr;
            d["caseId"] = k ? (*k)["id"] : OJson();
            d["caseFileNumber"] = k ? (*k)["fileNumber"] : OJson();
            d["caseTitle"] = k ? (*k)["title"] : OJson();
            d["workItemId"] = OJson();
            d["workItemTitle"] = OJson();
            const OJson *client = k ? office.clientById((*k)["clientId"].get<long long>()) : nullptr;
            d["clientId"] = client ? (*client)["id"] : OJson();
            d["clientName"] = client ? (*client)["fullName"] : OJson();
            d["_shares"] = OJson::array();
            d["_log"] = OJson::array();
            office.documents.push_back(d);
            // Kept for the link at the end, which needs it only when the conversation has no case.
            createdDocument = id;
            step["documentId"] = id;
            step["documentFileName"] = reply.savedDocument;
        }
        c["messages"].push_back(step);
    }
    OJson answerMessage = message("Asistan", reply.content, minutesAgo);
    // Searched in the very text that is stored as the answer; offsets taken from any other version
    // of it would not fit.
    answerMessage["atiflar"] = citationsOf(reply.content, reply.cited);
    c["messages"].push_back(answerMessage);
    // The case goes before the draft: a draft saved on a case gets the link to the case alone.
    // caseFileNumber has to be a string whenever caseId is a number, because get throws on null.
    if (c["caseId"].is_number_integer()) {
        // The way to the case travels as a step of its own, so the answer stays readable.
        OJson link = message("Arac", "Dosya ekranı", minutesAgo);
        link["toolName"] = "ekran_ac";
        link["link"] = "/cases/" + std::to_string(c["caseId"].get<long long>());
        link["linkLabel"] = "Dosyayı aç: " + c["caseFileNumber"].get<std::string>();
        c["messages"].push_back(link);
    } else if (createdDocument) {
        // Without a case the way leads to the draft itself.
        OJson link = message("Arac", "Belge ekranı", minutesAgo);
        link["toolName"] = "ekran_ac";
        link["link"] = "/documents/" + std::to_string(createdDocument);
        link["linkLabel"] = "Taslağı aç: " + reply.savedDocument;
        c["messages"].push_back(link);
    }
    c["isleniyor"] = false;
    // The next reply in this conversation starts from its first step again. A count left over from
    // this one would skip that many steps.
    conversation.stepsShown = 0;
    c["updatedAt"] = isoFromNow(-minutesAgo);
    conversation.pending = false;
    // Seeded answers count here too, which is why seedAi sets both totals once it has finished.
    ++bugunIstek;
    ++buAyIstek;
}

// Works out progress from the clock at the moment it is called, so a late call catches up by
// adding several steps at once. The steady clock keeps a change of the system time from hurrying
// or delaying an answer.
void AiDemo::settle(DemoOffice &office)
{
    const auto now = std::chrono::steady_clock::now();
    for (auto &c : conversations) {
        if (!c.pending)
            continue;
        // Once the time is up answer adds all that is left, so the pacing below is skipped for
        // this conversation.
        if (c.answerAt <= now) {
            answer(office, c);
            continue;
        }
        // The steps that do not save anything show up in turn over the working time.
        size_t attachments = 0;
        for (auto it = c.json["messages"].rbegin(); it != c.json["messages"].rend(); ++it)
            if ((*it)["role"] == "Kullanici") {
                attachments = (*it)["ekler"].size();
                break;
            }
        const Reply reply = replyFor(c.json["kind"].get<std::string>(), attachments);
        const double total = double(std::chrono::duration_cast<std::chrono::milliseconds>(c.answerAt - c.sentAt).count());
        const double passed = double(std::chrono::duration_cast<std::chrono::milliseconds>(now - c.sentAt).count());
        // Divides the wait into one slot more than there are steps, so the last step shows up
        // before the answer does. With 4 steps over 10 seconds a slot lasts 2 seconds: after 5
        // seconds 0.5 × 5 = 2.5 is cut to 2 steps due. A total of zero would mean dividing by zero
        // and gives 0 instead.
        const size_t due = total > 0 ? size_t(passed / total * double(reply.steps.size() + 1)) : 0;
        // Stops at "belge_olustur" however much time has passed, so the document is made once, by
        // answer. The min keeps the index inside the steps when rounding to milliseconds makes
        // passed equal to total.
        while (c.stepsShown < std::min(due, reply.steps.size()) && reply.steps[c.stepsShown].tool != "belge_olustur") {
            const Step &s = reply.steps[c.stepsShown];
            OJson step = message("Arac", s.text, 0);
            step["toolName"] = s.tool;
            c.json["messages"].push_back(step);
            ++c.stepsShown;
        }
    }
}

// The partner's work on the unfair-dismissal case (2025/103): nine conversations, one more than
// the case's assistant column offers, so that its cut and the full list of the AI tab show.
// It tops the case up to nine, so conversations seeded for it elsewhere count too.
void seedCaseAssistantDemo(DemoOffice &office, AiDemo &d)
{
    constexpr long long kCaseId = 1001;
    constexpr long long kOwner = 1;
    struct Seed {
        const char *title;
        const char *kind;
        const char *question;
        long long minutesAgo;
    };
    // Ordered from newest to oldest, so when the case already has some conversations it is the
    // oldest of these that are left out.
    const Seed seeds[] = {
        {"Dosyanın özeti ve sıradaki adım", "Ozetleme", "Bu dosyayı özetle.", 40},
        {"Arabuluculuk son tutanağının incelenmesi", "BelgeInceleme",
         "Arabuluculuk son tutanağında işe iade talebi nasıl yazılmış, eksik var mı?", 60LL * 3},
        {"Cevap dilekçesine karşı replik taslağı", "DilekceHazirlama",
         "Bu dosya için cevaba cevap dilekçesi (replik) taslağı hazırla.", 60LL * 26},
        {"Geçerli fesih için savunma alınması", "DerinArastirma",
         "Performans nedeniyle fesihte işçinin savunmasının alınmaması feshi geçersiz kılar mı?", 60LL * 24 * 2},
        {"Duruşma hazırlık notu", "Genel",
         "Sıradaki duruşma için hazırlık notu çıkar: gündem, eksik belge ve deliller, hâkimin sorabileceği "
         "sorular ve dikkat edilecek noktalar.",
         60LL * 24 * 3},
        {"İşe başlatmama tazminatı hesabı", "Genel",
         "İşe iade kararı kesinleşirse işe başlatmama tazminatı ve boşta geçen süre ücreti nasıl hesaplanır?",
         60LL * 24 * 5},
        {"Tanık listesi için sorular", "Genel", "İşyerinden dinletilecek tanıklara hangi sorular yöneltilmeli?",
         60LL * 24 * 8},
        {"Süreler ve son günler", "Genel",
         "Bu dosyadaki tebligat ve karar tarihlerinden işleyen süreleri çıkar. Her biri için son günü yaz ve "
         "kaçırılmış bir süre olup olmadığını söyle.",
         60LL * 24 * 15},
        {"Emsal Yargıtay kararları", "DerinArastirma",
         "Bu dosyadaki uyuşmazlıkla ilgili emsal Yargıtay ve Bölge Adliye kararlarını araştır.", 60LL * 24 * 30},
    };
    // An office without this case gets no conversations from here, and that is not an error.
    const OJson *k = office.caseById(kCaseId);
    if (!k)
        return;
    // Counts this owner's conversations on the case, since another user's would not fill up the
    // same list. If one is already there, the first eight seeds are added and the last is dropped.
    size_t held = 0;
    for (const auto &c : d.conversations)
        if (c.ownerId == kOwner && c.json["caseId"] == kCaseId)
            ++held;
    for (const Seed &s : seeds) {
        if (held >= 9)
            break;
        AiDemo::Conversation c;
        c.ownerId = kOwner;
        c.json["id"] = d.nextConversationId++;
        c.json["title"] = s.title;
        c.json["kind"] = s.kind;
        c.json["caseId"] = (*k)["id"];
        c.json["caseFileNumber"] = (*k)["fileNumber"];
        c.json["provider"] = "demo";
        c.json["model"] = "kovnel-hukuk-1";
        c.json["createdAt"] = isoFromNow(-s.minutesAgo);
        // One minute after the question, which is also the time answer uses: a seed of 40 minutes
        // asks 40 minutes ago and is answered 39 minutes ago.
        c.json["updatedAt"] = isoFromNow(-s.minutesAgo + 1);
        c.json["messages"] = OJson::array();
        // The question has to be in place before answer runs, because answer looks back for the
        // newest user message.
        c.json["messages"].push_back(d.message("Kullanici", s.question, s.minutesAgo));
        c.json["isleniyor"] = false;
        // Works on the local conversation, which is stored only when it is complete. false makes
        // the replik draft refer to a document already in the office.
        d.answer(office, c, s.minutesAgo - 1, false);
        d.conversations.push_back(c);
        ++held;
    }
}

// Expects the office to be filled beforehand. The highest caseIndex below is 10, so at least
// eleven cases must exist, and the drafting seeds look for documents to point at.
std::shared_ptr<AiDemo> seedAi(DemoOffice &office)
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
    // Position in office.cases, not id, picks the case, so reordering the office's cases moves
    // these conversations to other ones. The nine entries with index 3 share a single case.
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
        // One case with a long history of its own, so its page has more than it lists.
        {1, "Dosyanın özeti ve sıradaki adım", "Ozetleme", 3, "Bu dosyayı özetle.", 50},
        {1, "Cevap dilekçesi taslağı", "DilekceHazirlama", 3, "Bu dosya için cevap dilekçesi taslağı hazırla.", 60LL * 3},
        {1, "Süre hesabı: istinaf", "Genel", 3,
         "Bu dosyadaki tebligat ve karar tarihlerinden işleyen süreleri çıkar.", 60LL * 26},
        {1, "Duruşma hazırlık notu", "Genel", 3, "Sıradaki duruşma için hazırlık notu çıkar.", 60LL * 30},
        {1, "Emsal Yargıtay kararları", "DerinArastirma", 3,
         "Bu dosyadaki uyuşmazlıkla ilgili emsal Yargıtay kararlarını araştır.", 60LL * 24 * 3},
        {1, "Karşı taraf dilekçesinin analizi", "DilekceAnalizi", 3, "Karşı tarafın cevap dilekçesini incele.",
         60LL * 24 * 5},
        {1, "Tanık listesi hazırlığı", "DilekceHazirlama", 3, "Bu dosya için delil ve tanık listesi taslağı hazırla.",
         60LL * 24 * 8},
        {1, "Bilirkişi ek raporu incelemesi", "BelgeInceleme", 3, "Bilirkişi ek raporundaki hesap hatalarını bul.",
         60LL * 24 * 15},
        {1, "Islah dilekçesi taslağı", "DilekceHazirlama", 3, "Bu dosya için ıslah dilekçesi taslağı hazırla.",
         60LL * 24 * 40},
        // The rest of the partner's work, over the weeks and across the kinds.
        {1, "Gizlilik sözleşmesi taslağı", "SozlesmeHazirlama", -1, "Bir yazılım şirketi için gizlilik sözleşmesi hazırla.",
         60LL * 4},
        {1, "Kat mülkiyeti mevzuatı", "Arama", -1, "Mevzuat ara: Kat Mülkiyeti Kanunu ortak gider", 60LL * 28},
        {1, "Hizmet sözleşmesinin riskleri", "SozlesmeAnalizi", -1, "Ekteki hizmet sözleşmesinin riskli maddeleri neler?",
         60LL * 24 * 4 + 60LL * 3},
        {1, "Kıdem tazminatı tavanı", "Genel", -1, "Bu yıl kıdem tazminatı tavanı ne kadar?", 60LL * 24 * 30},
        {1, "Kiracının temerrüdü içtihatları", "DerinArastirma", -1,
         "Kiracının temerrüdü nedeniyle tahliyede iki haklı ihtar şartı nasıl uygulanıyor?", 60LL * 24 * 45},
    };
    for (const Seed &s : seeds) {
        AiDemo::Conversation c;
        c.ownerId = s.owner;
        // A null value stands for "no case". It is tested with is_object below, so caseId and
        // caseFileNumber are either both taken from the case or both null, as answer requires.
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
        d->answer(office, c, s.minutesAgo - 1, false);
        d->conversations.push_back(c);
    }
    // Has to follow the loop, because it counts what the case already holds before topping it up.
    seedCaseAssistantDemo(office, *d);
    // Each seeded answer has raised both counters, so these fixed values come last and do not
    // depend on how many conversations were seeded.
    d->bugunIstek = 7;
    d->buAyIstek = 142;
    return d;
}

} // namespace kovnel::fake
