#include "app/features/search/search_screen.h"

#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/data/report_providers.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/offline_banner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kSearchFolder{0xe2c7, "folder"};
constexpr AppIcon kSearchChecklist{0xe6b1, "checklist"};
constexpr AppIcon kSearchScales{0xeaf6, "balance"};
constexpr AppIcon kSearchNothing{0xea76, "search_off"};
constexpr qreal kSearchContentWidth = 1240;

} // namespace

// The thin bar under the search field while a search is pending or running: a segment that
// sweeps across. It keeps its 2 pixels when idle so that the page does not jump.
class SearchProgressStrip : public QWidget {
public:
    explicit SearchProgressStrip(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(2);
        setObjectName(u"arama.yukleniyor"_s);
        m_sweep.setStartValue(0.0);
        m_sweep.setEndValue(1.0);
        m_sweep.setDuration(1100);
        m_sweep.setLoopCount(-1);
        connect(&m_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void setRunning(bool running)
    {
        if (running == m_running)
            return;
        m_running = running;
        setProperty("calisiyor", running);
        syncAnimation();
        update();
    }
    bool isRunning() const { return m_running; }

protected:
    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        syncAnimation();
    }
    void hideEvent(QHideEvent *e) override
    {
        m_sweep.stop();
        QWidget::hideEvent(e);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_running)
            return;
        QPainter p(this);
        const QColor tone = AppColors::accent.resolved();
        QColor track = tone;
        track.setAlphaF(0.18);
        p.fillRect(rect(), track);
        const qreal t = m_sweep.currentValue().toReal();
        const qreal segment = width() * 0.3;
        const qreal x = -segment + t * (width() + segment);
        p.fillRect(QRectF(x, 0, segment, height()), tone);
    }

private:
    void syncAnimation()
    {
        if (m_running && isVisible())
            m_sweep.start();
        else
            m_sweep.stop();
    }
    QVariantAnimation m_sweep;
    bool m_running = false;
};

namespace {

// The outlined "İçtihatta ara" button: the scales icon, or a small spinner while the search runs
// (and then it takes no taps).
class CaseLawButton : public Tappable {
public:
    CaseLawButton(bool busy, std::function<void()> onTap, QWidget *parent = nullptr) : Tappable(parent)
    {
        setObjectName(u"arama.ictihatAra"_s);
        setAccessibleName(u"İçtihatta ara"_s);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setProperty("mesgul", busy);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 18, 0);
        row->setSpacing(8);
        if (busy) {
            auto *spinner = new KitSpinner(15, 2, this);
            spinner->setObjectName(u"arama.ictihatDonuyor"_s);
            spinner->setColor(AppColors::muted);
            row->addWidget(spinner, 0, Qt::AlignVCenter);
        } else {
            row->addWidget(new KitIcon(kSearchScales, 17, AppColors::ink, this), 0, Qt::AlignVCenter);
            setOnTap(std::move(onTap));
        }
        auto *label = new KitText(u"İçtihatta ara"_s, AppText::small.withSize(13).withWeight(700).withColor(
                                                           busy ? AppColors::faint : AppColors::ink),
                                  this);
        label->setSingleLine(true);
        row->addWidget(label, 0, Qt::AlignVCenter);
        setEnabled(!busy);
        setFixedHeight(40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(AppColors::line.resolved(), 1));
        p.setBrush(AppColors::surface.resolved());
        kit::drawRoundedRect(p, r, 11);
        paintInteraction(p, r, 11, AppColors::ink.resolved());
        if (showsFocusRing())
            kit::paintFocusRing(p, r, 11);
    }
};

// A strip that says what became of a search: an icon, the text and, for a failure, the way to
// try again. A failure sits on a soft tint of its colour so that it is not read as a result.
class SearchNotice : public QWidget {
public:
    SearchNotice(const QString &name, const AppIcon &icon, const AdaptiveColor &tone, const QString &text,
                 std::function<void()> retry, std::optional<AdaptiveColor> fill)
        : m_fill(fill)
    {
        setObjectName(name);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(fill ? QMargins(14, 8, 8, 8) : QMargins(2, 4, 2, 4));
        row->setSpacing(10);
        row->addWidget(new KitIcon(icon, 18, tone, this), 0, Qt::AlignVCenter);
        auto *message = new KitText(text, AppText::small.withSize(13).withColor(tone), this);
        message->setObjectName(name + u".metin"_s);
        message->setMaxLines(3);
        row->addWidget(message, 1, Qt::AlignVCenter);
        if (retry) {
            auto *again = new KitLink(u"Tekrar dene"_s,
                                      AppText::small.withSize(13).withWeight(700).withColor(AppColors::accent),
                                      QMargins(10, 6, 10, 6), 8, std::move(retry), this);
            again->setObjectName(name + u".tekrar"_s);
            row->addWidget(again, 0, Qt::AlignVCenter);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_fill)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill->resolved());
        kit::drawRoundedRect(p, QRectF(rect()), 12);
    }

private:
    std::optional<AdaptiveColor> m_fill;
};

// The app bar: the way back at the left edge and the field over the column of the results (as
// wide as they are, and clear of the arrow on narrower windows).
class SearchBar : public QWidget {
public:
    SearchBar(QWidget *back, QWidget *field, QWidget *parent) : QWidget(parent), m_back(back), m_field(field)
    {
        setObjectName(u"arama.cubuk"_s);
        back->setParent(this);
        field->setParent(this);
        setFixedHeight(field->sizeHint().height() + 20);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int w = width();
        m_back->setGeometry(16, (height() - 40) / 2, 40, 40);
        const int column = qMin(w, int(kSearchContentWidth) + 48);
        int left = (w - column) / 2 + 24;
        const int right = left + column - 48;
        left = qMax(left, 16 + 40 + 8);
        const int h = m_field->sizeHint().height();
        m_field->setGeometry(left, (height() - h) / 2, qMax(0, right - left), h);
    }

private:
    QWidget *m_back;
    QWidget *m_field;
};

QString searchFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.message();
    } catch (...) {
        return u"Beklenmeyen bir hata oluştu: "_s + describeException(error);
    }
}

} // namespace

SearchScreen::SearchScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(u"searchScreen"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *back = new KitIconButton(AppIcons::arrowBack, 20, u"Geri"_s, [this] {
        if (Router *router = Router::of(this); router && router->canPop())
            router->pop();
    });
    back->setObjectName(u"arama.geri"_s);
    m_field = new AppSearchField(u"Dosya, müvekkil, belge, iş, kanun…"_s, [this](const QString &) { onChanged(); });
    m_field->setObjectName(u"arama.alan"_s);
    m_field->setMaxLength(200);
    auto *bar = new SearchBar(back, m_field, this);
    root->addWidget(bar);
    auto *rule = new KitDivider(Qt::Horizontal, this);
    root->addWidget(rule);

    m_progress = new SearchProgressStrip(this);
    root->addWidget(m_progress);

    auto *scroll = new KitScrollArea(this);
    scroll->setObjectName(u"arama.kaydirma"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    root->addWidget(scroll, 1);
    auto *page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addStretch(1);
    scroll->setWidget(page);

    m_timer.setSingleShot(true);
    // A coarse timer may fire 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(debounceMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { startDetached(search(query()), u"Arama yapılamadı: "_s); });

    // The way back shows only when there is a page to go back to.
    back->setVisible(false);
    QPointer<KitIconButton> backGuard(back);
    QMetaObject::invokeMethod(
        this,
        [this, backGuard] {
            if (Router *router = Router::of(this); router && router->canPop() && backGuard)
                backGuard->setVisible(true);
            m_field->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
    render();
}

QString SearchScreen::query() const
{
    return m_field->text().trimmed();
}

std::optional<QString> SearchScreen::routeOf(const SearchHit &hit)
{
    static const std::pair<const char16_t *, const char16_t *> records[] = {
        {u"dosya", u"/cases/"}, {u"muvekkil", u"/clients/"}, {u"belge", u"/documents/"}, {u"is", u"/work/"}};
    for (const auto &[tur, prefix] : records) {
        if (hit.tur != QStringView(tur))
            continue;
        // No record has an id of 0 or below; a server that leaves the id out must not open a page
        // of another record or an error page.
        if (!hit.id || *hit.id <= 0)
            return std::nullopt;
        return QString::fromUtf16(prefix) + QString::number(*hit.id);
    }
    QString request;
    if (hit.tur == u"mevzuat")
        request = hit.baslik + u" hakkında özet bilgi ver."_s;
    else if (hit.tur == u"ictihat")
        request = hit.baslik + u" kararını (E."_s + esasNo(hit.baslik) + u") bul ve özetle."_s;
    else
        return std::nullopt;
    // Written into a new general chat, not sent: the lawyer reads it over and sends it.
    // Encoded as a URI component (what a browser's encodeURIComponent leaves alone stays).
    return u"/ai/sohbet?kind=genel&mesaj="_s + QString::fromLatin1(QUrl::toPercentEncoding(request, "!*'()"));
}

QString SearchScreen::esasNo(const QString &title)
{
    const qsizetype at = title.lastIndexOf(u"E."_s);
    if (at < 0)
        return title;
    return title.mid(at + 2);
}

void SearchScreen::onChanged()
{
    ++m_generation;
    m_timer.stop();
    m_caseLaw.reset();
    m_caseLawError.reset();
    m_caseLawSearching = false;
    m_error.reset();
    if (query().size() >= 2) {
        m_searching = true;
        m_timer.start();
    } else {
        m_results = SearchResults{};
        m_searching = false;
    }
    render();
}

QCoro::Task<> SearchScreen::search(QString sent)
{
    QPointer<SearchScreen> guard(this);
    const auto repository = m_container.read(searchRepositoryProvider);
    std::exception_ptr failure;
    SearchResults answer;
    try {
        answer = co_await repository->search(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    // An answer or failure for an older text is dropped: a newer search is pending, or the
    // field is too short to search.
    if (!guard || query() != sent || m_timer.isActive())
        co_return;
    m_searching = false;
    if (failure) {
        m_error = searchFailure(failure);
    } else {
        m_results = std::move(answer);
        m_lastQuery = sent;
        m_error.reset();
    }
    render();
}

void SearchScreen::retrySearch()
{
    if (query().size() < 2)
        return;
    m_error.reset();
    m_searching = true;
    m_timer.stop();
    render();
    startDetached(search(query()), u"Arama yapılamadı: "_s);
}

void SearchScreen::startCaseLaw()
{
    startDetached(searchCaseLaw(), u"İçtihat araması yapılamadı: "_s);
}

QCoro::Task<> SearchScreen::searchCaseLaw()
{
    const QString sent = query();
    if (sent.size() < 2 || m_caseLawSearching)
        co_return;
    QPointer<SearchScreen> guard(this);
    const quint64 generation = m_generation;
    m_caseLawSearching = true;
    m_caseLawError.reset();
    render();
    const auto repository = m_container.read(searchRepositoryProvider);
    std::exception_ptr failure;
    std::vector<SearchHit> hits;
    try {
        hits = co_await repository->searchCaseLaw(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    // The field changed meanwhile: this answer belongs to a text no longer shown.
    if (!guard || generation != m_generation)
        co_return;
    m_caseLawSearching = false;
    if (failure)
        m_caseLawError = searchFailure(failure);
    else
        m_caseLaw = std::move(hits);
    render();
}

void SearchScreen::openHit(const SearchHit &hit)
{
    const auto target = routeOf(hit);
    if (!target)
        return;
    if (Router *router = Router::of(this))
        router->push(*target);
}

namespace {

struct SectionKind {
    const char16_t *key;
    const char16_t *title;
    AppIcon icon;
};

const SectionKind kSectionKinds[SearchScreen::kSectionCount]{
    {u"dosyalar", u"Dosyalar", kSearchFolder},
    {u"muvekkiller", u"Müvekkiller", AppIcons::personOutline},
    {u"belgeler", u"Belgeler", AppIcons::descriptionOutlined},
    {u"isler", u"İşler", kSearchChecklist},
    {u"mevzuat", u"Mevzuat", AppIcons::gavelOutlined},
    {u"ictihat", u"İçtihat (Yargıtay)", kSearchScales},
};

// The slots of the column, top to bottom: two notices, the sections, the case-law slot.
constexpr int kErrorSlot = 0;
constexpr int kNothingSlot = 1;
constexpr int kFirstSectionSlot = 2;
constexpr int kCaseLawSlot = kFirstSectionSlot + SearchScreen::kSectionCount;

} // namespace

AppRow *SearchScreen::makeRow(int section, const SearchHit &hit, int index)
{
    const SectionKind &kind = kSectionKinds[section];
    AppRowOptions o;
    o.leading = new TintIcon(kind.icon, AppColors::accent, AppColors::accentSoft, 34);
    if (!hit.altBaslik.isEmpty())
        o.subtitle = hit.altBaslik;
    // A hit that leads nowhere offers no tap and no chevron.
    if (routeOf(hit)) {
        o.showChevron = true;
        o.onTap = [this, hit] { openHit(hit); };
    }
    o.padding = QMargins(14, 10, 14, 10);
    o.accessibleName = hit.baslik;
    auto *row = new AppRow(hit.baslik, o);
    row->setObjectName(u"arama.sonuc:"_s + QString::fromUtf16(kind.key) + u':' + QString::number(index));
    return row;
}

void SearchScreen::fillRow(AppRow *row, const SearchHit &hit)
{
    if (row->titleText()->text() != hit.baslik)
        row->titleText()->setText(hit.baslik);
    if (row->subtitleText() && row->subtitleText()->text() != hit.altBaslik)
        row->subtitleText()->setText(hit.altBaslik);
    row->setAccessibleName(hit.baslik);
    if (row->hasChevron())
        row->setOnTap([this, hit] { openHit(hit); });
}

// A focused row that is about to show another hit, or to go, hands the focus back to the field:
// Enter on a row must open what the user moved to, not what an answer put in its place.
void SearchScreen::releaseFocusOf(QWidget *row)
{
    const QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == row || row->isAncestorOf(focus)))
        m_field->setFocus(Qt::OtherFocusReason);
}

void SearchScreen::showSection(int index, const std::vector<SearchHit> &hits)
{
    Section &s = m_sections[index];
    if (hits.empty()) {
        // The rows stay for the next answer that has some.
        if (s.box) {
            releaseFocusOf(s.box);
            s.box->hide();
        }
        return;
    }
    const SectionKind &kind = kSectionKinds[index];
    if (!s.box) {
        const QString key = QString::fromUtf16(kind.key);
        s.box = new QWidget;
        s.box->setObjectName(u"arama.bolum:"_s + key);
        auto *col = new QVBoxLayout(s.box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(8);
        auto *heading = new KitText(QString::fromUtf16(kind.title),
                                    AppText::small.withSize(12.5).withWeight(700).withColor(AppColors::muted), s.box);
        heading->setSingleLine(true);
        heading->setObjectName(u"arama.baslik:"_s + key);
        auto *headRow = new QHBoxLayout;
        headRow->setContentsMargins(4, 0, 4, 0);
        headRow->addWidget(heading);
        headRow->addStretch(1);
        col->addLayout(headRow);
        QList<QWidget *> rows;
        for (int i = 0; i < int(hits.size()); ++i)
            rows << makeRow(index, hits[size_t(i)], i);
        s.group = new AppRowGroup(rows, 16);
        col->addWidget(s.group);
        s.shown = hits;
        m_list->insertWidget(columnIndex(kFirstSectionSlot + index), s.box);
        m_added << s.box;
        return;
    }
    const int count = int(hits.size());
    // A row put into a shown group is shown on its own, and each one shown so lays out the
    // whole page again; put into a hidden group, they are all shown with it, in one layout.
    const bool grows = count > s.group->rowCount() && s.group->isVisible();
    if (grows)
        s.group->hide();
    for (int i = 0; i < count; ++i) {
        const SearchHit &hit = hits[size_t(i)];
        if (i < s.group->rowCount()) {
            if (s.shown[size_t(i)] == hit)
                continue;
            auto *row = static_cast<AppRow *>(s.group->row(i));
            releaseFocusOf(row);
            // A row has its subtitle and chevron or not for good: one that differs is made anew.
            if ((row->subtitleText() != nullptr) == !hit.altBaslik.isEmpty() &&
                row->hasChevron() == routeOf(hit).has_value()) {
                fillRow(row, hit);
                s.shown[size_t(i)] = hit;
                continue;
            }
            while (s.group->rowCount() > i) {
                releaseFocusOf(s.group->row(s.group->rowCount() - 1));
                s.group->removeLastRow();
                s.shown.pop_back();
            }
        }
        s.group->addRow(makeRow(index, hit, i));
        s.shown.push_back(hit);
    }
    while (s.group->rowCount() > count) {
        releaseFocusOf(s.group->row(s.group->rowCount() - 1));
        s.group->removeLastRow();
        s.shown.pop_back();
    }
    if (grows)
        s.group->show();
    // Not show() on a shown box: that lays out the page again.
    if (s.box->isHidden())
        s.box->show();
}

int SearchScreen::columnIndex(int slot) const
{
    int at = 0;
    for (int i = 0; i < slot; ++i) {
        if (i >= kFirstSectionSlot && i < kCaseLawSlot)
            at += m_sections[i - kFirstSectionSlot].box != nullptr;
        else
            at += m_notices[i == kCaseLawSlot ? 2 : i].widget != nullptr;
    }
    return at;
}

void SearchScreen::setNotice(int slot, const std::optional<QString> &key, const std::function<QWidget *()> &make,
                             Qt::Alignment align)
{
    Notice &n = m_notices[slot == kCaseLawSlot ? 2 : slot];
    if (key && n.widget && n.key == *key)
        return;
    if (n.widget) {
        m_list->removeWidget(n.widget);
        // Later: the notice may be the one whose tap brought us here.
        n.widget->hide();
        n.widget->deleteLater();
        n.widget = nullptr;
    }
    if (!key)
        return;
    n.key = *key;
    n.widget = make();
    m_list->insertWidget(columnIndex(slot), n.widget, 0, align);
    m_added << n.widget;
}

void SearchScreen::render()
{
    m_progress->setRunning(m_searching);
    if (!m_content) {
        auto *inner = new QWidget;
        m_list = new QVBoxLayout(inner);
        m_list->setContentsMargins(24, 20, 24, 40);
        m_list->setSpacing(22);
        m_list->addStretch(1);
        m_content = new ContentWidth(inner, kSearchContentWidth + 48, m_column->parentWidget());
        m_content->setObjectName(u"arama.icerik"_s);
        m_column->insertWidget(0, m_content);
    }

    const QString q = query();
    const bool searchable = q.size() >= 2;

    setNotice(kErrorSlot, searchable && m_error ? std::optional(*m_error) : std::nullopt, [this] {
        return new SearchNotice(u"arama.hata"_s, AppIcons::errorOutline, AppColors::danger,
                                u"Arama yapılamadı: "_s + *m_error, [this] { retrySearch(); }, AppColors::dangerSoft);
    });
    const bool nothingFound =
        searchable && !m_error && !m_searching && m_results.isEmpty() && !(m_caseLaw && !m_caseLaw->empty());
    setNotice(kNothingSlot, nothingFound ? std::optional(m_lastQuery) : std::nullopt, [this] {
        auto *none = new EmptyView(u"\""_s + m_lastQuery + u"\" için sonuç bulunamadı."_s, kSearchNothing);
        none->setObjectName(u"arama.bulunamadi"_s);
        return none;
    });

    const std::vector<SearchHit> *lists[kSectionCount - 1] = {&m_results.dosyalar, &m_results.muvekkiller,
                                                              &m_results.belgeler, &m_results.isler,
                                                              &m_results.mevzuat};
    for (int i = 0; i < kSectionCount - 1; ++i)
        showSection(i, *lists[i]);

    // Under the not-found message the case-law slot is centred with it, as its follow-up.
    const Qt::Alignment align = nothingFound ? Qt::AlignHCenter : Qt::AlignLeft;
    const QString at = nothingFound ? u"orta"_s : u"sol"_s;
    const bool caseLawHits = searchable && m_caseLaw && !m_caseLaw->empty();
    showSection(kSectionCount - 1, caseLawHits ? *m_caseLaw : std::vector<SearchHit>{});
    if (!searchable || caseLawHits) {
        setNotice(kCaseLawSlot, std::nullopt, {});
    } else if (m_caseLaw) {
        // Said in one line: a button that vanishes without a word reads as a fault.
        setNotice(
            kCaseLawSlot, u"yok:"_s + at,
            [] {
                return new SearchNotice(u"arama.ictihatYok"_s, kSearchScales, AppColors::muted,
                                        u"Yargıtay kararlarında sonuç bulunamadı."_s, {}, std::nullopt);
            },
            align);
    } else if (m_caseLawError) {
        setNotice(kCaseLawSlot, u"hata:"_s + *m_caseLawError, [this] {
            return new SearchNotice(u"arama.ictihatHata"_s, AppIcons::errorOutline, AppColors::danger,
                                    u"İçtihat araması yapılamadı: "_s + *m_caseLawError, [this] { startCaseLaw(); },
                                    AppColors::dangerSoft);
        });
    } else {
        setNotice(
            kCaseLawSlot, (m_caseLawSearching ? u"arar:"_s : u"dugme:"_s) + at,
            [this] { return new CaseLawButton(m_caseLawSearching, [this] { startCaseLaw(); }); }, align);
    }
    // Shown now rather than on the next turn (as Qt shows what is put into a shown layout), so
    // that the column is measured once, whole.
    if (m_content->isVisible())
        for (QWidget *added : std::as_const(m_added))
            added->show();
    m_added.clear();
    // The page is laid out now, once, with all of the new content, as a page made anew would be:
    // nothing sees or taps a half-laid-out column, and the layouts the changes asked for later
    // find it done.
    m_content->childRefilled();
    if (m_content->isVisible())
        m_column->activate();
}

} // namespace kovnel
