// Lays out every control of the design kit in the light and the dark appearance and saves one
// PNG per sheet, so the kit can be looked at without running the program:
//   kovnel-kit-gallery OUT_DIR      (runs offscreen unless QT_QPA_PLATFORM is set)
#include "app/core/provider.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"
#include "app/data/session_providers.h"
#include "app/widgets/common_views.h"
#include "app/widgets/data_table.h"
#include "app/widgets/illustrations.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/offline_banner.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextStream>
#include <QVBoxLayout>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// A page in the canvas colour.
class Sheet : public QWidget {
public:
    // Only the width is fixed. The height follows from what is added, which is why main calls
    // adjustSize() before it grabs the sheet.
    explicit Sheet(int width)
    {
        setFixedWidth(width);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(14);
    }
    // The cast holds because the constructor installs a QVBoxLayout; giving the sheet another kind
    // of layout would break every method that appends through here.
    QVBoxLayout *column() const { return static_cast<QVBoxLayout *>(layout()); }
    void add(QWidget *w) { column()->addWidget(w); }
    void caption(const QString &text)
    {
        auto *t = new KitText(text, AppText::caption.withWeight(700).withColor(AppColors::accent), this);
        t->setSingleLine(true);
        add(t);
    }
    QHBoxLayout *row()
    {
        auto *r = new QHBoxLayout;
        r->setSpacing(10);
        column()->addLayout(r);
        return r;
    }

protected:
    // The canvas colour is resolved at each paint rather than stored, and the fill covers the
    // whole sheet, margins included, so the saved picture has no bare background.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppColors::canvas.resolved());
    }
};

// Puts the widgets side by side in a holder that becomes their parent through the layout. The
// closing stretch takes up the spare width, so they stay at the left, and the vertical centring
// lines up items of unequal height, such as the icons from 32 to 56.
QWidget *wrapRow(std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    auto *r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(10);
    for (QWidget *c : widgets)
        r->addWidget(c, 0, Qt::AlignVCenter);
    r->addStretch(1);
    return w;
}

// Builds the sheet of rows, cards, tags and icons. Like the other builders it returns a sheet
// without a parent, which the caller must delete. The empty lambdas are there so that controls
// taking a tap handler are drawn with one; nothing happens when they are called.
Sheet *rowsAndCards()
{
    auto *s = new Sheet(560);
    s->caption(u"AppRowGroup / AppRow"_s);
    // Three rows for three cases: one with every extra at once, one whose title is far too long
    // for a sheet 560 wide, and one with only an icon and a coloured title.
    s->add(new AppRowGroup({
        new AppRow(u"Duruşma hazırlığı"_s, {.subtitle = u"Ankara 4. Asliye Hukuk · 2025/118 Esas"_s,
                                             .leading = new TintIcon(AppIcons::gavelOutlined, AppColors::accent,
                                                                     AppColors::accentSoft, 36),
                                             .trailing = new AppTag(u"Acil"_s, AppColors::alert, AppColors::dangerSoft),
                                             .onTap = [] {}, .showChevron = true}),
        new AppRow(u"Çok uzun bir başlık: kira tespiti ve tahliye davasında bilirkişi raporuna itiraz dilekçesinin "
                   u"hazırlanması ve müvekkille görüşülmesi"_s,
                   {.subtitle = u"İki satırdan sonra kesilir"_s, .onTap = [] {}, .showChevron = true}),
        new AppRow(u"Çıkış yap"_s, {.leading = new KitIcon(AppIcons::logout, 20, AppColors::danger),
                                    .onTap = [] {}, .titleColor = AppColors::danger}),
    }));
    s->caption(u"AppCard · InkPanel"_s);
    auto *cardText = new KitText(u"Bu hafta 3 duruşma, 5 son gün var."_s, AppText::body);
    s->add(new AppCard(cardText, {.onTap = [] {}}));
    auto *attention = new KitText(u"Dikkat isteyen kart (pembe çerçeve)"_s, AppText::body);
    // This colour is picked once, while the sheet is being built, and does not follow a later
    // change of appearance. The mode must therefore be applied before this function runs, as main
    // does.
    s->add(new AppCard(attention, {.borderColor = QColor::fromRgba(AdaptiveColor::darkMode ? 0xFF5A2233 : 0xFFEFC7D3)}));
    auto *inkText = new KitText(u"Yeni sürüm hazır: 2.4.0"_s, AppText::title.withColor(AppColors::onInkPanel));
    s->add(new InkPanel(inkText, {16, 16, 16, 16}, [] {}));
    s->caption(u"AppTag"_s);
    s->add(wrapRow({new AppTag(u"Acil"_s, AppColors::alert, AppColors::dangerSoft),
                    new AppTag(u"Onayda"_s, AppColors::accentDeep, AppColors::accentSoft),
                    new AppTag(u"Açıldı"_s, AppColors::success, AppColors::successSoft),
                    new AppTag(u"Yüksek"_s, AppColors::violet, AppColors::violetSoft),
                    new AppTag(u"Şirket"_s, AppColors::slate, AppColors::surfaceHigh, true),
                    new AppTag(u"Müvekkil"_s, AppColors::slate, AppColors::surfaceHigh, true)}));
    s->caption(u"StatusChip · StatusDot"_s);
    // The third chip takes a plain QColor instead of one of the AppColors entries, so both ways of
    // giving a colour appear here.
    s->add(wrapRow({new StatusChip(u"Devam ediyor"_s, AppColors::accent, AppIcons::schedule),
                    new StatusChip(u"Tamamlandı"_s, AppColors::success, AppIcons::check, false),
                    new StatusChip(u"Düz renk"_s, QColor(0x1A, 0x7F, 0x55)),
                    new StatusDot(u"Çevrimiçi"_s, AppColors::success, AppColors::success),
                    new StatusDot(u"Beklemede"_s, AppColors::violet, AppColors::muted)}));
    s->caption(u"TintIcon 32 · 40 · 52 · 56"_s);
    s->add(wrapRow({new TintIcon(AppIcons::folderOpen, AppColors::accent, AppColors::accentSoft, 32),
                    new TintIcon(AppIcons::event, AppColors::teal, AppColors::tealSoft, 40),
                    new TintIcon(AppIcons::cloudOffOutlined, AppColors::danger, AppColors::dangerSoft, 52),
                    new TintIcon(AppIcons::folderOpen, AppColors::slate, AppColors::surfaceHigh, 56)}));
    s->caption(u"SectionLabel · SectionTitle"_s);
    s->add(new SectionLabel(u"İşlemler ve ıslak imza"_s));
    s->add(new SectionTitle(u"Yaklaşan duruşmalar"_s, u"Tümü"_s, [] {}));
    return s;
}

// Builds the sheet of page headings, filters, tabs and search fields. It is 900 wide so that the
// wide forms of the bars and headings have room.
Sheet *headingsAndTabs()
{
    auto *s = new Sheet(900);
    s->caption(u"WideTopBar"_s);
    // The first bar has no parent title and empty handlers; the second names the page above it and
    // has working handlers, so both forms can be compared.
    s->add(new WideTopBar(u"Dosyalar"_s, std::nullopt, {}, {},
                          {new BarButton(u"Dışa aktar"_s, AppIcons::fileDownload, [] {}),
                           new BarButton(u"Yeni dosya ekle"_s, AppIcons::add, [] {}, true)}));
    s->add(new WideTopBar(u"2025/118 Esas · Yılmaz / Işık Kira Tespiti"_s, u"Dosyalar"_s, [] {}, [] {},
                          {new BarButton(u"Dosyayı düzenle"_s, AppIcons::edit, [] {}),
                           new BarButton(u"Belge yükle"_s, AppIcons::fileDownload, [] {}, true)}));
    s->caption(u"PageHeading (wide, action) · PageHeading (narrow, subtitle)"_s);
    s->add(new PageHeading(u"Dosyalar"_s, u"128 açık dosya · 14 bu hafta güncellendi"_s,
                           new AddButton(u"Yeni dosya ekle"_s, [] {}), true));
    s->add(new PageHeading(u"Müvekkiller"_s, std::nullopt, new AddButton(u"Yeni müvekkil ekle"_s, [] {}), true));
    s->add(new PageHeading(u"Müvekkiller"_s, u"Şirket ve kişi kayıtları"_s, nullptr, false));
    s->caption(u"FilterPills (selected 1) · FilterPills scrollable"_s);
    s->add(new FilterPills({u"Tümü"_s, u"Açık"_s, u"Beklemede"_s, u"Kapalı"_s}, 1, [](int) {}));
    QStringList many;
    // The labels are plain UTF-16 literals and fromUtf16 reads each up to its terminating zero.
    // Nine of them go to the scrollable pills, against four in the strip above.
    for (const char16_t *l : {u"Tümü", u"Bugün", u"Bu hafta", u"Geciken", u"Bana atanan", u"Onay bekleyen",
                              u"Tamamlanan", u"İptal edilen", u"Arşiv"})
        many << QString::fromUtf16(l);
    s->add(new FilterPills(many, 0, [](int) {}, true));
    s->caption(u"LineTabs"_s);
    s->add(new LineTabs({u"Özet"_s, u"Taraflar"_s, u"Duruşmalar"_s, u"Belgeler"_s, u"İşler"_s, u"Notlar"_s}, 2,
                        [](int) {}));
    s->caption(u"SegmentTabs (counts: shared 3)"_s);
    // The third member of each entry is the tab's value, and both the selection and the counts
    // refer to it. The count under "shared" therefore belongs to the tab labelled Paylaşılan,
    // while "mine" is the selected one.
    s->add(new SegmentTabs<QString>({{std::nullopt, u"Benim"_s, u"mine"_s},
                                     {std::nullopt, u"Paylaşılan"_s, u"shared"_s},
                                     {std::nullopt, u"Arşiv"_s, u"archive"_s}},
                                    u"mine"_s, [](const QString &) {}, {{u"shared"_s, 3}}));
    s->caption(u"AppSearchField · compact · SheetSelectField"_s);
    s->add(new AppSearchField(u"Dosya no, müvekkil ya da mahkeme"_s));
    auto *compact = new AppSearchField(u"Çalışmalarımda ara"_s, {}, {}, true);
    compact->setText(u"kira tespiti"_s);
    s->add(compact);
    // The field works on values of any type and needs a function that turns one into text; here
    // the value is already text and is returned as it is.
    s->add(new SheetSelectField<QString>(u"Mahkeme türü"_s, u"Asliye Hukuk Mahkemesi"_s,
                                         [](const QString &v) { return v; }, [] {}));
    // The 852 in the caption is the sheet's 900 less its two side margins of 24. The limit of 640
    // is smaller than that, so its effect can be seen.
    s->caption(u"ContentWidth 640 (inside 852)"_s);
    auto *inner = new AppCard(new KitText(u"En fazla 640 geniş, ortada"_s, AppText::body), {});
    s->add(new ContentWidth(inner, 640));
    return s;
}

// Builds the sheet of the data table and its pager. The pager handlers are empty, so each pager
// stays on the page it was given.
Sheet *tableAndPager()
{
    auto *s = new Sheet(1000);
    s->caption(u"AppDataTable"_s);
    // The given widths add up to 96 + 230 + 140 + 150 + 96 = 712. The sheet has 1000 - 48 = 952
    // inside its margins, which leaves at most 240 for the parties column, the one without a
    // width. The long subject in the first row tries that column out.
    const QList<TableColumn> columns{{u"Dosya no"_s, 96, 1},       {u"Taraflar ve konu"_s, std::nullopt, 1},
                                     {u"Mahkeme / daire"_s, 230, 1}, {u"Sorumlu"_s, 140, 1},
                                     {u"Açılış"_s, 150, 1},         {u"Durum"_s, 96, 1}};
    // The cells must stand in the order of the columns above, six for six. The person and the
    // status come in as finished widgets because their kind can differ from row to row; the other
    // four are plain text and are wrapped here.
    auto row = [](const QString &no, const QString &parties, const QString &court, QWidget *who, const QString &opened,
                  QWidget *status, bool selected) {
        return TableRowData{{new TableText(no), new TableText(parties), new TableText(court, true), who,
                             new TableText(opened, true), status},
                            [] {},
                            selected};
    };
    QList<TableRowData> rows;
    rows << row(u"2025/118"_s, u"Yılmaz / Işık — Kira tespiti ve tahliye, çok uzun bir konu başlığı"_s,
                u"Ankara 4. Asliye Hukuk"_s,
                new UserAvatar(UserSummary{1, u"Av. Selin Işık"_s, UserRole::avukat, std::nullopt}, 14),
                u"05.02.2025"_s, new StatusChip(u"Açık"_s, AppColors::success), false);
    // The one row passed as selected, so it can be compared with its neighbours.
    rows << row(u"2024/977"_s, u"Demir İnşaat / Öz"_s, u"İstanbul 12. Asliye Ticaret"_s,
                new UserAvatar(UserSummary{2, u"Kemal Öz"_s, UserRole::ortak, std::nullopt}, 14), u"17.11.2024"_s,
                new StatusChip(u"Beklemede"_s, AppColors::violet), true);
    // A dash in a text cell takes the place of the avatar, for a case with nobody responsible.
    rows << row(u"2024/501"_s, u"Çelik / Şahin"_s, u"İzmir 2. İş"_s, new TableText(u"—"_s, true), u"02.06.2024"_s,
                new StatusChip(u"Kapalı"_s, AppColors::slate), false);
    s->add(new AppDataTable(columns, rows));
    s->caption(u"TablePager: 120 dosyadan page 2 · 250 page 5 · 250 page 10 · 25 page 1 · compact 2/7"_s);
    // The caption's 2/7 for 170 records fits pages of 25, since 170 / 25 = 6.8 rounds up to 7. At
    // that size 250 records make 10 pages, so page 5 lies in the middle and page 10 is the last,
    // while 25 records fill exactly one page.
    s->add(new TablePager(2, 120, [](int) {}, u"dosyadan"_s));
    s->add(new TablePager(5, 250, [](int) {}, u"dosyadan"_s));
    s->add(new TablePager(10, 250, [](int) {}, u"dosyadan"_s));
    s->add(new TablePager(1, 25, [](int) {}, u"dosyadan"_s));
    s->add(new TablePager(2, 170, [](int) {}, u"kayıttan"_s, true));
    return s;
}

// Builds the sheet of avatars, role chips and the views for empty, failed and loading content.
Sheet *commonViews()
{
    auto *s = new Sheet(760);
    s->caption(u"InitialsBox · UserAvatar (every role, radius 20) · RoleChip"_s);
    auto *avatars = new QWidget;
    auto *ar = new QHBoxLayout(avatars);
    ar->setContentsMargins(0, 0, 0, 0);
    ar->addWidget(new InitialsBox(u"AK"_s, 40, AppColors::violet, AppColors::violetSoft));
    // Several names begin with Turkish letters such as İ, Ö, Ş and Ü, so the pictures show how the
    // avatars cope with them.
    const std::pair<const char16_t *, UserRole> people[] = {{u"Kemal Öz", UserRole::ortak},
                                                            {u"Av. Selin Işık", UserRole::avukat},
                                                            {u"İpek Çelik", UserRole::stajyer},
                                                            {u"Ömer Şahin", UserRole::asistan},
                                                            {u"Ümran Ağca", UserRole::mutfak}};
    // Each avatar is followed at once by the chip of the same role, so the two can be compared in
    // pairs.
    for (const auto &[name, role] : people) {
        ar->addWidget(new UserAvatar(UserSummary{1, QString::fromUtf16(name), role, std::nullopt}, 20));
        ar->addWidget(new RoleChip(role));
    }
    ar->addStretch(1);
    s->add(avatars);
    s->caption(u"SectionHeader"_s);
    s->add(new SectionHeader(u"Son belgeler"_s, new KitLink(u"Tümünü gör"_s, AppText::small.withWeight(700).withColor(
                                                                                  AppColors::accent),
                                                            QMargins(6, 4, 6, 4), 8, [] {})));
    s->caption(u"EmptyView · ErrorView"_s);
    auto *views = new QWidget;
    auto *vr = new QHBoxLayout(views);
    vr->setContentsMargins(0, 0, 0, 0);
    vr->addWidget(new AppCard(new EmptyView(u"Henüz müvekkil eklenmedi."_s, AppIcons::peopleOutline,
                                            u"Yeni müvekkil ekle"_s, [] {}),
                              {}));
    vr->addWidget(new AppCard(new ErrorView(u"Dosyalar yüklenemedi. Bağlantınızı kontrol edin."_s, [] {}), {}));
    s->add(views);
    s->caption(u"Skeleton · SkeletonCard(3) · SkeletonList(2)"_s);
    s->add(new Skeleton(std::nullopt, 14, 8));
    s->add(new SkeletonCard(3));
    s->add(new SkeletonList(2));
    return s;
}

// CornerHatch paints with a painter it is handed and needs a surface to draw on; this card gives
// it one of fixed size.
class BlueCard : public QWidget {
public:
    BlueCard() { setFixedSize(340, 150); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFF2F52C2));
        p.drawRoundedRect(rect(), 20, 20);
        p.setClipRect(rect());
        // The hatch comes after the fill, which would otherwise cover it.
        CornerHatch::paint(p, size());
    }
};

// One backdrop for both drawings, chosen by the flag. The flag also sets the height, 260 for the
// courthouse and 240 for the scales, while the width is left to the sheet's layout.
class DarkBand : public QWidget {
public:
    DarkBand(bool courthouse, qreal top) : m_courthouse(courthouse), m_top(top) { setFixedHeight(courthouse ? 260 : 240); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The courthouse background has a shade for each appearance, looked up at paint time; the
        // scales stand on the same colour in both.
        p.fillRect(rect(), QColor::fromRgba(m_courthouse ? (AdaptiveColor::darkMode ? 0xFF151822 : 0xFF1A1E2A)
                                                         : 0xFF14161C));
        if (m_courthouse)
            CourthouseArt::paint(p, size(), m_top);
        else
            ScalesArt::paint(p, size(), m_top);
    }

private:
    bool m_courthouse;
    qreal m_top;
};

Sheet *illustrations()
{
    auto *s = new Sheet(660);
    s->caption(u"CourthouseArt (top 20) · ScalesArt (600 wide, top 0)"_s);
    s->add(new DarkBand(true, 20));
    s->add(new DarkBand(false, 0));
    s->caption(u"CornerHatch on a blue card · DotTexture"_s);
    auto *dots = new DotTexture(new KitText(u"Noktalı zemin"_s, AppText::title));
    // The height matches the blue card beside it. Together they need 340 + 10 + 240 = 590, which
    // fits the 612 inside this sheet's margins.
    dots->setFixedSize(240, 150);
    s->add(wrapRow({new BlueCard, dots}));
    s->caption(u"BrandMark 56 dark · 40 dark · 36 dark · 30 following the theme"_s);
    s->add(wrapRow({new BrandMark(56, true), new BrandMark(40, true), new BrandMark(36, true), new BrandMark(30)}));
    return s;
}

// Stands in for the connection state so the banner can be shown in each of its looks.
class GalleryOffline : public OfflineController {
public:
    // The base class is given a Ref with an empty weak pointer, so this controller belongs to no
    // container. It may only hold the state put in here; code that reached for other providers
    // through that Ref would find no core behind it.
    GalleryOffline(OfflineState s) : OfflineController(Ref(std::weak_ptr<detail::Core>(), nullptr, 0))
    {
        replaceState(std::move(s));
    }
    // Replaces the real sending with one that finishes at once with an empty result, so a sync
    // started from a banner has nothing to do.
    QCoro::Task<SyncResult> sync() override { co_return SyncResult{}; }
};

// Builds one captioned banner for each connection state. Every banner is made from a container
// that goes into the caller's vector, because the containers have to stay alive as long as the
// sheet does.
Sheet *banners(std::vector<std::unique_ptr<ProviderContainer>> &keep)
{
    auto *s = new Sheet(640);
    // Taken once, so the times below count back from the same moment: 300 seconds is the five
    // minutes in the caption, 120 is two minutes.
    const QDateTime now = QDateTime::currentDateTime();
    struct Look {
        const char16_t *caption;
        OfflineState state;
    };
    std::vector<Look> looks;
    // Sets the four fields that vary in the ordinary looks and leaves the rest at their defaults.
    // The two looks about the outbox store change one further field on the state it returns.
    auto make = [](bool online, int pending, std::optional<QDateTime> last, bool syncing) {
        OfflineState st;
        st.isOnline = online;
        st.pendingCount = pending;
        st.lastOnlineAt = last;
        st.isSyncing = syncing;
        return st;
    };
    looks.push_back({u"online, 3 pending", make(true, 3, std::nullopt, false)});
    looks.push_back({u"offline, nothing pending, last seen 5 min ago", make(false, 0, now.addSecs(-300), false)});
    looks.push_back({u"offline, 2 pending", make(false, 2, std::nullopt, false)});
    looks.push_back({u"sending", make(false, 2, std::nullopt, true)});
    OfflineState inMemory = make(false, 1, now.addSecs(-120), false);
    inMemory.persistent = false;
    looks.push_back({u"offline, 1 pending, the outbox only in memory", inMemory});
    OfflineState problem = make(true, 2, std::nullopt, false);
    problem.storeProblem = u"Gönderilen değişiklikler bu cihazda kaydedilemedi, gönderim durduruldu. Diskte yer açıp yeniden deneyin."_s;
    looks.push_back({u"the device could not record what was sent", problem});
    looks.push_back({u"online, nothing pending (takes no space; nothing below this caption)", make(true, 0, std::nullopt, false)});
    for (const Look &look : looks) {
        s->caption(QString::fromUtf16(look.caption));
        // A container has one value for offlineProvider, so each look needs its own. The vector
        // holds pointers, so when it grows the containers stay where they are and the banners made
        // earlier keep a valid reference.
        keep.push_back(std::make_unique<ProviderContainer>());
        // The override is in place before the banner is built from the container, so the banner
        // never meets the real controller.
        keep.back()->overrideWith(offlineProvider,
                                  std::static_pointer_cast<OfflineController>(std::make_shared<GalleryOffline>(look.state)));
        s->add(new OfflineBanner(*keep.back()));
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    // This has to come before QApplication, which loads the platform plugin when it is
    // constructed. A value set by the user is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    QTextStream err(stderr);
    for (const bool dark : {false, true}) {
        // The mode comes first, since some colours are fixed while the sheets are being built.
        AppTheme::applyMode(app, dark);
        // Declared outside the inner loop, so the banners' containers outlive the sheets that are
        // deleted there. A fresh set is made for each appearance.
        std::vector<std::unique_ptr<ProviderContainer>> containers;
        const std::pair<const char16_t *, Sheet *> sheets[] = {{u"rows-cards", rowsAndCards()},
                                                               {u"headings-tabs", headingsAndTabs()},
                                                               {u"table-pager", tableAndPager()},
                                                               {u"common-views", commonViews()},
                                                               {u"illustrations", illustrations()},
                                                               {u"offline-banner", banners(containers)}};
        for (const auto &[name, sheet] : sheets) {
            // Sized twice: the first call gives the sheet a size to be shown at, and once the
            // events have run the layouts can report their real height, which the second call
            // takes up. The events after it deliver that last resize before the grab.
            sheet->adjustSize();
            sheet->show();
            QCoreApplication::processEvents();
            sheet->adjustSize();
            QCoreApplication::processEvents();
            // The name joins the sheet and the appearance, as in kit-rows-cards-dark.png.
            const QString file = QDir(out).filePath(u"kit-"_s + QString::fromUtf16(name)
                                                    + (dark ? u"-dark.png"_s : u"-light.png"_s));
            // The first picture that cannot be written ends the run with status 1, so a status of
            // 0 means that all of them were saved.
            if (!sheet->grab().save(file)) {
                err << "could not write " << file << "\n";
                return 1;
            }
            err << file << "\n";
            // The sheet has no parent to delete it, and it must go while the containers are still
            // there.
            delete sheet;
        }
    }
    return 0;
}
