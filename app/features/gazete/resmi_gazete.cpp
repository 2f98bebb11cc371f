/*
 * Shows one day's issue of the Turkish official gazette and, on a second screen, the text of one
 * of its items, both fed by providers that ask the search repository. The issue screen keeps its
 * day in m_gun, left empty for today; a change of day goes through git() and izle(), which fetches
 * afresh and watches, and render() rebuilds the page from the provider's state. A tap on a row
 * hands the item to the router for the text screen. The free functions between them turn the
 * server's capitals into readable titles, group the items and word the requests to the AI chat.
 */
#include "app/features/gazete/resmi_gazete.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/day_picker.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/themed_style.h"
#include "app/data/report_providers.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/ai/atiflar.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/screen_refresh.h"

#include <QClipboard>
#include <QPainter>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// The parameters are taken by value because they must live in the coroutine's frame until the
// answer is there.
QCoro::Task<ResmiGazete> fetchGazete(Ref ref, std::optional<QDate> day)
{
    co_return co_await ref.watch(searchRepositoryProvider)->resmiGazete(day);
}

QCoro::Task<ResmiGazeteMetni> fetchGazeteMetni(Ref ref, QString adres)
{
    co_return co_await ref.watch(searchRepositoryProvider)->resmiGazeteMetni(adres);
}

constexpr qreal kGazeteColumn = 1240;
// An item's text is laid out as one label: long enough for a whole regulation, short enough
// that opening it or resizing the window does not hold the window for long. A server that sends
// megabytes gets the beginning, cut with an ellipsis.
constexpr qsizetype kMetinSiniri = 5 * kit::maxTextChars;
constexpr AppIcon kGazeteAi{0xe65f, "auto_awesome"};

// Empties a layout with all nested ones, so that a render() can fill it again.
void gazeteClear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Gone from sight at once: the new state is shown in the same pass.
            w->hide();
            // Not deleted on the spot: a rebuild may begin in the click of one of these very
            // widgets.
            w->deleteLater();
        }
        else if (QLayout *inner = item->layout())
            gazeteClear(inner);
        // takeAt() hands over ownership, so the item is freed here. This covers spacers, which
        // hold neither widget nor layout, and nested layouts, which are items themselves and have
        // been emptied by now.
        delete item;
    }
}

// Returns the scroll area without a parent; the caller's layout adopts it, and the column goes
// with it. On a wide window the column stops growing at kGazeteColumn.
QScrollArea *gazeteScroll(QWidget *column, const QString &name)
{
    auto *scroll = new KitScrollArea;
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    // Its own scroll area (the column is centred and rebuilt with each answer), with the kit's
    // rule for the padding below the last card.
    QVBoxLayout *outer = scrollingPageColumn(scroll, holder);
    outer->setContentsMargins(20, 18, 20, 28);
    outer->addWidget(new ContentWidth(column, kGazeteColumn));
    outer->addStretch(1);
    scroll->setWidget(holder);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void gazeteCanvas(QWidget *w)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, AppColors::canvas.resolved());
    w->setPalette(pal);
}

// Holds only what both screens share; each caller adds its own icon, look and click.
QPushButton *gazeteAiButton(const QString &name, QWidget *context)
{
    auto *button = new QPushButton(u"AI ile özetle"_s, context);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A round icon button on the ink cover, drawn dimmed while it cannot be used.
class GazetteCoverButton final : public Tappable {
public:
    GazetteCoverButton(const AppIcon &icon, const QString &tip, std::function<void()> onTap) : m_icon(icon)
    {
        // Comes before the cursor is chosen, which asks isTappable(). kapak() passes an empty
        // action for a step that cannot be taken.
        setOnTap(std::move(onTap));
        setToolTip(tip);
        setAccessibleName(tip);
        setFixedSize(38, 38);
        setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ring = AppColors::onInkPanel.resolved();
        ring.setAlphaF(isEnabled() ? 0.12 : 0.05);
        p.setPen(Qt::NoPen);
        p.setBrush(ring);
        // One pixel in on each side leaves a circle of 36 in the button of 38, so its smoothed
        // edge is not cut off.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QColor glyph = AppColors::onInkPanel.resolved();
        glyph.setAlphaF(isEnabled() ? 1.0 : 0.3);
        kit::paintIcon(p, m_icon, rect(), 22, glyph);
        // A disabled button shows no feedback. The radius of 19 is half the button's size, which
        // keeps the feedback round.
        if (isEnabled())
            paintInteraction(p, rect(), 19, AppColors::onInkPanel.resolved());
    }

private:
    AppIcon m_icon;
};

} // namespace

// Each day is an entry of its own, and so is the empty key. git() turns today into the empty key,
// so code that invalidates, reads or awaits has to use m_gun as it stands and not today's date.
const FutureFamily<ResmiGazete, std::optional<QDate>> resmiGazeteProvider{"resmiGazete", fetchGazete};
const FutureFamily<ResmiGazeteMetni, QString> resmiGazeteMetniProvider{"resmiGazeteMetni", fetchGazeteMetni};

// ---- texts ---------------------------------------------------------------------------------

QString gazeteDuzYazi(const QString &text, bool kelimeKelime)
{
    // Everything is lowered first, by the Turkish rules, then initials are raised: "YÜRÜTME VE
    // İDARE" gives "Yürütme ve İdare" word by word and "Yürütme ve idare" otherwise.
    QStringList words = Fmt::lowerTr(text).split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString &w = words[i];
        // Two blanks in a row give an empty word, which has no first letter to raise; the join
        // below puts the blanks back. A "ve" at the very start is still capitalised.
        if (w.isEmpty() || !(i == 0 || (kelimeKelime && w != u"ve")))
            continue;
        // A letter written as two code units (or one that grows when upper-cased) stays whole.
        const qsizetype first = w.at(0).isHighSurrogate() && w.size() > 1 ? 2 : 1;
        w = Fmt::upperTr(w.left(first)) + w.mid(first);
    }
    return words.join(u' ');
}

QString gazeteBolumAdi(const QString &bolum)
{
    QString name = bolum;
    // The six letters of the last word go, then the blank before them: "YASAMA BÖLÜMÜ" becomes
    // "Yasama". A name of that word alone ends up empty.
    if (name.endsWith(u"BÖLÜMÜ"))
        name = name.chopped(6).trimmed();
    return gazeteDuzYazi(name, true);
}

// Groups by section name in the order of first appearance, even when a section comes up again
// later. Items in the sections A, İLAN, B, A give A with two items, then B, then İLAN.
std::vector<std::pair<QString, std::vector<ResmiGazeteKalem>>> gazeteBolumleri(const std::vector<ResmiGazeteKalem> &kalemler)
{
    std::vector<std::pair<QString, std::vector<ResmiGazeteKalem>>> groups;
    for (const ResmiGazeteKalem &k : kalemler) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == k.bolum; });
        if (it == groups.end()) {
            groups.push_back({k.bolum, {}});
            // push_back() may have moved the groups, so the iterator is taken anew.
            it = std::prev(groups.end());
        }
        it->second.push_back(k);
    }
    // The announcements go behind the regulations; a stable partition keeps the issue's order
    // within both halves.
    std::stable_partition(groups.begin(), groups.end(), [](const auto &g) { return !g.first.startsWith(u"İLAN"); });
    return groups;
}

QString gazeteKapakAltYazisi(const ResmiGazete &gazete)
{
    QStringList facts;
    if (gazete.sayi)
        facts << u"Sayı "_s + QString::number(*gazete.sayi);
    if (gazete.bulundu) {
        // Announcements do not count as regulations: of 14 items with 2 under İLAN the line says
        // 12.
        const auto count = std::count_if(gazete.kalemler.begin(), gazete.kalemler.end(),
                                         [](const ResmiGazeteKalem &k) { return !k.bolum.startsWith(u"İLAN"); });
        facts << QString::number(count) + u" düzenleme"_s;
    }
    QString line = Fmt::dayName(gazete.tarih);
    if (!facts.isEmpty())
        line += u" · "_s + facts.join(u" · "_s);
    return line;
}

// A kind of "YÖNETMELİK" in a repeated issue gives "Yönetmelik · Mükerrer sayı".
std::optional<QString> gazeteKalemAltYazisi(const ResmiGazeteKalem &kalem)
{
    QStringList parts;
    if (!kalem.tur.isEmpty())
        parts << gazeteDuzYazi(kalem.tur);
    if (kalem.mukerrer)
        parts << u"Mükerrer sayı"_s;
    // None, not an empty text, so that the row can do without a second line.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u" · "_s);
}

// Goes by the end of the address alone, in either case of letters: ".PDF" counts, ".pdf" followed
// by a query does not. Only the row's tag depends on it.
bool gazetePdfMi(const ResmiGazeteKalem &kalem) { return kalem.adres.toLower().endsWith(u".pdf"); }

QString gazeteOzetIstegi(const QDate &day)
{
    return Fmt::date(QDateTime(day, QTime(0, 0)))
           + u" tarihli Resmî Gazete'yi incele. Avukatlık pratiğini ilgilendiren düzenlemeleri öne çıkar, her birinin ne getirdiğini kısaca yaz."_s;
}

QString gazeteKalemIstegi(const ResmiGazeteKalem &kalem)
{
    return u"Resmî Gazete'deki şu düzenlemeyi oku ve özetle; neyi değiştirdiğini, kimleri etkilediğini ve yürürlük tarihini yaz: \""_s
           + kalem.baslik + u"\" "_s + kalem.adres;
}

// ---- the issue ---------------------------------------------------------------------------

ResmiGazeteScreen::ResmiGazeteScreen(ProviderContainer &container, const Clock *clock, QWidget *parent)
    : QWidget(parent), m_container(container), m_clock(clock ? clock : &Fmt::systemClock())
{
    // Without a clock of its own the screen goes by the system clock. Only the pointer is kept, so
    // a clock handed in has to outlive the screen.
    setObjectName(u"resmiGazeteScreen"_s);
    gazeteCanvas(this);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    new ScreenRefresh(container, this, [this] { return refresh(); }, u"Resmî Gazete yenilenemedi: "_s);
    izle();
}

QCoro::Task<> ResmiGazeteScreen::refresh()
{
    // Container and day are copied to locals: the user may change the day during the wait, and the
    // key invalidated must be the one awaited. After the wait no member is touched, as the screen
    // may be gone.
    ProviderContainer *c = &m_container;
    const std::optional<QDate> day = m_gun;
    c->invalidate(resmiGazeteProvider(day));
    try {
        co_await c->future(resmiGazeteProvider(day));
    } catch (...) {
        // the page shows the failure itself
    }
}

// Converted to local time before the date is taken, since the two can differ around midnight:
// 22:30 UTC is already 01:30 of the next day in Turkey.
QDate ResmiGazeteScreen::bugun() const { return m_clock->now().toLocalTime().date(); }

// Today, a later day and an invalid date all fall back to the empty day. The step forward from
// yesterday therefore ends on the same key the screen opened with.
void ResmiGazeteScreen::git(const QDate &day)
{
    if (day.isValid() && day < bugun())
        m_gun = day;
    else
        m_gun.reset();
    izle();
}

void ResmiGazeteScreen::izle()
{
    // The watch is tied to this object, so deleting it ends the watch on the day being left, and a
    // late answer for that day no longer redraws the page.
    delete m_izleyici;
    m_izleyici = new QObject(this);
    // Fetched afresh every time the day is shown: a Gazette answer is never reused.
    m_container.invalidate(resmiGazeteProvider(m_gun));
    // The value passed in is ignored; render() reads the provider itself, so it has one source for
    // each state.
    m_container.watch(resmiGazeteProvider(m_gun), m_izleyici, [this](const auto &) { render(); });
}

void ResmiGazeteScreen::render()
{
    // Taken before the old scroll area is removed and put back at the end, so a reload of the same
    // day does not jump to the top.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // Reset first, because the loading and error branches return without making a new scroll area
    // and would leave a pointer to a deleted one.
    m_scroll = nullptr;
    gazeteClear(m_body);
    const AsyncValue<ResmiGazete> value = m_container.read(resmiGazeteProvider(m_gun));
    // The same day fetched again keeps its issue on screen until the new answer.
    const bool reloadingShown = value.isLoading() && value.hasData() && !value.hasError();
    // A state with neither data nor error also counts as loading. A retry after an error gets the
    // skeleton again, since only a reload with data and no error keeps the issue in view.
    if (!reloadingShown && (value.isLoading() || (!value.hasData() && !value.hasError()))) {
        auto *skeleton = new SkeletonList(8, QMargins(20, 18, 20, 18));
        skeleton->setObjectName(u"gazeteYukleniyor"_s);
        m_body->addWidget(skeleton, 1);
        return;
    }
    if (value.hasError()) {
        // The retry belongs to the day that failed: if another day has been chosen by the time it
        // is pressed, nothing happens.
        const std::optional<QDate> gun = m_gun;
        auto *error = new ErrorView(value.errorMessage(), [this, gun] {
            if (m_gun == gun)
                izle();
        });
        error->setObjectName(u"gazeteHata"_s);
        m_body->addWidget(error, 1);
        return;
    }
    const ResmiGazete &gazete = value.value();
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(kapak(gazete));
    col->addSpacing(22);
    if (gazete.bulundu) {
        col->addWidget(bolumler(gazete));
    } else {
        auto *empty = new EmptyView(u"Bu tarihte Resmî Gazete yok."_s, AiIcons::newspaper);
        empty->setObjectName(u"gazeteBos"_s);
        col->addWidget(empty);
    }
    m_scroll = gazeteScroll(column, u"gazeteKaydirma"_s);
    m_body->addWidget(m_scroll, 1);
    restoreScrollPlace(m_scroll, scrolled);
}

QWidget *ResmiGazeteScreen::kapak(const ResmiGazete &gazete)
{
    // The day as written (the record keeps it unmoved): the cover, the steps and "BUGÜN"
    // all go by it.
    const QDate day = gazete.tarih.date();
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new KitIcon(AiIcons::newspaper, 18, AppColors::onInkPanelMuted));
    auto *label = new KitText(day == bugun() ? u"RESMÎ GAZETE · BUGÜN"_s : u"RESMÎ GAZETE"_s,
                              AppText::overline.withColor(AppColors::onInkPanelMuted));
    label->setObjectName(u"gazeteKapakEtiketi"_s);
    label->setSingleLine(true);
    top->addWidget(label);
    top->addStretch(1);
    const auto dugme = [&](const AppIcon &icon, const QString &tip, const QString &name, bool enabled,
                           std::function<void()> action) {
        // A step that cannot be taken gets no action in addition to being disabled, so its cursor
        // stays an arrow.
        auto *b = new GazetteCoverButton(icon, tip, enabled ? std::move(action) : std::function<void()>());
        b->setObjectName(name);
        b->setEnabled(enabled);
        top->addWidget(b);
    };
    // Steps from the day on the cover and not from m_gun, which is empty for today. With 12 May
    // shown this goes to 11 May whether or not a day had been chosen.
    dugme(AppIcons::chevronLeft, u"Önceki gün"_s, u"gazeteOnceki"_s, true, [this, day] { git(day.addDays(-1)); });
    dugme(AppIcons::calendarToday, u"Tarih seç"_s, u"gazeteTarihSec"_s, true, [this] { tarihSec(); });
    // Not available on today's issue, as git() would only lead back to it.
    dugme(AppIcons::chevronRight, u"Sonraki gün"_s, u"gazeteSonraki"_s, day < bugun(), [this, day] { git(day.addDays(1)); });
    col->addLayout(top);
    col->addSpacing(10);

    auto *date = new KitText(Fmt::dayMonth(gazete.tarih) + u' ' + QString::number(day.year()),
                             AppText::display.withColor(AppColors::onInkPanel));
    date->setObjectName(u"gazeteTarih"_s);
    date->setMaxLines(2);
    col->addWidget(date);
    col->addSpacing(4);
    auto *facts = new KitText(gazeteKapakAltYazisi(gazete), AppText::body.withColor(AppColors::onInkPanelMuted));
    facts->setObjectName(u"gazeteKapakBilgi"_s);
    facts->setMaxLines(2);
    col->addWidget(facts);

    if (gazete.bulundu) {
        col->addSpacing(16);
        auto *ai = gazeteAiButton(u"gazeteOzetle"_s, content);
        setThemedIcon(ai, kGazeteAi, AppColors::inkPanel, 18);
        setThemedStyleSheet(ai, [] {
            return u"QPushButton#gazeteOzetle { background: %1; color: %2; border: none; border-radius: 12px;"
                              " padding: 0px 18px; min-height: 42px; max-height: 42px; %3 }"
                              " QPushButton#gazeteOzetle:hover { background: %4; }"_s
                                  .arg(cssColor(AppColors::onInkPanel), cssColor(AppColors::inkPanel),
                                       cssFont(AppText::button), cssColor(AppColors::accentLight));
        });
        // Asks about the day on the cover, so the question names a date even while m_gun is empty.
        connect(ai, &QPushButton::clicked, this, [this, day] {
            AiLaunch launch;
            launch.kind = AiConversationKind::arama;
            launch.message = gazeteOzetIstegi(day);
            launch.send = true;
            openAi(this, m_container, launch);
        });
        auto *row = new QHBoxLayout;
        row->addWidget(ai);
        row->addStretch(1);
        col->addLayout(row);
    }
    auto *panel = new InkPanel(content, QMargins(20, 16, 16, 20));
    panel->setObjectName(u"gazeteKapak"_s);
    return panel;
}

QWidget *ResmiGazeteScreen::bolumler(const ResmiGazete &gazete)
{
    auto *box = new QWidget;
    box->setObjectName(u"gazeteBolumler"_s);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Runs on across the sections to keep the row names unique: after three rows in the first
    // section the second one starts with "gazeteKalem:3".
    int index = 0;
    for (const auto &[bolum, kalemler] : gazeteBolumleri(gazete.kalemler)) {
        auto *label = new SectionLabel(gazeteBolumAdi(bolum));
        label->setObjectName(u"gazeteBolum"_s);
        col->addWidget(label);
        QList<QWidget *> rows;
        for (const ResmiGazeteKalem &k : kalemler) {
            AppRow::Options o;
            o.subtitle = gazeteKalemAltYazisi(k);
            o.showChevron = true;
            if (gazetePdfMi(k)) {
                auto *tag = new AppTag(u"PDF"_s, AppColors::danger, AppColors::dangerSoft);
                tag->setObjectName(u"gazetePdf"_s);
                o.trailing = tag;
            }
            // The grouped list lives only as long as this loop, so the tap handler needs a copy of
            // the item.
            const ResmiGazeteKalem kalem = k;
            o.onTap = [this, kalem] {
                // The router is looked up when the row is tapped; without one the tap does
                // nothing. The item travels with the route, so the text screen has its kind as
                // well as its address.
                if (Router *r = Router::of(this))
                    r->push(u"/resmi-gazete/metin"_s, kalem);
            };
            auto *row = new AppRow(k.baslik, o);
            row->setObjectName(u"gazeteKalem:"_s + QString::number(index++));
            if (row->titleText())
                row->titleText()->setMaxLines(3);
            rows << row;
        }
        col->addWidget(new AppRowGroup(rows));
        col->addSpacing(22);
    }
    return box;
}

void ResmiGazeteScreen::tarihSec()
{
    const AsyncValue<ResmiGazete> value = m_container.read(resmiGazeteProvider(m_gun));
    // The picker opens on the day shown, or on today while no issue has arrived.
    const QDate initial = value.hasData() ? value.value().tarih.date() : bugun();
    // Captures nothing and takes everything as parameters: the lambda object is gone when
    // tarihSec() returns, while the coroutine is still waiting and keeps its parameters in its own
    // frame.
    auto pick = [](QPointer<ResmiGazeteScreen> self, QDate from, QDate today) -> QCoro::Task<> {
        const std::optional<QDate> day =
            co_await pickDay(self, u"Hangi günün Resmî Gazete'si?"_s, u"Aç"_s, from, QDate(2000, 1, 1), today);
        // The screen may have been closed while the picker was open, and a cancelled picker gives
        // no day.
        if (self && day)
            self->git(*day);
    };
    startDetached(pick(QPointer<ResmiGazeteScreen>(this), initial, bugun()), u"Tarih seçilemedi: "_s);
}

// ---- one item --------------------------------------------------------------------------

ResmiGazeteMetinScreen::ResmiGazeteMetinScreen(ProviderContainer &container, ResmiGazeteKalem kalem, QWidget *parent)
    : QWidget(parent), m_container(container), m_kalem(std::move(kalem))
{
    setObjectName(u"resmiGazeteMetinScreen"_s);
    gazeteCanvas(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *copy = new KitIconButton(AppIcons::contentCopy, 20, u"Bağlantıyı kopyala"_s, [this] {
        QGuiApplication::clipboard()->setText(m_kalem.adres);
        showMessage(this, u"Bağlantı kopyalandı."_s);
    });
    copy->setObjectName(u"gazeteKopyala"_s);
    auto *open = new KitIconButton(AppIcons::openInNew, 20, u"Resmî sitede aç"_s, [this] { sitedeAc(); });
    open->setObjectName(u"gazeteSitedeAc"_s);
    // Does nothing when there is no page to go back to, as when this one was opened directly.
    auto back = [this] {
        if (Router *r = Router::of(this); r && r->canPop())
            r->pop();
    };
    // An item opened from a query carries no kind and gets the general title.
    const QString title = m_kalem.tur.isEmpty() ? u"Resmî Gazete"_s : gazeteDuzYazi(m_kalem.tur);
    auto *bar = new WideTopBar(title, std::nullopt, {}, back, {copy, open});
    bar->setObjectName(u"gazeteMetinBar"_s);
    bar->titleText()->setObjectName(u"gazeteMetinBaslik"_s);
    root->addWidget(bar);

    // A layout of its own between bar and button: render() empties only this one, and the other
    // two stay in place.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_body, 1);

    auto *bottom = new QWidget;
    auto *line = new QHBoxLayout(bottom);
    line->setContentsMargins(20, 10, 20, 16);
    auto *ai = gazeteAiButton(u"gazeteKalemOzetle"_s, bottom);
    setThemedIcon(ai, kGazeteAi, AppColors::onPrimary, 18);
    connect(ai, &QPushButton::clicked, this, [this] {
        AiLaunch launch;
        // Unlike the request on the cover, this one leaves the conversation kind at its default.
        launch.message = gazeteKalemIstegi(m_kalem);
        launch.send = true;
        openAi(this, m_container, launch);
    });
    ai->setMinimumHeight(46);
    line->addWidget(ai, 1);
    root->addWidget(bottom);

    // Dropped before the watch begins, so opening an item again fetches its text again and does
    // not show an earlier answer.
    m_container.invalidate(resmiGazeteMetniProvider(m_kalem.adres));
    m_container.watch(resmiGazeteMetniProvider(m_kalem.adres), this, [this](const auto &) { render(); });
}

void ResmiGazeteMetinScreen::render()
{
    gazeteClear(m_body);
    const AsyncValue<ResmiGazeteMetni> value = m_container.read(resmiGazeteMetniProvider(m_kalem.adres));
    // Other than on the issue screen, a running fetch replaces the page with the spinner even when
    // there is earlier data.
    if (value.isLoading() || (!value.hasData() && !value.hasError())) {
        auto *spinner = new KitSpinner(28, 3);
        spinner->setObjectName(u"gazeteMetinYukleniyor"_s);
        m_body->addStretch(1);
        m_body->addWidget(spinner, 0, Qt::AlignCenter);
        m_body->addStretch(1);
        return;
    }
    if (value.hasError()) {
        // Invalidating is enough here: the address never changes, so the watch set up in the
        // constructor still fits and calls render() again.
        auto *error = new ErrorView(value.errorMessage(), [this] {
            m_container.invalidate(resmiGazeteMetniProvider(m_kalem.adres));
        });
        error->setObjectName(u"gazeteMetinHata"_s);
        m_body->addWidget(error, 1);
        return;
    }
    const ResmiGazeteMetni &metin = value.value();
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *heading = new KitText(m_kalem.baslik, AppText::heading);
    heading->setObjectName(u"gazeteMetinKalemBaslik"_s);
    heading->setMaxLines(6);
    col->addWidget(heading);
    col->addSpacing(16);
    // A scan has no text to show, so the reader gets a notice and a button that leads to the
    // address in the browser.
    if (metin.okunabilir) {
        auto *text = new QLabel(kit::capped(metin.metin, kMetinSiniri));
        text->setObjectName(u"gazeteMetin"_s);
        // Left to guess, QLabel might take text with something like tags in it for rich text; this
        // shows the server's text letter by letter.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        AppText::body.applyTo(text);
        col->addWidget(text);
    } else {
        auto *inner = new QWidget;
        auto *v = new QVBoxLayout(inner);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(12);
        auto *notice = new KitText(u"Bu belge taranmış görüntü; metni okunamıyor."_s, AppText::body);
        notice->setMaxLines(3);
        v->addWidget(notice);
        auto *open = new QPushButton(u"Resmî sitede aç"_s);
        open->setObjectName(u"gazeteTaramaSitedeAc"_s);
        open->setProperty("kind", u"outlined"_s);
        open->setCursor(Qt::PointingHandCursor);
        connect(open, &QPushButton::clicked, this, [this] { sitedeAc(); });
        auto *row = new QHBoxLayout;
        row->addWidget(open);
        row->addStretch(1);
        v->addLayout(row);
        auto *card = new AppCard(inner);
        card->setObjectName(u"gazeteTarama"_s);
        col->addWidget(card);
    }
    m_body->addWidget(gazeteScroll(column, u"gazeteMetinKaydirma"_s), 1);
}

// Only a web address goes to the browser; anything else the server hands over is refused.
void ResmiGazeteMetinScreen::sitedeAc() { webAdresiniAc(this, m_kalem.adres); }

} // namespace kovnel
