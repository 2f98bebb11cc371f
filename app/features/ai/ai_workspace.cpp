/*
 * Builds the AI tab: a home page with ready-made tasks and a composer, the screen that swaps this
 * home for a chat, and a searchable history page. Most tasks on the home end in openAi() with an
 * AiLaunch, some after the user has picked a case. AiWorkspaceScreen watches aiSelectionProvider,
 * and follow() compares the launch's nonce with that of the chat on the screen to decide between
 * leaving it, asking about unsent text and calling present(). Because setting the provider leads
 * back into follow(), the flags and pointers it reads have to be right before the selection is
 * written.
 */
#include "app/features/ai/ai_workspace.h"

#include "app/core/async.h"
#include "app/core/ui/app_layout.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/form_manners.h"
#include "app/data/ai_providers.h"
#include "app/data/session_providers.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/ai/ai_ek_tutucu.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_tasks.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/home/ai_history_list.h"
#include "app/routing/router.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/ogretici_hedefi.h"
#include "app/widgets/screen_refresh.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kHomeTravelExplore{0xe2db, "travel_explore"};
constexpr AppIcon kHomeEditNote{0xe745, "edit_note"};
constexpr AppIcon kHomePencil{0xe3c9, "edit"};
constexpr AppIcon kHomeFactCheck{0xf0c5, "fact_check"};
constexpr AppIcon kHomeDescription{0xe873, "description"};
constexpr AppIcon kHomeRuleFolder{0xf1c9, "rule_folder"};
constexpr AppIcon kHomeFindInPage{0xe880, "find_in_page"};
constexpr AppIcon kHomeSummarize{0xf071, "summarize"};
constexpr AppIcon kHomeHistory{0xe889, "history"};
// The same glyph as kHomePencil under a second name, so the history page's button can change
// without touching the drafting tasks.
constexpr AppIcon kHomeNewChat{0xe3c9, "edit"};

// One measure in logical pixels for the wide home's column, its composer and the history page, so
// that their edges agree.
constexpr qreal kHomeMaxWidth = 760;

// What a ready-made task does when tapped.
using HomeAction = std::function<void(AiHome *)>;

// One row of the task tables. The action gets the home as an argument instead of capturing it, so
// the tables can be built without one; the widget that shows the task binds the two together.
struct HomeTask {
    QString key; // the tile's name, for tests and the tour
    QString title;
    QString description;
    AppIcon icon;
    HomeAction action;
};

// Two related tasks under one header. The colours are pointers into AppColors, whose constants
// outlive every table, so a pair can be copied freely; both must be set, since homePairCard()
// dereferences them unchecked.
struct HomePair {
    QString key;
    QString title;
    AppIcon icon;
    const AdaptiveColor *accent;
    const AdaptiveColor *background;
    std::vector<HomeTask> tasks;
};

// A launch with only its kind chosen. Callers add a hint, a message or belgeIste and leave send
// alone, unlike caseSummary() and petitionDraft(), which set it.
AiLaunch homeLaunch(AiConversationKind kind)
{
    AiLaunch launch;
    launch.kind = kind;
    return launch;
}

// The disabled look of a title: muted grey in both appearances.
const AdaptiveColor &homeDisabledInk() { return AppColors::faint; }

// A research tile: tinted icon, title and description.
class HomeTaskCard : public AppCard {
public:
    // The options are built in a lambda called on the spot, because the base class needs them
    // before this constructor has a body. An empty onTap is passed through as it is: that is how a
    // disabled tile comes here.
    HomeTaskCard(QWidget *child, std::function<void()> onTap)
        : AppCard(child, [&] {
              AppCardOptions o;
              o.padding = QMargins(14, 14, 14, 14);
              o.radius = 16;
              o.onTap = std::move(onTap);
              return o;
          }())
    {
    }
};

// The inside of a research tile. Only the title shows the disabled state here; the missing tap is
// the matter of homeTaskGrid().
QWidget *homeTaskBody(const HomeTask &task, bool enabled)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TintIcon(task.icon, AppColors::accent, AppColors::accentSoft, 36, body), 0, Qt::AlignLeft);
    column->addSpacing(10);
    auto *title = new KitText(task.title, AppText::title.withSize(14).withWeight(700), body);
    title->setObjectName(u"ai.gorev.baslik"_s);
    if (!enabled)
        title->setColor(homeDisabledInk());
    title->setMaxLines(2);
    column->addWidget(title);
    column->addSpacing(2);
    auto *description = new KitText(task.description, AppText::small, body);
    description->setMaxLines(3);
    column->addWidget(description);
    // Takes up the spare height when a neighbour in the same row is taller, so icon and texts stay
    // at the top.
    column->addStretch(1);
    return body;
}

// One half of a pair card: the task's icon, title and a one-line description.
class HomePairAction : public Tappable {
public:
    // The caller always hands over a tap; it is dropped here when the AI is off, and icon and
    // title turn grey with it. So the look and the behaviour hang on the one flag.
    HomePairAction(const HomeTask &task, const AdaptiveColor &accent, bool enabled, std::function<void()> onTap,
                   QWidget *parent)
        : Tappable(parent)
    {
        setAccessibleName(task.title);
        if (enabled)
            setOnTap(std::move(onTap));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 9, 10, 9);
        row->setSpacing(9);
        row->addWidget(new KitIcon(task.icon, 17, enabled ? accent : homeDisabledInk(), this), 0, Qt::AlignVCenter);
        auto *title = new KitText(task.title, AppText::title.withSize(13.5).withWeight(700), this);
        title->setObjectName(u"ai.gorev.baslik"_s);
        title->setSingleLine(true);
        if (!enabled)
            title->setColor(homeDisabledInk());
        row->addWidget(title, 0, Qt::AlignVCenter);
        auto *description = new KitText(task.description, AppText::small, this);
        description->setSingleLine(true);
        // The description gives way first: its own width is ignored in the layout, it takes what
        // icon and title leave over, and it may shrink to 20 pixels. With a normal policy a long
        // text would widen the whole card.
        description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        description->setMinimumWidth(20);
        row->addWidget(description, 1, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so that the antialiased edge is not cut off at the
        // widget's border. Fill, interaction and focus ring share this rectangle and the radius
        // 11; they have to change together.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::surfaceLow.resolved());
        kit::drawRoundedRect(p, r, 11);
        paintInteraction(p, r, 11, AppColors::ink);
        if (showsFocusRing())
            kit::paintFocusRing(p, r, 11);
    }
};

// Rows of `columns` equal cells, 10 apart; every cell of a row as high as the highest.
QWidget *homeTaskGrid(const std::vector<HomeTask> &tasks, int columns, bool enabled, AiHome *home)
{
    // Cells fill row by row: with 2 columns the task at index 3 lands in row 3 / 2 = 1 and column
    // 3 % 2 = 1. The number of columns must be above zero, as it is the divisor.
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    for (size_t i = 0; i < tasks.size(); ++i) {
        const HomeTask &task = tasks[i];
        // Left empty when the AI is off. The raw home pointer is fine in the lambda because the
        // tile lives in the home's own scroll area and goes no later than the home.
        std::function<void()> onTap;
        if (enabled)
            onTap = [home, action = task.action] { action(home); };
        auto *card = new HomeTaskCard(homeTaskBody(task, enabled), onTap);
        card->setObjectName(task.key);
        card->setAccessibleName(task.title);
        // Lets the card grow with its row; a fixed height would leave cards of different heights
        // side by side.
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        layout->addWidget(card, int(i) / columns, int(i) % columns);
    }
    return grid;
}

// A card with the pair's header and one strip for each task. The card itself gets no tap, only the
// strips do.
QWidget *homePairCard(const HomePair &pair, bool enabled, AiHome *home)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new TintIcon(pair.icon, *pair.accent, *pair.background, 32, body));
    auto *title = new KitText(pair.title, AppText::title.withSize(15).withWeight(700), body);
    title->setSingleLine(true);
    header->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(4);
    for (const HomeTask &task : pair.tasks) {
        auto *strip = new HomePairAction(task, *pair.accent, enabled, [home, action = task.action] { action(home); }, body);
        strip->setObjectName(task.key);
        column->addWidget(strip);
    }
    // Two of these cards stand side by side and get the same height, so spare room goes below the
    // strips and not between them.
    column->addStretch(1);
    AppCardOptions o;
    o.padding = QMargins(14, 14, 14, 14);
    o.radius = 16;
    auto *card = new AppCard(body, o);
    card->setObjectName(u"ai.cift-"_s + pair.key);
    return card;
}

// The common end of the tasks that need no question first. Those that ask for a case are
// coroutines of AiHome and call openAi() themselves.
void launchFromHome(AiHome *home, AiLaunch launch) { openAi(home, home->container(), launch); }

// The tiles of the research grid: three open the AI, the last one pushes a page of its own through
// the router. The two searches put the start of a message in place, ending in a space so the user
// can type on; the deep research only gives a hint, which is no text of the question.
std::vector<HomeTask> homeResearch()
{
    return {
        {u"ai.gorev-derinArastirma"_s, u"Derin araştırma"_s, u"Mevzuat ve içtihat, kaynaklı rapor"_s, kHomeTravelExplore,
         [](AiHome *home) {
             AiLaunch l = homeLaunch(AiConversationKind::derinArastirma);
             l.hint = u"Araştırılacak hukuki soru…"_s;
             launchFromHome(home, l);
         }},
        {u"ai.gorev-ictihat"_s, u"İçtihat ara"_s, u"Yargıtay, BAM, emsal kararlar"_s, AiIcons::gavel,
         [](AiHome *home) {
             AiLaunch l = homeLaunch(AiConversationKind::arama);
             l.message = u"İçtihat ara: "_s;
             launchFromHome(home, l);
         }},
        {u"ai.gorev-mevzuat"_s, u"Mevzuat ara"_s, u"Yürürlükteki kanun maddesi"_s, AiIcons::book,
         [](AiHome *home) {
             AiLaunch l = homeLaunch(AiConversationKind::arama);
             l.message = u"Mevzuat ara: "_s;
             launchFromHome(home, l);
         }},
        {u"ai.gorev-resmiGazete"_s, u"Resmî Gazete"_s, u"Günün düzenlemeleri"_s, AiIcons::newspaper,
         [](AiHome *home) {
             if (Router *router = Router::of(home))
                 router->push(u"/resmi-gazete"_s);
         }},
    };
}

// Drafting a petition goes through petitionDraft(), which asks for the case and the request first;
// the other three tasks launch at once with a hint. The two that examine a text also set
// belgeIste.
std::vector<HomePair> homePairs()
{
    return {
        {u"dilekce"_s, u"Dilekçe"_s, kHomeEditNote, &AppColors::violet, &AppColors::violetSoft,
         {
             {u"ai.gorev-dilekceHazirla"_s, u"Hazırla"_s, u"Taslak yazar"_s, kHomePencil,
              [](AiHome *home) { startDetached(home->petitionDraft(), u"Dilekçe başlatılamadı: "_s); }},
             {u"ai.gorev-dilekceIncele"_s, u"İncele"_s, u"Eksik ve riskler"_s, kHomeFactCheck,
              [](AiHome *home) {
                  AiLaunch l = homeLaunch(AiConversationKind::dilekceAnalizi);
                  l.hint = u"Dilekçeyi ekleyin ya da metnini yapıştırın…"_s;
                  l.belgeIste = true;
                  launchFromHome(home, l);
              }},
         }},
        {u"sozlesme"_s, u"Sözleşme"_s, kHomeDescription, &AppColors::teal, &AppColors::tealSoft,
         {
             {u"ai.gorev-sozlesmeHazirla"_s, u"Hazırla"_s, u"Taslak yazar"_s, kHomePencil,
              [](AiHome *home) {
                  AiLaunch l = homeLaunch(AiConversationKind::sozlesmeHazirlama);
                  l.hint = u"Ne tür bir sözleşme? Taraflar, konu, bedel…"_s;
                  launchFromHome(home, l);
              }},
             {u"ai.gorev-sozlesmeIncele"_s, u"İncele"_s, u"Riskli maddeler"_s, kHomeRuleFolder,
              [](AiHome *home) {
                  AiLaunch l = homeLaunch(AiConversationKind::sozlesmeAnalizi);
                  l.hint = u"Sözleşmeyi ekleyin ya da metnini yapıştırın…"_s;
                  l.belgeIste = true;
                  launchFromHome(home, l);
              }},
         }},
    };
}

// Both tasks begin with the case picker, so they are coroutines started detached: the tap returns
// at once and the work goes on while the dialog is open.
std::vector<HomeTask> homeCaseTasks()
{
    return {
        {u"ai.gorev-belgeIncele"_s, u"Belge incele"_s,
         u"Bilirkişi raporu, karar, karşı taraf dilekçesi: süreler ve riskler"_s, kHomeFindInPage,
         [](AiHome *home) { startDetached(home->documentReview(), u"Belge incelemesi başlatılamadı: "_s); }},
        {u"ai.gorev-dosyaOzet"_s, u"Dosyayı özetle"_s, u"Taraflar, süreler, sıradaki adım"_s, kHomeSummarize,
         [](AiHome *home) { startDetached(home->caseSummary(), u"Dosya özeti başlatılamadı: "_s); }},
    };
}

// With the widget resizable and no horizontal bar, the content takes the width of the viewport, so
// it must be able to shrink to it. The scroll area owns the content from setWidget() on.
QWidget *homeVerticalScroll(QWidget *content)
{
    auto *scroll = new KitScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// ---- AiHome ---------------------------------------------------------------------------------

AiHome::AiHome(ProviderContainer &container, bool wide, QWidget *parent)
    : QWidget(parent), m_container(container), m_wide(wide)
{
    // The composer is put below the scroll area and not in it. rebuild() throws away the whole
    // scrolled content, and a question being written must outlive that.
    setObjectName(u"ai.ev"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_scroll = new KitScrollArea(this);
    m_scroll->setObjectName(u"ai.ev.kaydirma"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    m_scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(m_scroll, 1);

    // Made without a parent: the composer places it in its own layout. The home keeps the pointer
    // to read the text in send() and to empty the box afterwards.
    m_text = new QPlainTextEdit;
    m_ekler = new AiEkTutucu(this, m_container);
    m_composerBox = new QWidget(this);
    auto *composerRow = new QHBoxLayout(m_composerBox);
    AiComposer::Options co;
    co.container = &m_container;
    co.onSend = [this] { send(); };
    co.onAttach = [this] { startDetached(m_ekler->belgeEkle(std::nullopt), u"Belge eklenemedi: "_s); };
    co.onRemove = [this](const AiEk &ek) { m_ekler->ekKaldir(ek); };
    // Closed until the status provider says otherwise; the hint matches what refreshComposer()
    // shows for the same state.
    co.enabled = false;
    co.hint = u"AI şu anda kapalı"_s;
    m_composer = new AiComposer(m_text, std::move(co), m_composerBox);
    m_composer->setObjectName(u"ai.ev.yazi"_s);
    OgreticiHedefi::isaretle(m_composer, u"ai.yazi"_s);
    composerRow->addWidget(m_composer, 1);
    root->addWidget(m_composerBox);
    connect(m_ekler, &AiEkTutucu::changed, this, [this] { refreshComposer(); });

    // Watched only now that the scroll area, the attachments and the composer exist, because the
    // callback ends in rebuild() and refreshComposer(), which use all three.
    m_container.watch(aiStatusProvider, this, [this](const AsyncValue<AiStatus> &value) {
        // Only a known, error-free and enabled status counts as on; a status still loading without
        // data, or one that failed, shows the home as switched off.
        const bool on = value.hasData() && !value.hasError() && value.value().enabled;
        // The same answer again needs no new page. The check for m_content lets the first answer
        // through even when it equals the starting value of m_aiOn, since nothing has been built
        // yet.
        if (on == m_aiOn && m_content)
            return;
        m_aiOn = on;
        rebuild();
        refreshComposer();
    });
    m_container.watch(aiConversationsProvider, this, [this](const AsyncValue<std::vector<AiConversationItem>> &) {
        // Only the narrow layout lists recent conversations. rebuild() reads the list from the
        // provider itself, so the value passed in is not needed.
        if (!m_wide)
            rebuild();
    });
    // The server coming back may bring the AI back with it.
    m_container.listen(offlineProvider, this, [this](const OfflineState &prev, const OfflineState &next) {
        if (!prev.isOnline && next.isOnline)
            askAiStatusAgainWhileOff(m_container);
    });
    // When neither watch has built the page by now, for instance in the wide layout before a
    // status has come, it is built here in its switched-off form.
    if (!m_content)
        rebuild();
    refreshComposer();
}

// Each time the home comes into view is another chance to notice that the AI is back, besides the
// return of the connection.
void AiHome::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    askAiStatusAgainWhileOff(m_container);
}


// Called through present() whenever follow() ends at the home, which includes every step of a
// window resize. Without the early return each step would build the page anew.
void AiHome::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    rebuild();
}

// Brings the composer in line with the width, the AI's state and the attachments. It only sets
// values, so it can be called after any change, and calling it twice does no harm.
void AiHome::refreshComposer()
{
    // The cast rests on the constructor having given m_composerBox a QHBoxLayout; another layout
    // there needs a change here.
    auto *row = static_cast<QHBoxLayout *>(m_composerBox->layout());
    row->setContentsMargins(m_wide ? 24 : 12, 6, m_wide ? 24 : 12, m_wide ? 18 : 12);
    m_composer->setMaximumWidth(m_wide ? int(kHomeMaxWidth) : QWIDGETSIZE_MAX);
    // Also closed while the attachments report yukleniyor(), even with the AI on, so nothing is
    // sent in that time.
    m_composer->setEnabledState(m_aiOn && !m_ekler->yukleniyor());
    m_composer->setEkler(m_ekler->ekler());
    m_text->setPlaceholderText(m_aiOn ? u"Ne yapmak istersiniz? Belge de ekleyebilirsiniz."_s : u"AI şu anda kapalı"_s);
}

// Builds the scrolled page from scratch out of m_wide, m_aiOn and the stored conversations,
// instead of patching single widgets. Widgets of the page must therefore not be kept by pointer
// across a call.
void AiHome::rebuild()
{
    const int scrollTop = m_scroll->verticalScrollBar()->value();
    // takeWidget() hands the old page back to us, so it must be disposed of here. It is deleted
    // later and not at once, because the call may come from a handler of a widget inside it.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    auto *column = new QWidget;
    column->setObjectName(u"ai.ev.icerik"_s);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 24);
    col->setSpacing(0);

    // Only the narrow layout has this header with the mark and the way to the history.
    if (!m_wide) {
        auto *header = new QHBoxLayout;
        header->setSpacing(10);
        header->addWidget(new AiMark(34, false, column), 0, Qt::AlignVCenter);
        auto *title = new KitText(u"AI asistanım"_s, AppText::display.withSize(24), column);
        title->setSingleLine(true);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        header->addWidget(title, 1, Qt::AlignVCenter);
        auto *history = new BarButton(u"Geçmiş"_s, kHomeHistory, [this] {
            if (Router *router = Router::of(this))
                router->push(u"/ai"_s);
        }, false, column);
        history->setObjectName(u"ai.gecmis"_s);
        OgreticiHedefi::isaretle(history, u"ai.gecmis"_s);
        header->addWidget(history, 0, Qt::AlignVCenter);
        col->addLayout(header);
    }
    col->addSpacing(m_wide ? 40 : 22);
    auto *heading = new KitText(u"Ne üzerinde çalışalım?"_s, AppText::display.withSize(m_wide ? 32 : 25), column);
    heading->setObjectName(u"ai.ev.baslik"_s);
    heading->setMaxLines(2);
    col->addWidget(heading);
    col->addSpacing(8);

    auto *badge = new QHBoxLayout;
    badge->setSpacing(6);
    badge->addWidget(new KitIcon(AiIcons::verified, 15, AppColors::success, column), 0, Qt::AlignVCenter);
    auto *badgeText = new KitText(u"Atıflar resmî mevzuat ve içtihattan denetlenir"_s, AppText::small, column);
    badgeText->setObjectName(u"ai.ev.kaynakli"_s);
    badgeText->setMaxLines(2);
    badge->addWidget(badgeText, 1, Qt::AlignVCenter);
    col->addLayout(badge);

    // The tasks stay on the page when the AI is off, greyed and without a tap, and this box tells
    // why.
    if (!m_aiOn) {
        col->addSpacing(16);
        auto *notice = new KitText(u"AI şu anda kullanılamıyor."_s, AppText::body, nullptr);
        notice->setObjectName(u"ai.ev.kapali"_s);
        AppCardOptions o;
        o.padding = QMargins(14, 12, 14, 12);
        o.radius = 12;
        o.color = AppColors::surfaceLow;
        o.borderColor = AppColors::line;
        auto *box = new AppCard(notice, o, column);
        box->setObjectName(u"ai.ev.kapaliKutu"_s);
        col->addWidget(box);
    }

    col->addSpacing(24);
    col->addWidget(new SectionLabel(u"Araştırma"_s, std::nullopt, column));
    // Four research tasks make a single row in the wide layout and two rows of two in the narrow
    // one.
    QWidget *grid = homeTaskGrid(homeResearch(), m_wide ? 4 : 2, m_aiOn, this);
    grid->setObjectName(u"ai.arastirma"_s);
    OgreticiHedefi::isaretle(grid, u"ai.arastirma"_s);
    col->addWidget(grid);

    col->addSpacing(10);
    auto *pairs = new QWidget(column);
    pairs->setObjectName(u"ai.belge"_s);
    auto *pairRow = new QHBoxLayout(pairs);
    pairRow->setContentsMargins(0, 0, 0, 0);
    pairRow->setSpacing(10);
    for (const HomePair &pair : homePairs())
        pairRow->addWidget(homePairCard(pair, m_aiOn, this), 1);
    OgreticiHedefi::isaretle(pairs, u"ai.belge"_s);
    col->addWidget(pairs);

    col->addSpacing(24);
    col->addWidget(new SectionLabel(u"Dosya"_s, std::nullopt, column));
    QList<QWidget *> rows;
    for (const HomeTask &task : homeCaseTasks()) {
        AppRowOptions o;
        o.subtitle = task.description;
        o.leading = new TintIcon(task.icon, AppColors::slate, AppColors::surfaceHigh, 36);
        o.showChevron = true;
        // A row that is off gets no tap handler at all and a grey title, the same rule as for the
        // tiles and strips above.
        if (m_aiOn)
            o.onTap = [this, action = task.action] { action(this); };
        else
            o.titleColor = homeDisabledInk();
        auto *row = new AppRow(task.title, o);
        row->setObjectName(task.key);
        if (row->subtitleText())
            row->subtitleText()->setMaxLines(2);
        rows << row;
    }
    auto *caseGroup = new AppRowGroup(rows, 16, column);
    caseGroup->setObjectName(u"ai.dosya"_s);
    OgreticiHedefi::isaretle(caseGroup, u"ai.dosya"_s);
    col->addWidget(caseGroup);

    // A list that is missing or failed counts as empty, and for an empty one buildRecentWork()
    // returns null, so neither the block nor the gap above it appears.
    if (!m_wide) {
        const auto value = m_container.read(aiConversationsProvider);
        const std::vector<AiConversationItem> items =
            value.hasData() && !value.hasError() ? value.value() : std::vector<AiConversationItem>{};
        if (QWidget *recent = buildRecentWork(items)) {
            col->addSpacing(26);
            col->addWidget(recent);
        }
    }
    col->addStretch(1);

    // The wide page is held to kHomeMaxWidth with 24 at the sides; the narrow one uses the full
    // width less 16 on each side.
    QWidget *holder;
    if (m_wide) {
        auto *measure = new ContentWidth(column, kHomeMaxWidth);
        holder = new QWidget;
        auto *pad = new QVBoxLayout(holder);
        pad->setContentsMargins(24, 0, 24, 0);
        pad->addWidget(measure);
        pad->addStretch(1);
    } else {
        holder = new QWidget;
        auto *pad = new QVBoxLayout(holder);
        pad->setContentsMargins(16, 14, 16, 0);
        pad->addWidget(column);
    }
    holder->setAutoFillBackground(false);
    m_content = holder;
    m_scroll->setWidget(holder);
    refreshComposer();
    // The new page has not been laid out yet, so the scroll bar's range is not the final one and
    // an offset set now could be cut down to it. It is restored on the next turn of the event
    // loop; if the new page is shorter, the bar stops at its end.
    QPointer<QScrollArea> scroll(m_scroll);
    QTimer::singleShot(0, this, [scroll, scrollTop] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scrollTop);
    });
}

// Returns a block without a parent, which the caller must place in a layout, or null when there is
// nothing to show.
QWidget *AiHome::buildRecentWork(const std::vector<AiConversationItem> &items)
{
    if (items.empty())
        return nullptr;
    // Sorted on a copy, newest first; entries with the same time keep the order of the provider.
    // Of 8 conversations the 5 newest remain, while 3 are all shown.
    std::vector<AiConversationItem> latest = items;
    std::stable_sort(latest.begin(), latest.end(),
                     [](const AiConversationItem &a, const AiConversationItem &b) { return a.updatedAt > b.updatedAt; });
    if (latest.size() > 5)
        latest.resize(5);
    auto *block = new QWidget;
    block->setObjectName(u"ai.sonCalismalar"_s);
    auto *col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *title = new SectionTitle(u"Son çalışmalar"_s, u"Tümü"_s, [this] {
        if (Router *router = Router::of(this))
            router->push(u"/ai"_s);
    });
    if (title->action())
        title->action()->setObjectName(u"ai.sonCalismalar.tumu"_s);
    col->addWidget(title);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const AiConversationItem &item : latest) {
        // The tap keeps the id alone, by value, because the sorted list is gone when this function
        // returns.
        const qint64 id = item.id;
        AiHistoryRow::Options o;
        o.onTap = [this, id] {
            if (Router *router = Router::of(this))
                router->push(u"/ai/"_s + QString::number(id));
        };
        rows->addWidget(new AiHistoryRow(item, o, list));
    }
    AppCardOptions o;
    o.padding = QMargins(6, 6, 6, 6);
    o.radius = 16;
    col->addWidget(new AppCard(list, o));
    return block;
}

// Hands the question over to the AI. Attachments without text are enough, and then the launch has
// no message; spaces and line breaks alone count as no text.
void AiHome::send()
{
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty() && m_ekler->ekler().empty())
        return;
    AiLaunch launch;
    if (!text.isEmpty())
        launch.message = text;
    launch.ekler = m_ekler->ekler();
    launch.send = true;
    // Emptied only once the AI has the question, as every box that hands one over.
    openAi(this, m_container, launch, [guard = QPointer<AiHome>(this)] {
        if (!guard)
            return;
        guard->m_text->clear();
        guard->m_ekler->ekleriAl();
        guard->refreshComposer();
    });
}

// A summary needs a case, so a pick without one ends here just like a cancelled dialog. The launch
// carries its own message and is sent without the user typing anything.
QCoro::Task<> AiHome::caseSummary()
{
    QPointer<AiHome> guard(this);
    const std::optional<CasePick> pick =
        co_await showCasePicker(this, m_container, false, u"Hangi dosyayı özetleyeyim?"_s);
    // The home can be destroyed while the picker is open; the guard must be checked before any
    // member is touched, and so after each co_await in these tasks.
    if (!guard || !pick || !pick->item)
        co_return;
    AiLaunch launch;
    launch.caseId = pick->item->id;
    launch.kind = AiConversationKind::ozetleme;
    launch.message = u"Bu dosyayı özetle."_s;
    launch.send = true;
    openAi(this, m_container, launch);
}

// Here the pick may come back without a case: the launch then has no caseId. A cancelled picker
// gives no pick at all and ends the task.
QCoro::Task<> AiHome::documentReview()
{
    QPointer<AiHome> guard(this);
    const std::optional<CasePick> pick = co_await showCasePicker(this, m_container, true, u"Hangi dosyanın belgesi?"_s);
    if (!guard || !pick)
        co_return;
    AiLaunch launch;
    if (pick->item)
        launch.caseId = pick->item->id;
    launch.kind = AiConversationKind::belgeInceleme;
    launch.hint = u"Belgeyi ekleyin, adını yazın ya da metnini yapıştırın…"_s;
    launch.belgeIste = true;
    openAi(this, m_container, launch);
}

// Two questions in a row: the case, which may be left out, then the request, whose picker is told
// whether there is a case. Cancelling either one ends the task, and the chosen request is sent at
// once as the message.
QCoro::Task<> AiHome::petitionDraft()
{
    QPointer<AiHome> guard(this);
    const std::optional<CasePick> pick = co_await showCasePicker(this, m_container, true, u"Hangi dosya için?"_s);
    if (!guard || !pick)
        co_return;
    const bool hasCase = pick->item.has_value();
    const std::optional<qint64> caseId = hasCase ? std::optional<qint64>(pick->item->id) : std::nullopt;
    const std::optional<QString> request = co_await showPetitionPicker(this, hasCase, std::nullopt, hasCase);
    if (!guard || !request)
        co_return;
    AiLaunch launch;
    launch.caseId = caseId;
    launch.kind = AiConversationKind::dilekceHazirlama;
    launch.message = *request;
    launch.send = true;
    openAi(this, m_container, launch);
}

// ---- AiWorkspaceScreen ----------------------------------------------------------------------

AiWorkspaceScreen::AiWorkspaceScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"aiTab"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The direct follow() makes sure a page is there after construction whether or not watch() has
    // already called back. A second run changes nothing: the chat is recognised by its nonce and
    // the home by its width.
    container.watch(aiSelectionProvider, this, [this](const std::optional<AiLaunch> &) { follow(); });
    follow();
}

// A new width can bring the sidebar or take it away, and that decides whether a newly chosen
// launch is shown here.
void AiWorkspaceScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    follow();
}

// Picks up a change of selection that follow() had put off because another page lay in front.
void AiWorkspaceScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    follow();
}

// Decides what the tab shows, and is safe to call at any time. Say the chat has nonce 7 and holds
// a draft when nonce 9 is chosen: 9 goes into m_wanted, the selection is put back to 7, which
// calls follow() again and stops at the first check, and the question comes on the next turn.
void AiWorkspaceScreen::follow()
{
    const std::optional<AiLaunch> selection = m_container.read(aiSelectionProvider);
    // The chat on the screen stays through a change of width, and through the copy of its
    // launch that it makes when it creates its conversation.
    if (m_chat && selection && m_chat->launch().nonce == selection->nonce) {
        m_shown = selection;
        return;
    }
    if (m_asking) {
        // One question at a time: what is chosen while it is open changes nothing.
        keepSelection();
        return;
    }
    const bool wide = AppLayout::hasSidebar(this);
    // Without a sidebar the tab shows the home whatever is selected; a chat already on the screen
    // was dealt with above.
    const std::optional<AiLaunch> next = wide ? selection : std::nullopt;
    // Another selection would drop what the user is writing.
    if (m_chat && UnsavedChanges::pageHasChanges(m_chat)) {
        // Under other pages the tab is not seen: it asks once it is in front again. When those
        // pages go with it (the router asked about all of them), it goes before that.
        if (!pageInFront())
            return;
        m_asking = true;
        // The selection itself is kept and not next, since the width may be another one by the
        // time the user answers; askBeforeSwap() looks at the sidebar again.
        m_wanted = selection;
        // Until the user says to leave, the chat's row stays the marked one.
        keepSelection();
        // Not from inside the change of selection that brought us here.
        QTimer::singleShot(0, this, [this] { startDetached(askBeforeSwap(), u"Sohbet değiştirilemedi: "_s); });
        return;
    }
    present(next);
}

// Puts the selection back to the launch of the chat on the screen. The nonce check keeps an
// outdated m_shown from being written; because the two match, the follow() this sets off ends at
// its first check and does not go round in circles.
void AiWorkspaceScreen::keepSelection()
{
    if (m_chat && m_shown && m_shown->nonce == m_chat->launch().nonce)
        m_container.set(aiSelectionProvider, m_shown);
}

// The tab may be the router's current page or sit somewhere inside it, so both count. Without a
// router, being visible has to do.
bool AiWorkspaceScreen::pageInFront() const
{
    const Router *router = Router::of(this);
    if (!router)
        return isVisible();
    const QWidget *page = router->currentPage();
    return page && (page == this || page->isAncestorOf(this));
}

// Asks about the unsent text and then carries out or drops the change held in m_wanted.
QCoro::Task<> AiWorkspaceScreen::askBeforeSwap()
{
    QPointer<AiWorkspaceScreen> guard(this);
    const QPointer<AiChatView> chat = m_chat;
    const bool leave = co_await confirmReplace(chat);
    if (!guard)
        co_return;
    // Cleared before any selection is written: otherwise the follow() caused by that would still
    // take the question for open and put the old selection back. Taking m_wanted out at the same
    // time leaves nothing behind for the next question.
    m_asking = false;
    const std::optional<AiLaunch> wanted = std::exchange(m_wanted, std::nullopt);
    // The answer to stay only counts while the chat that was asked about is still the one shown.
    // If it has gone in the meantime, there is nothing left to keep and the change goes ahead.
    if (!leave && chat && chat == m_chat) {
        // The chat stays, and so does the selection it shows.
        keepSelection();
        co_return;
    }
    // The chat goes before the selection changes: with it still there, the change would ask again.
    if (!(m_chat && wanted && m_chat->launch().nonce == wanted->nonce))
        present(AppLayout::hasSidebar(this) ? wanted : std::nullopt);
    // The follow() this sets off finds the wanted chat already in place and only records the
    // launch, or, without a sidebar, presents the home once more.
    m_container.set(aiSelectionProvider, wanted);
}

// Does the swap without asking, so unsent text must have been settled by the caller. A launch gets
// a new chat view; no launch brings back the home.
void AiWorkspaceScreen::present(const std::optional<AiLaunch> &launch)
{
    const bool wide = AppLayout::hasSidebar(this);
    m_shown = launch;
    if (launch) {
        if (m_chat) {
            m_chat->hide();
            m_chat->deleteLater();
        }
        // The home is only hidden and not deleted, so its question and attachments are still there
        // when it returns.
        if (m_home)
            m_home->hide();
        // The callbacks below hold the container and the nonce but not this screen, so they do not
        // depend on its lifetime, only on the container's.
        ProviderContainer *c = &m_container;
        const qint64 nonce = launch->nonce;
        AiChatView::Options options;
        options.standalone = true;
        options.showBack = false;
        options.onCreated = [c, nonce](qint64 id) {
            // Only the launch that made this chat: a newer one has replaced it meanwhile.
            const std::optional<AiLaunch> current = c->read(aiSelectionProvider);
            if (current && current->nonce == nonce)
                c->set(aiSelectionProvider, std::optional<AiLaunch>(current->opened(id)));
        };
        // Starting anew and going back both just clear the selection. follow() then brings the
        // home, after asking if the chat holds unsent text.
        options.onNewChat = [c] { c->set(aiSelectionProvider, std::optional<AiLaunch>()); };
        options.onBack = [c] { c->set(aiSelectionProvider, std::optional<AiLaunch>()); };
        m_chat = new AiChatView(m_container, *launch, std::move(options), this);
        m_layout->addWidget(m_chat, 1);
        m_chat->show();
        return;
    }
    if (m_chat) {
        m_chat->hide();
        m_chat->deleteLater();
        // Set to null at once, because a widget marked with deleteLater() still exists until the
        // event loop gets to it, and follow() would take it for the chat on the screen.
        m_chat = nullptr;
    }
    // Made the first time it is needed and kept from then on; later only its width is brought up
    // to date.
    if (!m_home) {
        m_home = new AiHome(m_container, wide, this);
        m_layout->addWidget(m_home, 1);
    } else {
        m_home->setWide(wide);
    }
    m_home->show();
}

// ---- AiHistoryScreen ------------------------------------------------------------------------

QCoro::Task<> AiHistoryScreen::refresh()
{
    ProviderContainer *c = &m_container;
    c->invalidate(aiConversationsProvider);
    try {
        co_await c->future(aiConversationsProvider);
    } catch (...) {
        // the list shows the failure itself
    }
}

AiHistoryScreen::AiHistoryScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"aiHistoryScreen"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Replaces this page and does not push on top of it, so going back from the new chat does not
    // lead to the history again.
    auto *newChat = new KitIconButton(kHomeNewChat, 20, u"Yeni çalışma"_s, [this] {
        if (Router *router = Router::of(this))
            router->replace(AiLaunch{}.route());
    });
    newChat->setObjectName(u"ai.gecmisSayfasi.yeni"_s);
    auto *reload = new ScreenRefresh(container, this, [this] { return refresh(); }, u"Geçmiş yenilenemedi: "_s);
    auto *bar = new WideTopBar(u"Geçmiş çalışmalar"_s, std::nullopt, {},
                               [this] {
                                   // Does nothing when this is the bottom page, since there is no
                                   // page to go back to.
                                   if (Router *router = Router::of(this); router && router->canPop())
                                       router->pop();
                               },
                               {reload->createButton(u"ai.gecmisSayfasi.yenile"_s), newChat});
    bar->titleText()->setObjectName(u"pageTitle"_s);
    root->addWidget(bar);

    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(16, 16, 16, 24);
    col->setSpacing(8);
    // The field is made before the list, so the list may not exist yet when the text changes; the
    // query is then only remembered. Spaces around it are dropped.
    auto *search = new AppSearchField(u"Çalışma, dosya ya da tür ara"_s, [this](const QString &text) {
        m_query = text.trimmed();
        if (m_list)
            m_list->setQuery(m_query);
    });
    search->setObjectName(u"ai.gecmisSayfasi.ara"_s);
    col->addWidget(search);
    AiHistoryList::Options options;
    options.shrinkWrap = true;
    options.onOpen = [this](const AiConversationItem &item) {
        if (Router *router = Router::of(this))
            router->push(u"/ai/"_s + QString::number(item.id));
    };
    m_list = new AiHistoryList(m_container, std::move(options), column);
    col->addWidget(m_list);
    col->addStretch(1);
    // Search field and list are in one column and scroll together under the fixed top bar, held to
    // the same width as the home.
    root->addWidget(homeVerticalScroll(new ContentWidth(column, kHomeMaxWidth)), 1);
}

} // namespace kovnel
