// The Official Gazette as the office's server lists it: an issue for every past day but one
// (five days ago), its items by section, and the text of each item. Issue numbers count up
// from 32000 on 1 January 2024.
#include "testserver/routes.h"

#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <atomic>

namespace kovnel::fake {

using namespace routes;
using namespace Qt::StringLiterals;

namespace {

// How many more listing requests answer 503. Handlers run on the HTTP server's threads while
// gazeteArizasi may set the count from another, so it is atomic.
std::atomic<int> g_gazeteFailures{0};

// Days before today without an issue.
constexpr int kGazeteGapDay = 5;
// Must agree with the pattern in the text route, which spells this prefix out again; a change here
// alone would make every listed address answer 404.
const char *const kGazeteSite = "https://www.resmigazete.gov.tr/eskiler/";

struct GazetteItem {
    const char *bolum;
    const char *tur;
    std::string baslik;
    bool pdf = false;
    bool scanned = false;
    bool mukerrer = false;
};

// The items of a day's issue, in the order the Gazette prints them, varied from day to day (the
// court decision is a scanned image on every other day).
std::vector<GazetteItem> gazeteItemsOf(const QDate &day)
{
    // Everything that varies hangs on this number, so a date gives the same list on each call; the
    // text route relies on that when it looks an item up by position. 420 divides by 2, 3, 4 and
    // 7, so the cycles below run on unbroken when it wraps from 419 to 0.
    const int back = int(day.toJulianDay() % 420);
    std::vector<GazetteItem> items;
    const std::string n = std::to_string(10400 + back * 7);
    // A conditional item shifts the position, and so the address, of those after it. With back 12
    // the list has ten items and the court decision is the sixth; with back 1 it has eight and the
    // decision is the fourth.
    if (back % 3 == 0)
        items.push_back({"YASAMA BÖLÜMÜ", "KANUN",
                         "Hukuk Muhakemeleri Kanunu ile Bazı Kanunlarda Değişiklik Yapılmasına Dair Kanun"});
    items.push_back({"YÜRÜTME VE İDARE BÖLÜMÜ", "CUMHURBAŞKANI KARARI",
                     "Bazı Taşınmazların Kamulaştırılmasına İlişkin Karar (Karar Sayısı: " + n + ")", true});
    items.push_back({"YÜRÜTME VE İDARE BÖLÜMÜ", "YÖNETMELİK",
                     "Avukatlık Kanunu Yönetmeliğinde Değişiklik Yapılmasına Dair Yönetmelik"});
    if (back % 2 == 0)
        items.push_back({"YÜRÜTME VE İDARE BÖLÜMÜ", "YÖNETMELİK",
                         "Hukuk Uyuşmazlıklarında Arabuluculuk Kanunu Yönetmeliğinde Değişiklik Yapılmasına Dair Yönetmelik"});
    items.push_back({"YÜRÜTME VE İDARE BÖLÜMÜ", "TEBLİĞ", "Kanuni Faiz ve Temerrüt Faizine İlişkin Tebliğ (Seri No: "
                                                          + std::to_string(30 + back) + ")"});
    items.push_back({"YARGI BÖLÜMÜ", "ANAYASA MAHKEMESİ KARARI",
                     "Anayasa Mahkemesinin 2025/" + std::to_string(100 + back) + " Esas, 2026/"
                         + std::to_string(40 + back) + " Karar Sayılı Kararı",
                     true, back % 2 == 1});
    if (back % 4 == 0)
        items.push_back({"YARGI BÖLÜMÜ", "YARGITAY KARARI",
                         "Yargıtay Hukuk Genel Kurulunun İçtihadı Birleştirme Kararı"});
    items.push_back({"İLAN BÖLÜMÜ", "", "Yargı İlanları"});
    items.push_back({"İLAN BÖLÜMÜ", "", "Artırma, Eksiltme ve İhale İlanları"});
    items.push_back({"İLAN BÖLÜMÜ", "", "Çeşitli İlanlar"});
    // Comes last although its section was filled earlier, so items of one section need not stand
    // together. Appending it leaves the positions of the others unchanged.
    if (back % 7 == 1)
        items.push_back({"YÜRÜTME VE İDARE BÖLÜMÜ", "", "2027 Yılı Merkezi Yönetim Bütçe Kanunu Cetvelleri", true,
                         false, true});
    return items;
}

// Positions in addresses start at 1: index 0 on 5 March 2026 with pdf set ends in
// 2026/03/20260305-1.pdf. The text route subtracts the one again.
std::string gazeteAddress(const QDate &day, size_t index, bool pdf)
{
    return std::string(kGazeteSite) + day.toString(u"yyyy/MM/yyyyMMdd").toStdString() + "-" + std::to_string(index + 1)
           + (pdf ? ".pdf" : ".htm");
}

// Today counts as 0 and has an issue; tomorrow gives -1 and has none. Both routes ask here, so a
// day without a listing has no texts either.
bool gazeteExists(const QDate &day)
{
    const qint64 back = day.daysTo(QDate::currentDate());
    return back >= 0 && back != kGazeteGapDay && day.year() >= 2000;
}

// A day without an issue still gets a full object: bulundu false, sayi null and an empty kalemler
// array.
OJson gazeteIssue(const QDate &day)
{
    OJson o;
    o["tarih"] = day.toString(Qt::ISODate).toStdString();
    const bool exists = gazeteExists(day);
    o["bulundu"] = exists;
    // Counts calendar days, not issues: 1 January 2025 gives 32000 + 366 = 32366, the gap day uses
    // up a number too, and dates before 2024 fall below 32000.
    o["sayi"] = exists ? OJson(32000 + QDate(2024, 1, 1).daysTo(day)) : OJson(nullptr);
    OJson items = OJson::array();
    if (exists) {
        const auto list = gazeteItemsOf(day);
        for (size_t i = 0; i < list.size(); ++i) {
            OJson k;
            k["bolum"] = list[i].bolum;
            k["tur"] = list[i].tur;
            k["baslik"] = list[i].baslik;
            k["adres"] = gazeteAddress(day, i, list[i].pdf);
            k["mukerrer"] = list[i].mukerrer;
            items.push_back(k);
        }
    }
    o["kalemler"] = items;
    return o;
}

// The text depends on tur alone, so two regulations in one issue read the same; only the fallback
// names the item.
std::string gazeteText(const GazetteItem &item)
{
    const std::string tur = item.tur;
    if (tur == "KANUN")
        return "MADDE 1- 12/1/2011 tarihli ve 6100 sayılı Hukuk Muhakemeleri Kanununun 119 uncu maddesinin birinci "
               "fıkrasına aşağıdaki bent eklenmiştir.\n\"i) Davacının elektronik tebligat adresi.\"\n\n"
               "MADDE 2- Aynı Kanunun 317 nci maddesinin ikinci fıkrasında yer alan \"iki hafta\" ibaresi \"on gün\" "
               "şeklinde değiştirilmiştir.\n\nMADDE 3- Bu Kanun yayımı tarihinde yürürlüğe girer.\n\n"
               "MADDE 4- Bu Kanun hükümlerini Cumhurbaşkanı yürütür.";
    if (tur == "YÖNETMELİK")
        return "MADDE 1- 23/10/2024 tarihli Resmî Gazete'de yayımlanan Yönetmeliğin 5 inci maddesinin "
                             "ikinci fıkrası aşağıdaki şekilde değiştirilmiştir.\n\"(2) Başvurular elektronik ortamda "
                             "yapılır ve başvuru tarihinden itibaren otuz gün içinde sonuçlandırılır.\"\n\n"
                             "MADDE 2- Bu Yönetmelik yayımı tarihinde yürürlüğe girer.\n\n"
                             "MADDE 3- Bu Yönetmelik hükümlerini Adalet Bakanı yürütür.";
    if (tur == "TEBLİĞ")
        return "MADDE 1- 4/12/1984 tarihli ve 3095 sayılı Kanuni Faiz ve Temerrüt Faizine İlişkin "
                             "Kanunun 1 inci maddesi uyarınca kanuni faiz oranı 1/1/2027 tarihinden geçerli olmak "
                             "üzere yıllık yüzde 24 olarak belirlenmiştir.\n\nMADDE 2- Bu Tebliğ yayımı tarihinde "
                             "yürürlüğe girer.";
    return "MADDE 1- " + item.baslik + " bu sayıda yayımlanmıştır.\n\nİlgili düzenlemenin tam metni, resmî sitede "
                                       "yayımlanan biçimiyle aktarılmıştır.";
}

} // namespace

// Replaces the remaining count rather than adding to it: after a call with 2, the next two
// signed-in listing requests fail and the third succeeds.
void gazeteArizasi(int count) { g_gazeteFailures = count; }

void installGazeteRoutes(FakeOfficeServer &server, httplib::Server &srv)
{
    srv.Get("/api/resmi-gazete", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res))
            return;
        // Stands after the sign-in check, so a refused request uses up no failure, and before the
        // date check, so a bad date gets 503 too while failures last.
        if (g_gazeteFailures > 0) {
            --g_gazeteFailures;
            return sendTitle(res, 503, "Resmî Gazete şu an okunamıyor. Biraz sonra yeniden deneyin.");
        }
        QDate day = QDate::currentDate();
        if (req.has_param("tarih")) {
            // An empty or impossible date, such as 2026-02-30, is invalid and answers 400; today
            // is used only when the parameter is absent.
            day = QDate::fromString(QString::fromStdString(req.get_param_value("tarih")), Qt::ISODate);
            if (!day.isValid())
                return sendTitle(res, 400, "Tarih geçersiz.");
        }
        sendJson(res, 200, gazeteIssue(day));
    });
    srv.Get("/api/resmi-gazete/metin", [&server](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res))
            return;
        static const QRegularExpression shape(uR"(^https://www\.resmigazete\.gov\.tr/eskiler/\d{4}/\d{2}/(\d{8})-(\d+)\.(htm|pdf)$)"_s);
        const auto m = shape.match(QString::fromStdString(req.get_param_value("adres")));
        const QDate day = m.hasMatch() ? QDate::fromString(m.captured(1), u"yyyyMMdd"_s) : QDate();
        const auto items = day.isValid() && gazeteExists(day) ? gazeteItemsOf(day) : std::vector<GazetteItem>{};
        // Zero stands for no match, and toULongLong also gives 0 when the digits overflow. As
        // positions start at 1, the range check below covers malformed addresses, days without an
        // issue and positions past the end.
        const size_t index = m.hasMatch() ? m.captured(2).toULongLong() : 0;
        if (index < 1 || index > items.size())
            return sendTitle(res, 404, "Metin bulunamadı.");
        const GazetteItem &item = items[index - 1];
        OJson o;
        // A scanned item exists but has no text to give, so it answers 200 with okunabilir false
        // and an empty metin, not 404.
        o["okunabilir"] = !item.scanned;
        o["metin"] = item.scanned ? std::string() : gazeteText(item);
        sendJson(res, 200, o);
    });
}

} // namespace kovnel::fake
