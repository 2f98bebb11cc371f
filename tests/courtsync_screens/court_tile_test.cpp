// The event tile's texts, chips and tones, and the pure rules behind the court screens.

#include "app/core/fmt.h"
#include "app/features/courtsync/screens/bridge_accounts_screen.h"
#include "app/features/courtsync/screens/court_event_actions.h"
#include "app/features/courtsync/screens/court_event_tile.h"
#include "app/features/courtsync/screens/court_sync_screen.h"
#include "app/widgets/kit_labels.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Baseline for the widget tests, which alter a copy per case: a notice linked to a case, with
// court texts, unseen, and without status, hearing, location or body. It happened 185 seconds ago,
// so the age stays at 3 whole minutes for another 55 seconds and a slow run does not tip it to 4.
CourtEvent tileEvent()
{
    CourtEvent e;
    e.id = 7;
    e.type = CourtEventType::tebligat;
    e.title = u"Cevap dilekçesinin tebliği"_s;
    e.occurredAt = QDateTime::currentDateTime().addSecs(-3 * 60 - 5);
    e.caseId = 1003;
    e.caseFileNumber = u"2025/118"_s;
    e.caseTitle = u"Kira alacağı"_s;
    e.courtName = u"İstanbul 4. Asliye Hukuk Mahkemesi"_s;
    e.courtFileNumber = u"2025/311 E."_s;
    return e;
}

// A missing chip gives a null string, so a comparison with an expected label fails instead of
// crashing.
QString chipLabel(const QWidget &tile, const QString &name)
{
    auto *c = tile.findChild<StatusChip *>(name);
    return c ? c->label() : QString();
}

// A missing chip gives an invalid QColor, which equals none of the expected colours.
QColor chipColour(const QWidget &tile, const QString &name)
{
    auto *c = tile.findChild<StatusChip *>(name);
    return c ? c->textColor() : QColor();
}

// The "<yok>" marker tells a text that was never created from one that exists but is empty.
QString tileText(const QWidget &tile, const QString &name)
{
    auto *t = tile.findChild<KitText *>(name);
    return t ? t->text() : u"<yok>"_s;
}

TEST(CourtTile, ContextLineAndExternalId)
{
    // The optionals keep "not given" apart from "given but empty", because the three functions
    // treat the two differently.
    struct Row {
        const char *name;
        std::optional<qint64> caseId;
        std::optional<QString> fileNumber, caseTitle, court, courtNumber;
        QString context, externalId, pickerLine;
    };
    // A linked event's context line skips empty case texts, so two empty ones leave an empty line.
    // An unlinked event's line goes by presence instead: an empty court with "2024/8" still gets
    // its separator, hence the two spaces in "Bağlanmadı:  · 2024/8". The external id puts an
    // empty part for a missing one, as in "A|", and becomes "bilinmeyen" only when both parts are
    // missing or empty.
    const Row rows[] = {
        {"linked", 5, u"2025/1"_s, u"Kira"_s, u"Ankara 2. İş"_s, u"2024/9 E."_s, u"2025/1 · Kira"_s,
         u"Ankara 2. İş|2024/9 E."_s, u"Ankara 2. İş · 2024/9 E."_s},
        {"linked, both case texts empty", 5, u""_s, u""_s, u"A"_s, std::nullopt, u""_s, u"A|"_s, u"A"_s},
        {"linked, title only", 5, std::nullopt, u"Kira"_s, std::nullopt, u"9"_s, u"Kira"_s, u"|9"_s, u"9"_s},
        {"unlinked, court only", std::nullopt, {}, {}, u"Kartal 2. Asliye"_s, std::nullopt,
         u"Bağlanmadı: Kartal 2. Asliye"_s, u"Kartal 2. Asliye|"_s, u"Kartal 2. Asliye"_s},
        {"unlinked, both", std::nullopt, {}, {}, u"Kartal"_s, u"2024/8"_s, u"Bağlanmadı: Kartal · 2024/8"_s,
         u"Kartal|2024/8"_s, u"Kartal · 2024/8"_s},
        {"unlinked, empty court counts as present", std::nullopt, {}, {}, u""_s, u"2024/8"_s,
         u"Bağlanmadı:  · 2024/8"_s, u"|2024/8"_s, u" · 2024/8"_s},
        {"unlinked, neither", std::nullopt, {}, {}, std::nullopt, std::nullopt, u"Ofis dosyasına bağlanmadı"_s,
         u"bilinmeyen"_s, u""_s},
        {"unlinked, both empty", std::nullopt, {}, {}, u""_s, u""_s, u"Bağlanmadı:  · "_s, u"bilinmeyen"_s, u" · "_s},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Starts from a blank event, not tileEvent(), whose court and case texts would fill the
        // fields a row means to leave unset.
        CourtEvent e;
        e.caseId = r.caseId;
        e.caseFileNumber = r.fileNumber;
        e.caseTitle = r.caseTitle;
        e.courtName = r.court;
        e.courtFileNumber = r.courtNumber;
        EXPECT_EQ(courtEventContextLine(e), r.context);
        EXPECT_EQ(courtExternalIdOf(e), r.externalId);
        EXPECT_EQ(casePickerCourtLine(e), r.pickerLine);
    }
}

TEST(CourtTile, ChipsLinesAndTones)
{
    // Each row changes the baseline event through a function, so it states only what differs from
    // a linked, unseen notice.
    struct Row {
        const char *name;
        std::function<void(CourtEvent &)> change;
        QStringList chips; // every chip shown, in order
        bool dot;
        AppIcon contextIcon;
    };
    const Row rows[] = {
        {"unseen notice served", [](CourtEvent &e) { e.tebligatStatus = TebligatStatus::teblig; },
         {u"Tebligat"_s, u"Tebliğ edildi"_s}, true, AppIcon{0xe2c7, "folder"}},
        {"seen notice pending", [](CourtEvent &e) { e.isSeen = true; e.tebligatStatus = TebligatStatus::bekliyor; },
         {u"Tebligat"_s, u"Tebliğ bekliyor"_s}, false, AppIcon{0xe2c7, "folder"}},
        {"notice without status", [](CourtEvent &) {}, {u"Tebligat"_s}, true, AppIcon{0xe2c7, "folder"}},
        {"unlinked hearing in the calendar",
         [](CourtEvent &e) { e.type = CourtEventType::durusma; e.caseId.reset(); e.hearingId = 44; },
         {u"Duruşma"_s, u"Eşleşmedi"_s, u"Takvimde"_s}, true, AppIcon{0xe16f, "link_off"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CourtEvent e = tileEvent();
        r.change(e);
        // Declared before the tile, whose callback holds a reference to it, so the counter
        // outlives the tile.
        int taps = 0;
        CourtEventTile tile(e, [&taps] { ++taps; });
        QStringList shown;
        // Collects the chips without naming them, so an extra chip or a changed order fails as
        // well as a missing one.
        for (auto *c : tile.findChildren<StatusChip *>())
            shown << c->label();
        EXPECT_EQ(shown, r.chips);
        // The dot is judged by existence: a tile of a seen event must not create it at all, since
        // a hidden one would still be found.
        EXPECT_EQ(tile.findChild<QWidget *>(u"courtEventUnseen"_s) != nullptr, r.dot);
        EXPECT_EQ(tile.titleWeight(), e.isSeen ? 600 : 700);
        // Only the codepoint is compared; the icon name in the row is there for the reader.
        EXPECT_EQ(tile.findChild<KitIcon *>(u"courtEventContextIcon"_s)->icon().codepoint, r.contextIcon.codepoint);
        tile.tap();
        EXPECT_EQ(taps, 1);
    }

    // The tones: served green, every other state purple, the unmatched chip red, in both themes.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The theme flag is shared by the whole process, so it is set before the tiles are built
        // and stays unchanged while their colours are read.
        AdaptiveColor::darkMode = dark;
        CourtEvent e = tileEvent();
        // Served, without a case and with a hearing, so that a single tile carries all four chips
        // whose colours are checked.
        e.tebligatStatus = TebligatStatus::teblig;
        e.caseId.reset();
        e.hearingId = 3;
        CourtEventTile served(e, {});
        // QColor made from a plain 0xRRGGBB number is fully opaque, and equality includes alpha,
        // so a translucent text colour would fail too.
        EXPECT_EQ(chipColour(served, u"chip:tebligat"_s), QColor(dark ? 0x4CC38A : 0x1A7F55));
        EXPECT_EQ(chipColour(served, u"chip:type"_s), QColor(dark ? 0xFF6B8A : 0xC23A5E));
        EXPECT_EQ(chipColour(served, u"chip:unmatched"_s), QColor(dark ? 0xFF6B8A : 0xC23A5E));
        EXPECT_EQ(chipColour(served, u"chip:calendar"_s), QColor(dark ? 0x8FA9FF : 0x14161C));
        for (TebligatStatus other : {TebligatStatus::bekliyor, TebligatStatus::iade}) {
            e.tebligatStatus = other;
            CourtEventTile tile(e, {});
            EXPECT_EQ(chipColour(tile, u"chip:tebligat"_s), QColor(dark ? 0xB7A5FF : 0x4B3C9A));
        }
    }
    // Puts the light theme back for the tests that run later in the same process.
    AdaptiveColor::darkMode = false;
}

TEST(CourtTile, DatesAgeAndMissingFields)
{
    CourtEvent e = tileEvent();
    e.type = CourtEventType::durusma;
    // Fixed dates serve here because these lines print absolute times. The hearing keeps its hour,
    // while the delivery line drops its 14:00.
    e.scheduledAt = QDateTime(QDate(2026, 12, 21), QTime(9, 30));
    e.deliveredAt = QDateTime(QDate(2026, 12, 2), QTime(14, 0));
    e.body = u"Tanıkların dinlenmesine"_s;
    CourtEventTile full(e, {});
    EXPECT_EQ(tileText(full, u"courtEventScheduled"_s), u"21.12.2026 09:30");
    EXPECT_EQ(tileText(full, u"courtEventLocation"_s), u"<yok>") << "no location, no location text";
    EXPECT_EQ(tileText(full, u"courtEventDelivered"_s), u"Tebliğ: 02.12.2026");
    EXPECT_EQ(tileText(full, u"courtEventBody"_s), u"Tanıkların dinlenmesine");
    // Only the ending is checked, which leaves room for text before the age.
    EXPECT_TRUE(tileText(full, u"courtEventAgo"_s).endsWith(u"3 dk önce")) << tileText(full, u"courtEventAgo"_s).toStdString();

    e.location = u"Çağlayan Adliyesi, Duruşma Salonu 12"_s;
    // Nine days back is past the range of relative ages, so the tile falls to the plain date,
    // written by the same formatter as the expectation.
    e.occurredAt = QDateTime::currentDateTime().addDays(-9);
    CourtEventTile located(e, {});
    EXPECT_EQ(tileText(located, u"courtEventLocation"_s), *e.location);
    EXPECT_EQ(tileText(located, u"courtEventAgo"_s), Fmt::date(e.occurredAt));

    // What the server may leave out, and a kind this program does not know: no crash, a
    // plain "İşlem" card with the unlinked line.
    const CourtEvent bare = CourtEvent::fromJson(Json::parse(R"({"id": 9, "type": "Bilirkisi", "title": "Rapor"})"));
    CourtEventTile tile(bare, {});
    EXPECT_EQ(chipLabel(tile, u"chip:type"_s), u"İşlem");
    EXPECT_EQ(chipLabel(tile, u"chip:unmatched"_s), u"Eşleşmedi");
    EXPECT_EQ(tileText(tile, u"courtEventContext"_s), u"Ofis dosyasına bağlanmadı");
    // The marker proves that the optional lines are not created, which an empty text would not.
    for (const char *absent : {"courtEventBody", "courtEventScheduled", "courtEventDelivered"})
        EXPECT_EQ(tileText(tile, QString::fromLatin1(absent)), u"<yok>") << absent;
    // Server text is never read as markup.
    CourtEvent html = tileEvent();
    html.title = u"<b>Kalın</b> & <i>eğik</i>"_s;
    CourtEventTile plain(html, {});
    // Equality with the source string also rules out escaping: an "&amp;" in place of "&" would
    // fail.
    EXPECT_EQ(tileText(plain, u"courtEventTitle"_s), html.title);
}

TEST(CourtTile, PickerMatchesPlainAndTurkishLowerCase)
{
    CaseListItem item;
    item.fileNumber = u"2025/118"_s;
    item.title = u"Kira alacağı"_s;
    item.clientName = u"ILGAZ İNŞAAT A.Ş."_s;
    const struct {
        QString query;
        bool match;
    } rows[] = {
        {u""_s, true},          {u"2025/1"_s, true},   {u"KİRA"_s, true},  {u"alacağı"_s, true},
        {u"ılgaz"_s, true},     {u"ilgaz"_s, true},    {u"inşaat"_s, true}, {u"İNŞAAT"_s, true},
        {u" kira"_s, false},    {u"tahliye"_s, false}, {u"2024"_s, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.query.toStdString());
        EXPECT_EQ(courtCasePickerMatches(item, r.query), r.match);
    }
}

TEST(CourtTile, DaysAgoEmptyTextsAndRunLines)
{
    // Half past midnight shows that calendar days are counted, not 24-hour spans: 23:59 the
    // evening before is only 31 minutes back yet "Dün", and the 12th at 18:00 is 4 days back
    // though fewer than 96 hours have passed.
    const QDateTime now(QDate(2026, 12, 16), QTime(0, 30));
    EXPECT_EQ(courtDaysAgo(QDateTime(QDate(2026, 12, 16), QTime(0, 5)), now), u"Bugün");
    EXPECT_EQ(courtDaysAgo(QDateTime(QDate(2026, 12, 15), QTime(23, 59)), now), u"Dün");
    EXPECT_EQ(courtDaysAgo(QDateTime(QDate(2026, 12, 12), QTime(18, 0)), now), u"4 gün önce");
    EXPECT_EQ(courtDaysAgo(QDateTime(QDate(2026, 12, 20), QTime(9, 0)), now), u"Bugün") << "later than today";

    // The message follows the filter, so an empty filtered list is not taken for an office without
    // any court events.
    EXPECT_EQ(courtEmptyMessage({.type = CourtEventType::karar}), u"Karar kaydı yok.");
    EXPECT_EQ(courtEmptyMessage({.onlyUnmatched = true}), u"Eşleşmeyen hareket yok.");
    EXPECT_EQ(courtEmptyMessage({}), u"Henüz UYAP hareketi yok.");

    CourtSyncState s;
    EXPECT_EQ(courtSyncDetail(s), QString());
    s.lastSyncAt = QDateTime(QDate(2026, 12, 16), QTime(9, 7));
    EXPECT_EQ(courtSyncDetail(s), u" · saat 09:07");
    // The run's part depends on the files seen, not on the events: 4 new events with 0 files add
    // nothing, and 23 files bring both figures in.
    s.recentRuns.push_back(CourtSyncRun{.filesSeen = 0, .eventsCreated = 4});
    EXPECT_EQ(courtSyncDetail(s), u" · saat 09:07") << "the first run saw no files";
    s.recentRuns.front().filesSeen = 23;
    EXPECT_EQ(courtSyncDetail(s), u" · saat 09:07 · 23 dosya, 4 yeni hareket");

    // Created and updated hearings are summed, 2 + 3 = 5, while new and updated events stay
    // separate figures. The unmatched part is added only once its count is above zero.
    CourtSyncRun run{.filesSeen = 12, .eventsCreated = 3, .eventsUpdated = 1, .hearingsCreated = 2, .hearingsUpdated = 3};
    EXPECT_EQ(bridgeRunCounts(run), u"12 dosya · 3 yeni hareket · 1 güncelleme · 5 duruşma");
    run.unmatchedFiles = 2;
    EXPECT_EQ(bridgeRunCounts(run), u"12 dosya · 3 yeni hareket · 1 güncelleme · 5 duruşma · 2 eşleşmeyen");

    CourtSyncAccount a;
    EXPECT_EQ(bridgeContactLine(a),
              u"Ajan henüz hiç bağlanmadı. Ayar dosyasındaki anahtarı ve sunucu adresini kontrol edin.");
    // Ages are cut to whole units: 29 minutes holds for a minute of test time, and 2 hours and 1
    // minute reads as 2 hours. Without a last contact the line is a setup hint instead.
    a.lastSeenAt = QDateTime::currentDateTime().addSecs(-29 * 60);
    EXPECT_EQ(bridgeContactLine(a), u"Son bağlantı 29 dk önce");
    a.lastSyncAt = QDateTime::currentDateTime().addSecs(-2 * 3600 - 60);
    EXPECT_EQ(bridgeContactLine(a), u"Son bağlantı 29 dk önce · son veri 2 saat önce");
}

} // namespace
