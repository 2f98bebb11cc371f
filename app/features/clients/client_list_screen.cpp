/*
 * Shows the clients as tiles in the narrow layout and as a table in the wide one, with a side
 * panel for one client when there is room. The search text, the type filter and the chosen id live
 * in providers: user input is written there, and the watches set in the ClientsScreen constructor
 * redraw what depends on it. build() makes the frame with its slots, and the render methods fill
 * the slots, doing nothing where a slot is absent. Table rows and the panel's cases are built in
 * batches, so that the first paint waits only for the first of them.
 */
#include "app/features/clients/client_list_screen.h"

#include "app/core/fmt.h"
#include "app/core/ui/app_layout.h"
#include "app/data/case_providers.h"
#include "app/data/session_providers.h"
#include "app/features/cases/case_tile.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/data_table.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/ogretici_hedefi.h"
#include "app/widgets/screen_refresh.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kPersonOff{0xe510, "person_off"};
// A client with 100 cases gets 30 rows together with the panel, then 40 more and then the last 30
// as the reader nears the end.
constexpr size_t kFirstCaseRows = 30;
constexpr size_t kLaterCaseRows = 40;


// The order must match the cells that tableRow() returns: name, e-mail, phone, open cases.
QList<TableColumn> clientColumns()
{
    return {{u"Müvekkil"_s, std::nullopt, 3}, {u"E-posta"_s, std::nullopt, 2}, {u"Telefon"_s, 150, 1}, {u"Dosya"_s, 105, 1}};
}

// The content follows the width of the view and scrolls only vertically. The scroll area takes
// ownership of it.
QScrollArea *plainScroll(QWidget *content)
{
    auto *scroll = new KitScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// A button of the side panel: the dark filled one or the outlined one.
class PanelButton : public Tappable {
public:
    PanelButton(const QString &label, bool filled, std::function<void()> onTap) : m_label(label), m_filled(filled)
    {
        setOnTap(std::move(onTap));
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // Two buttons in a row share the width of the panel, and one alone takes all of it.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(m_label) + 24, int(AppText::small.lineHeightPixels()) + 18 + 2};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel on each side puts the one-pixel outline on pixel centres, which keeps it
        // sharp and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary.resolved());
        } else {
            p.setPen(QPen(AppColors::line.resolved(), 1));
            p.setBrush(AppColors::surface.resolved());
        }
        kit::drawRoundedRect(p, r, 9);
        p.setFont(AppText::small.withSize(13).withWeight(m_filled ? 700 : 600).font());
        p.setPen((m_filled ? AppColors::onPrimary : AppColors::ink).resolved());
        p.drawText(rect(), Qt::AlignCenter, m_label);
        paintInteraction(p, r, 9, (m_filled ? AppColors::onPrimary : AppColors::ink).resolved());
    }

private:
    QString m_label;
    bool m_filled;
};

// A divider, the upper-case title with an optional trailing text, then the content.
QWidget *panelSection(const QString &title, const QString &trailing, QWidget *content, int topMargin)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, topMargin, 0, 0);
    column->setSpacing(0);
    column->addWidget(new KitDivider);
    column->addSpacing(16);
    auto *row = new QHBoxLayout;
    // Turkish needs its own upper-casing: QString::toUpper() ignores the language and would turn
    // the dotted i's of "İletişim" into dotless ones.
    auto *label = new KitText(Fmt::upperTr(title), AppText::overline);
    label->setSingleLine(true);
    row->addWidget(label);
    row->addStretch(1);
    // Only the section of the cases passes a trailing text, which is why the object name can be a
    // fixed one.
    if (!trailing.isEmpty()) {
        auto *t = new KitText(trailing, AppText::caption.withColor(AppColors::muted));
        t->setSingleLine(true);
        t->setObjectName(u"panelCaseCounts"_s);
        row->addWidget(t);
    }
    column->addLayout(row);
    column->addSpacing(10);
    column->addWidget(content);
    return section;
}

QWidget *contactRows(const ClientDetail &c)
{
    auto *box = new QWidget;
    box->setObjectName(u"panelContact"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Adds one labelled row. An absent value and an empty one are treated alike and add nothing,
    // so the box holds only rows with content.
    auto add = [&](const QString &label, const std::optional<QString> &value, bool mask = false) {
        if (!value || value->isEmpty())
            return;
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        auto *l = new KitText(label, AppText::small.withSize(12).withColor(AppColors::muted));
        l->setFixedWidth(92);
        row->addWidget(l, 0, Qt::AlignTop);
        auto *v = new KitText(mask ? Fmt::maskIdentity(*value) : *value, AppText::small.withSize(12).withWeight(600).withColor(AppColors::ink));
        v->setMaxLines(4);
        v->setObjectName(u"contact:"_s + label);
        row->addWidget(v, 1, Qt::AlignTop);
        column->addLayout(row);
    };
    add(u"Yetkili"_s, c.contactPerson);
    add(u"Telefon"_s, c.phone);
    add(u"E-posta"_s, c.email);
    add(u"Adres"_s, c.address);
    // A company's number is shown in full, while a person's goes through maskIdentity() and is
    // never shown as it stands in this panel.
    if (c.type == ClientType::tuzelKisi)
        add(u"VKN"_s, c.identityNumber);
    else
        add(u"T.C. kimlik"_s, c.identityNumber, true);
    // Still empty only when no call above found a value, so the notice never stands beside a
    // contact row.
    if (column->count() == 0) {
        auto *none = new KitText(u"İletişim bilgisi girilmemiş."_s, AppText::small.withSize(12).withColor(AppColors::faint));
        none->setObjectName(u"panelNoContact"_s);
        column->addWidget(none);
    }
    return box;
}

// One case in the side panel: two lines of text, an arrow and a dot for the status. The dot is
// painted and not a widget, so the layout's left margin of 17 keeps the text clear of it; it
// covers x from 2 to 9.
class PanelCaseRow : public Tappable {
public:
    PanelCaseRow(const CaseListItem &item, std::function<void()> onTap) : m_status(item.status)
    {
        setOnTap(std::move(onTap));
        setObjectName(u"panelCase:"_s + QString::number(item.id));
        setAccessibleName(item.fileNumber + u" · "_s + item.title);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(17, 8, 0, 8);
        row->setSpacing(8);
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        const bool muted = isMutedCase(item.status);
        auto *title = new KitText(item.fileNumber + u" · "_s + item.title,
                                  AppText::small.withWeight(700).withColor(muted ? AppColors::muted : AppColors::ink));
        title->setSingleLine(true);
        // With its width ignored, a long title takes what the row gives it instead of forcing the
        // panel wider.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(title);
        QString sub;
        // The second line shows the most pressing fact there is: the next hearing, else the court,
        // else the category. A case with both a hearing and a court shows only the hearing.
        if (item.nextHearingAt)
            sub = u"Duruşma "_s + Fmt::dayMonthShort(*item.nextHearingAt);
        else if (item.courtName && !item.courtName->isEmpty())
            sub = *item.courtName;
        else
            sub = label(item.category);
        auto *line = new KitText(sub, AppText::caption);
        line->setSingleLine(true);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(line);
        row->addLayout(column, 1);
        row->addWidget(new KitIcon(AppIcons::chevronRight, 16, AppColors::faint, this), 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AdaptiveColor &dot = m_status == CaseStatus::aktif   ? AppColors::success
                                   : m_status == CaseStatus::askida ? AppColors::faint
                                                                     : AppColors::line;
        p.setPen(Qt::NoPen);
        p.setBrush(dot.resolved());
        p.drawEllipse(QRectF(2, 15, 7, 7));
        paintInteraction(p, rect(), 8, AppColors::ink.resolved());
    }

private:
    CaseStatus m_status;
};

} // namespace

QString clientTypeLabel(ClientType type) { return type == ClientType::tuzelKisi ? u"Şirket"_s : u"Kişi"_s; }

// The positions are shared with the two functions below: 0 is no filter, 1 a person, 2 a company.
// A new or moved label needs both of them changed.
QStringList clientTypePillLabels() { return {u"Tümü"_s, u"Kişi"_s, u"Şirket"_s}; }

int clientTypePillIndex(std::optional<ClientType> type)
{
    if (!type)
        return 0;
    return *type == ClientType::gercekKisi ? 1 : 2;
}

std::optional<ClientType> clientTypeForPill(int index)
{
    if (index == 1)
        return ClientType::gercekKisi;
    if (index == 2)
        return ClientType::tuzelKisi;
    // Index 0 and any index out of range mean no filter.
    return std::nullopt;
}

// Gives a copy in the order of the input, which matters because shownClientId() falls back to the
// first entry.
std::vector<ClientListItem> clientsByType(const std::vector<ClientListItem> &clients, std::optional<ClientType> type)
{
    if (!type)
        return clients;
    std::vector<ClientListItem> out;
    for (const auto &c : clients)
        if (c.type == *type)
            out.push_back(c);
    return out;
}

// With 12 clients all on the page, 3 of them companies, the result is "12 müvekkil · 9 kişi · 3
// şirket", or "12 müvekkil · 3 şirket" without the persons. No page gives no text at all, which
// differs from a page with zero clients: that one gives "0 müvekkil".
std::optional<QString> clientSummary(const Paged<ClientListItem> *page, bool withPersons)
{
    if (!page)
        return std::nullopt;
    QStringList parts{QString::number(page->totalCount) + u" müvekkil"_s};
    // The split is counted from the items at hand, so it is given only when the page holds every
    // client. With 250 in total and 100 on the page, the text is just "250 müvekkil".
    if (page->totalCount == qint64(page->items.size())) {
        const qint64 companies = std::count_if(page->items.begin(), page->items.end(),
                                               [](const ClientListItem &c) { return c.type == ClientType::tuzelKisi; });
        const qint64 persons = qint64(page->items.size()) - companies;
        if (withPersons && persons > 0)
            parts << QString::number(persons) + u" kişi"_s;
        if (companies > 0)
            parts << QString::number(companies) + u" şirket"_s;
    }
    return parts.join(u" · "_s);
}

// Decides which client the panel shows without changing the stored choice. With 7 chosen, a list
// of 4, 7, 9 gives 7; a filter that leaves 4 and 9 gives 4; and once the filter is lifted, 7 is
// back. An empty list gives nothing.
std::optional<qint64> shownClientId(const std::vector<ClientListItem> &filtered, std::optional<qint64> selected)
{
    if (selected)
        for (const auto &c : filtered)
            if (c.id == *selected)
                return c.id;
    if (!filtered.empty())
        return filtered.front().id;
    return std::nullopt;
}

// Three active cases and one suspended give "3 açık · 1 askıda". Any other status counts as
// closed, and zero counts are left out. No cases give an empty text, for which panelSection() adds
// no trailing label.
QString clientCaseCounts(const std::vector<CaseListItem> &cases)
{
    qint64 open = 0, suspended = 0, rest = 0;
    for (const auto &k : cases) {
        if (k.status == CaseStatus::aktif)
            ++open;
        else if (k.status == CaseStatus::askida)
            ++suspended;
        else
            ++rest;
    }
    QStringList parts;
    if (open > 0)
        parts << QString::number(open) + u" açık"_s;
    if (suspended > 0)
        parts << QString::number(suspended) + u" askıda"_s;
    if (rest > 0)
        parts << QString::number(rest) + u" kapalı"_s;
    return parts.join(u" · "_s);
}

// ---- ClientAvatar -------------------------------------------------------------------------

namespace {
// Being inactive outranks the type for the text colour, while the fill keeps showing the type.
const AdaptiveColor &avatarText(ClientType type, bool inactive)
{
    if (inactive)
        return AppColors::faint;
    return type == ClientType::tuzelKisi ? AppColors::accentDeep : AppColors::slate;
}
const AdaptiveColor &avatarFill(ClientType type)
{
    return type == ClientType::tuzelKisi ? AppColors::accentSoft : AppColors::surfaceHigh;
}
} // namespace

ClientAvatar::ClientAvatar(const QString &name, ClientType type, qreal size, bool inactive, QWidget *parent)
    : QWidget(parent)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The other methods find this box again with findChild() and use it at once, so it has to stay
    // a child for as long as the avatar lives.
    auto *box = new InitialsBox(Fmt::initials(name), size, avatarText(type, inactive), avatarFill(type), this);
    l->addWidget(box);
    setFixedSize(int(size), int(size));
}

// Changes the avatar in place, so a table row can take another client without new widgets.
void ClientAvatar::setClient(const QString &name, ClientType type, bool inactive)
{
    auto *box = findChild<InitialsBox *>();
    box->setText(Fmt::initials(name));
    box->setColors(avatarText(type, inactive), avatarFill(type));
}

QColor ClientAvatar::textColor() const { return findChild<InitialsBox *>()->textColor(); }
QColor ClientAvatar::backgroundColor() const { return findChild<InitialsBox *>()->backgroundColor(); }
QString ClientAvatar::initials() const { return findChild<InitialsBox *>()->text(); }

// ---- ClientTile ---------------------------------------------------------------------------

ClientTile::ClientTile(const ClientListItem &c, QWidget *parent) : Tappable(parent)
{
    setObjectName(u"clientTile:"_s + QString::number(c.id));
    setAccessibleName(c.fullName);
    const bool inactive = !c.isActive;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 14, 15, 14);
    row->setSpacing(12);
    row->addWidget(new ClientAvatar(c.fullName, c.type, 40, inactive, this), 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto *name = new KitText(c.fullName, AppText::title.withColor(inactive ? AppColors::faint : AppColors::ink), this);
    name->setObjectName(u"clientName"_s);
    name->setSingleLine(true);
    // The tag follows the name; a long name gives way to it.
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // However long the tag and however narrow the tile, some of the name stays readable.
    name->setMinimumWidth(40);
    nameRow->addWidget(name, 0);
    if (c.type == ClientType::tuzelKisi)
        nameRow->addWidget(new AppTag(u"Şirket"_s, AppColors::slate, AppColors::surfaceHigh, true, this), 0,
                           Qt::AlignVCenter);
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    // The count covers open cases only: a client with nothing but closed ones also reads "Açık
    // dosya yok".
    QString sub = c.activeCaseCount < 1 ? u"Açık dosya yok"_s : QString::number(c.activeCaseCount) + u" açık dosya"_s;
    if (inactive)
        sub += u" · Pasif"_s;
    auto *line = new KitText(sub, AppText::caption, this);
    line->setObjectName(u"clientLine"_s);
    line->setSingleLine(true);
    column->addWidget(line);
    row->addLayout(column, 1);
    row->addWidget(new KitIcon(AppIcons::chevronRight, 18, AppColors::faint, this), 0, Qt::AlignVCenter);
    // The tap keeps the id and not the reference `c`, which may be gone by then. The router is
    // looked up at the tap too, since the tile may be built before it has a place in a window.
    const qint64 id = c.id;
    setOnTap([this, id] {
        if (Router *r = Router::of(this))
            r->push(u"/clients/"_s + QString::number(id));
    });
}

void ClientTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintInteraction(p, rect(), 0, AppColors::ink.resolved());
}

// ---- ClientPanel --------------------------------------------------------------------------

ClientPanel::ClientPanel(ProviderContainer &container, qint64 clientId, QWidget *parent)
    : QWidget(parent), m_container(container), m_id(clientId)
{
    setObjectName(u"clientPanel"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    m_slot = new QVBoxLayout(this);
    // One pixel on each side keeps the content off the outline that paintEvent() draws.
    m_slot->setContentsMargins(1, 1, 1, 1);
    // Each change of this client's detail makes the content anew through render(). The slot above
    // has to exist before that.
    container.watch(clientDetailProvider(clientId), this, [this](const auto &) { render(); });
}

void ClientPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(AppColors::surface.resolved());
    p.setPen(QPen(AppColors::line.resolved(), 1));
    kit::drawRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
}

void ClientPanel::push(const QString &location)
{
    if (Router *r = Router::of(this))
        r->push(location);
}

// Replaces the whole content with one of three: the error, the loading placeholders, or the client
// with buttons, contact and cases. Only the last has a scroll area, so m_scroll and m_caseBox stay
// null for the others and no case rows are built for them.
void ClientPanel::render()
{
    const auto detail = m_container.read(clientDetailProvider(m_id));
    // The client changed elsewhere: the panel made again keeps the reader's place.
    const int place = m_scroll && detail.hasData() && !detail.isError() ? m_scroll->verticalScrollBar()->value() : 0;
    clearLayout(m_slot);
    // Reset together with the old content: buildCaseRows() counts on from m_casesBuilt, and a
    // count left from the last client data would skip the first rows.
    m_cases.clear();
    m_casesBuilt = 0;
    m_caseBox = nullptr;
    m_scroll = nullptr;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    // Tested before the data, so a failure is shown even when an earlier answer is still there.
    if (detail.isError()) {
        const qint64 id = m_id;
        auto *error = new ErrorView(detail.errorMessage(), [this, id] { m_container.invalidate(clientDetailProvider(id)); });
        error->setObjectName(u"panelError"_s);
        column->addWidget(error);
        column->addStretch(1);
        m_slot->addWidget(content);
        return;
    }
    if (!detail.hasData()) {
        content->setObjectName(u"panelLoading"_s);
        column->addWidget(new Skeleton(180, 20, 6));
        column->addSpacing(10);
        column->addWidget(new Skeleton(120, 12, 6));
        column->addSpacing(18);
        column->addWidget(new Skeleton(std::nullopt, 12, 6));
        column->addSpacing(10);
        column->addWidget(new Skeleton(std::nullopt, 12, 6));
        column->addStretch(1);
        m_slot->addWidget(content);
        return;
    }
    const ClientDetail &c = detail.value();
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new ClientAvatar(c.fullName, c.type, 48, !c.isActive), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    auto *name = new KitText(c.fullName, AppText::heading);
    name->setObjectName(u"panelName"_s);
    name->setMaxLines(3);
    names->addWidget(name);
    auto *since = new KitText(u"Kayıt: "_s + Fmt::date(c.createdAt) + (c.isActive ? QString() : u" · Pasif"_s),
                              AppText::caption);
    since->setObjectName(u"panelSince"_s);
    names->addWidget(since);
    header->addLayout(names, 1);
    column->addLayout(header);

    // The panel doesn't watch the rights itself. When one of these two changes, ClientsScreen
    // builds its layout again and with it a new panel.
    const AuthState auth = m_container.read(authControllerProvider)->state();
    const bool editClients = auth.has(u"clients.write"_s);
    const bool writeCases = auth.has(u"cases.write"_s);
    if (editClients || writeCases) {
        column->addSpacing(15);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(7);
        const QString id = QString::number(m_id);
        if (editClients) {
            auto *edit = new PanelButton(u"Düzenle"_s, true, [this, id] { push(u"/clients/"_s + id + u"/edit"_s); });
            edit->setObjectName(u"panelEdit"_s);
            buttons->addWidget(edit);
        }
        if (writeCases) {
            auto *add = new PanelButton(u"Yeni dosya"_s, false, [this, id] { push(u"/cases/new?clientId="_s + id); });
            add->setObjectName(u"panelNewCase"_s);
            buttons->addWidget(add);
        }
        column->addLayout(buttons);
    }
    column->addWidget(panelSection(u"İletişim"_s, QString(), contactRows(c), 20));

    auto *cases = new QWidget;
    auto *caseColumn = new QVBoxLayout(cases);
    caseColumn->setContentsMargins(0, 0, 0, 0);
    caseColumn->setSpacing(2);
    // Set before the first batch, because buildCaseRows() finds its layout through m_caseBox and
    // its cases in m_cases. The copy lets later batches be built without reading the provider
    // again.
    m_caseBox = cases;
    m_cases = c.cases;
    m_casesBuilt = 0;
    buildCaseRows(kFirstCaseRows);
    if (c.cases.empty()) {
        auto *none = new KitText(u"Bu müvekkile ait dosya yok."_s, AppText::small.withSize(12).withColor(AppColors::faint));
        none->setObjectName(u"panelNoCases"_s);
        caseColumn->addWidget(none);
    }
    column->addWidget(panelSection(u"Dosyaları"_s, clientCaseCounts(c.cases), cases, 16));
    column->addStretch(1);
    auto *scroll = plainScroll(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    m_scroll = scroll;
    // Scrolling is reported by valueChanged. rangeChanged covers the cases without scrolling: a
    // view so tall that the first 30 rows don't fill it, or a batch that has just been added and
    // may not be enough yet.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildMoreIfNearEnd(); });
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { buildMoreIfNearEnd(); });
    m_slot->addWidget(scroll);
    // Nothing to restore at the top, and a hidden panel has no paint that would have to be right
    // at once.
    if (place > 0 && isVisible())
        givePlaceBack(place);
}

// A scroll bar cuts a value down to its maximum, so the rows above the place have to be built and
// measured before it is set.
void ClientPanel::givePlaceBack(int place)
{
    // Laid out now, and rows built down to the place, so that it is given back before the paint.
    showPlacedNow(m_scroll);
    m_slot->activate();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const auto measure = [this] {
        m_scroll->widget()->layout()->activate();
        QEvent request(QEvent::LayoutRequest); // the scroll area takes its content's new height
        QCoreApplication::sendEvent(m_scroll, &request);
    };
    measure();
    // Say the place is 2000 and 30 rows give a maximum of 900. A batch of 40 rows that take 45
    // pixels each adds 1800, the loop stops at 2700 and 2000 fits. If the client has fewer cases
    // than before, the loop ends with the last row and setValue() stops at the new maximum.
    while (bar->maximum() < place && m_casesBuilt < m_cases.size()) {
        buildCaseRows(kLaterCaseRows);
        measure();
    }
    bar->setValue(place);
}

// Adds up to `count` rows after those already built. With 100 cases and 70 built, asking for 40
// gives min(100, 110) = 100, so 30 are added; asking again adds none.
void ClientPanel::buildCaseRows(size_t count)
{
    auto *column = m_caseBox ? static_cast<QVBoxLayout *>(m_caseBox->layout()) : nullptr;
    if (!column)
        return;
    const size_t end = std::min(m_cases.size(), m_casesBuilt + count);
    for (; m_casesBuilt < end; ++m_casesBuilt) {
        const qint64 caseId = m_cases[m_casesBuilt].id;
        auto *row = new PanelCaseRow(m_cases[m_casesBuilt], [this, caseId] { push(u"/cases/"_s + QString::number(caseId)); });
        column->addWidget(row);
        // Measured without it, the panel would seem to end early and build more rows than it shows.
        showPlacedNow(row);
    }
}

// Rows are built a batch ahead of what the panel shows: a client's hundreds of cases cost only
// what is scrolled to.
void ClientPanel::buildMoreIfNearEnd()
{
    if (!m_scroll || m_casesBuilt >= m_cases.size())
        return;
    // With a view of 600 the limit is 1200. At a maximum of 2000, position 700 leaves 1300 and
    // builds nothing, while 850 leaves 1150 and builds a batch. The longer range then calls this
    // again through rangeChanged, until enough is ahead or no case is left.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->maximum() - bar->value() < 2 * m_scroll->viewport()->height())
        buildCaseRows(kLaterCaseRows);
}

// ---- ClientsScreen ------------------------------------------------------------------------

ClientsScreen::ClientsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_searchText(container.read(clientSearchProvider))
{
    setObjectName(u"clientsScreen"_s);
    // Made before the watches below, because build() and renderSummary() take their refresh
    // buttons from it.
    m_refresh = new ScreenRefresh(container, this, [this] { return refreshAndWait(); }, u"Müvekkiller yenilenemedi: "_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_wide = AppLayout::hasSidebar(this);

    // Shared, so that the last key outlives the constructor and is kept between calls of the
    // callback.
    auto rightsKey = std::make_shared<QString>();
    container.watch(authControllerProvider, this, [this, rightsKey](const AuthState &s) {
        // One digit for each right: "10" may edit clients but not open cases. Other changes of the
        // login state give the same key and leave the widgets alone.
        const QString key = QString::number(s.has(u"clients.write"_s)) + QString::number(s.has(u"cases.write"_s));
        if (key == *rightsKey && m_built)
            return;
        *rightsKey = key;
        build();
    });
    // A new answer can change the counts, the rows and which client the panel shows, so all three
    // are brought up to date.
    container.watch(clientListProvider, this, [this](const auto &) {
        renderSummary();
        renderBody();
        renderPanel();
    });
    // The heading is left out on purpose: its counts are taken from the whole page and not from
    // the filtered rows.
    container.watch(clientTypeFilterProvider, this, [this](const auto &) {
        renderPills();
        renderBody();
        renderPanel();
    });
    // The rows themselves don't depend on the choice, so only the mark and the panel follow it.
    container.watch(selectedClientIdProvider, this, [this](const auto &) {
        markShownRow();
        renderPanel();
    });
}

// A search still waiting in the debouncer would call back into this screen.
ClientsScreen::~ClientsScreen() { m_debouncer.cancel(); }

// The content area of the wide layout (28 on either side, at most 1240) decides, not the screen.
bool ClientsScreen::layoutWantsPanel() const { return m_wide && std::min(width() - 2 * 28, 1240) >= panelMinWidth; }

void ClientsScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A full rebuild is made only when the kind of layout changes: the sidebar comes or goes, or
    // the panel starts or stops fitting. Otherwise only the header is arranged for the new width.
    if (AppLayout::hasSidebar(this) != m_wide || layoutWantsPanel() != m_panelShown)
        build();
    else
        arrangeControls();
}

void ClientsScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The sidebar may have come or gone while the screen was hidden, so the kind of layout is
    // checked again.
    if (AppLayout::hasSidebar(this) != m_wide)
        build();
}

void ClientsScreen::push(const QString &location)
{
    if (Router *r = Router::of(this))
        r->push(location);
}

// Takes the layout down and builds it for the present width and rights. It is the only place that
// sets m_panelShown, so the rows made afterwards can rely on it for what their tap does.
void ClientsScreen::build()
{
    m_built = true;
    m_wide = AppLayout::hasSidebar(this);
    m_panelShown = layoutWantsPanel();
    const AuthState auth = m_container.read(authControllerProvider)->state();
    // The text is taken over before the old field goes, so a rebuild in the middle of typing
    // doesn't lose what the debouncer has not sent yet.
    if (m_search)
        m_searchText = m_search->text();
    clearLayout(layout());
    // The render methods and arrangeControls() test these for null. Those the new layout doesn't
    // need stay null, as the panel slot and the header row do in the narrow one.
    m_headingSlot = m_pillsSlot = m_bodySlot = m_panelSlot = nullptr;
    m_headerRow = nullptr;
    m_listArea = m_controls = m_headingBlock = nullptr;
    m_panel = nullptr;
    auto *root = static_cast<QVBoxLayout *>(layout());

    auto onSubmitted = [this](const QString &t) { onSearchSubmitted(t); };
    m_search = new AppSearchField(m_wide ? u"Ad, T.C., VKN veya telefon"_s : u"Ad, unvan, T.C. veya telefon ara"_s, {},
                                  onSubmitted, m_wide);
    m_search->setObjectName(u"clientSearch"_s);
    m_search->setText(m_searchText);
    // textEdited is sent for the user's typing only, so the setText() above doesn't start a
    // search.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &t) { onSearchChanged(t); });
    OgreticiHedefi::isaretle(m_search, u"muvekkil.ara"_s);
    m_headingSlot = new QVBoxLayout;
    m_headingSlot->setContentsMargins(0, 0, 0, 0);
    m_pillsSlot = new QVBoxLayout;
    m_pillsSlot->setContentsMargins(0, 0, 0, 0);
    m_bodySlot = new QVBoxLayout;
    m_bodySlot->setContentsMargins(0, 0, 0, 0);

    if (!m_wide) {
        auto *column = new QWidget;
        auto *col = new QVBoxLayout(column);
        col->setContentsMargins(16, 18, 16, 96);
        col->setSpacing(0);
        col->addLayout(m_headingSlot);
        col->addSpacing(14);
        col->addWidget(m_search);
        col->addSpacing(12);
        col->addLayout(m_pillsSlot);
        col->addSpacing(16);
        col->addLayout(m_bodySlot);
        col->addStretch(1);
        auto *scroll = plainScroll(column);
        scroll->setObjectName(u"clientScroll"_s);
        root->addWidget(scroll, 1);
    } else {
        QList<QWidget *> actions{m_refresh->createButton(u"clientRefresh"_s)};
        if (auth.has(u"clients.write"_s)) {
            auto *add = new BarButton(u"Yeni müvekkil ekle"_s, AppIcons::add, [this] { push(u"/clients/new"_s); }, true);
            add->setObjectName(u"clientAdd"_s);
            OgreticiHedefi::isaretle(add, u"muvekkil.yeni"_s);
            actions << add;
        }
        root->addWidget(new WideTopBar(u"Müvekkiller"_s, std::nullopt, {}, {}, actions));
        auto *outer = new QHBoxLayout;
        outer->setContentsMargins(28, 24, 28, 24);
        auto *content = new QWidget;
        content->setMaximumWidth(1240);
        outer->addStretch(0);
        outer->addWidget(content, 1);
        outer->addStretch(0);
        root->addLayout(outer, 1);
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);

        m_listArea = new QWidget;
        m_listArea->setObjectName(u"clientListArea"_s);
        // The list takes what the panel leaves; its controls never hold the window wide.
        m_listArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The width of the list area also depends on the panel beside it and is known only after
        // the layout has run, so its own resize decides how the controls are placed.
        m_listArea->installEventFilter(this);
        auto *list = new QVBoxLayout(m_listArea);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        auto *headerRow = new QWidget;
        m_headerRow = new QHBoxLayout(headerRow);
        m_headerRow->setContentsMargins(0, 0, 0, 0);
        m_headerRow->setSpacing(12);
        m_headingBlock = new QWidget;
        m_headingBlock->setLayout(m_headingSlot);
        m_controls = new QWidget;
        auto *controls = new QHBoxLayout(m_controls);
        controls->setContentsMargins(0, 0, 0, 0);
        controls->setSpacing(9);
        m_search->setFixedWidth(260);
        controls->addWidget(m_search);
        controls->addLayout(m_pillsSlot);
        m_headerRow->addWidget(m_headingBlock, 1, Qt::AlignBottom);
        m_headerRow->addWidget(m_controls, 0, Qt::AlignBottom);
        list->addWidget(headerRow);
        list->addSpacing(16);
        auto *bodyBox = new QWidget;
        auto *bodyColumn = new QVBoxLayout(bodyBox);
        bodyColumn->setContentsMargins(0, 0, 0, 8);
        bodyColumn->addLayout(m_bodySlot);
        bodyColumn->addStretch(1);
        auto *scroll = plainScroll(bodyBox);
        scroll->setObjectName(u"clientScroll"_s);
        m_bodyScroll = scroll;
        list->addWidget(scroll, 1);
        row->addWidget(m_listArea, 1);
        // Without the panel its slot stays null, and that is what makes renderPanel() do nothing.
        if (m_panelShown) {
            auto *panelColumn = new QWidget;
            panelColumn->setObjectName(u"clientPanelColumn"_s);
            panelColumn->setFixedWidth(330);
            m_panelSlot = new QVBoxLayout(panelColumn);
            m_panelSlot->setContentsMargins(0, 0, 0, 0);
            row->addWidget(panelColumn);
        }
    }
    // The slots are filled from the providers only once the whole frame stands. The controls come
    // last, when the header has its content.
    renderSummary();
    renderPills();
    renderBody();
    renderPanel();
    arrangeControls();
}

// Listens to two widgets: the list area, whose width places the controls, and the table, whose
// first paint starts the building of the remaining rows. Neither event is held back.
bool ClientsScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_listArea && event->type() == QEvent::Resize)
        arrangeControls();
    if (watched == m_table && event->type() == QEvent::Paint && !m_laterRowsStarted) {
        // Set before the timer, so further paints don't start a second chain. The timer fires
        // after this paint has been dealt with, which puts the visible rows on screen first.
        m_laterRowsStarted = true;
        const int generation = m_rowsGeneration;
        QTimer::singleShot(0, this, [this, generation] { buildLaterRows(generation); });
    }
    return QWidget::eventFilter(watched, event);
}

void ClientsScreen::arrangeControls()
{
    if (!m_headerRow || !m_listArea)
        return;
    // Heading and controls share a row when the list is at least 720 wide, else the controls
    // go under the heading.
    const bool inline_ = m_listArea->width() >= 720;
    // The flag alone is not enough: build() makes a new header row that starts left to right while
    // the flag still describes the old one. With a list of 700 both values of the flag are false,
    // but the new row's direction is wrong and has to be set.
    if (inline_ == m_controlsInline && m_headerRow->direction() == (inline_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_controlsInline = inline_;
    m_headerRow->setDirection(inline_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_headerRow->setAlignment(m_controls, inline_ ? Qt::AlignBottom : Qt::AlignLeft);
}

void ClientsScreen::renderSummary()
{
    if (!m_headingSlot)
        return;
    const auto list = m_container.read(clientListProvider);
    // Anything but plain data gives no summary, so the heading stands without counts while there
    // is no good answer.
    const auto summary = clientSummary(list.isData() ? list.valueOrNull() : nullptr, m_wide);
    // A refresh with the same counts leaves the heading as it is.
    if (m_headingSlot->count() > 0 && summary == m_summaryShown)
        return;
    m_summaryShown = summary;
    clearLayout(m_headingSlot);
    if (m_wide) {
        auto *title = new KitText(u"Müvekkiller"_s, AppText::display.withSize(27));
        title->setSingleLine(true);
        m_headingSlot->addWidget(title);
        if (summary) {
            m_headingSlot->addSpacing(3);
            auto *sub = new KitText(*summary, AppText::small.withSize(13));
            sub->setObjectName(u"clientSummary"_s);
            m_headingSlot->addWidget(sub);
        }
        return;
    }
    QWidget *action = nullptr;
    if (m_container.read(authControllerProvider)->state().has(u"clients.write"_s)) {
        auto *add = new AddButton(u"Yeni müvekkil ekle"_s, [this] { push(u"/clients/new"_s); });
        add->setObjectName(u"clientAdd"_s);
        OgreticiHedefi::isaretle(add, u"muvekkil.yeni"_s);
        action = add;
    }
    // Without the right to edit clients the action is still null at this point, and the refresh
    // action is made without an add button.
    action = m_refresh->createHeadingAction(u"clientRefresh"_s, action);
    auto *heading = new PageHeading(u"Müvekkiller"_s, summary, action, false);
    if (heading->subtitleText())
        heading->subtitleText()->setObjectName(u"clientSummary"_s);
    m_headingSlot->addWidget(heading);
}

// Built anew each time, so the selected pill always comes from the provider. A tap only writes the
// provider, and the watch on it leads back here.
void ClientsScreen::renderPills()
{
    if (!m_pillsSlot)
        return;
    clearLayout(m_pillsSlot);
    auto *pills = new FilterPills(
        clientTypePillLabels(), clientTypePillIndex(m_container.read(clientTypeFilterProvider)),
        [this](int i) { m_container.set(clientTypeFilterProvider, clientTypeForPill(i)); }, !m_wide);
    pills->setObjectName(u"clientTypePills"_s);
    for (int i = 0; i < pills->items().size(); ++i)
        pills->items()[i]->setObjectName(u"clientType:"_s + QString::number(i));
    OgreticiHedefi::isaretle(pills, u"muvekkil.tur"_s);
    m_pillsSlot->addWidget(pills);
}

// Tries to refill the table in place first. Failing that, it clears the slot and shows one of
// these, in this order: the error, the placeholders, the empty notice, the tiles or a new table.
void ClientsScreen::renderBody()
{
    if (!m_bodySlot)
        return;
    const auto list = m_container.read(clientListProvider);
    const auto type = m_container.read(clientTypeFilterProvider);
    // Data that is being loaded again still counts, so an ordinary refresh keeps the rows on
    // screen. Only a new try after a failure goes back to the placeholders.
    const bool showsList = !list.isError() && list.hasData() && !(list.isLoading() && list.hasError());
    const std::vector<ClientListItem> filtered =
        showsList ? clientsByType(list.value().items, type) : std::vector<ClientListItem>();
    // The wide table stays: its rows take the new clients in place and repaint themselves.
    if (m_wide && !filtered.empty() && refillTable(filtered))
        return;
    // Clearing and filling are painted as one step, without an empty frame between them. Every way
    // out below has to turn updates on again, or the screen would stay frozen.
    setUpdatesEnabled(false);
    clearLayout(m_bodySlot);
    m_table = nullptr;
    m_tableClients.clear();
    // The entries of m_rowCells and m_rowShows belong to the table row of the same index, so they
    // are emptied together with the table.
    m_rowCells.clear();
    m_rowShows.clear();
    // Ends a chain of buildLaterRows() still running for the old table: its number no longer
    // matches.
    ++m_rowsGeneration;
    m_laterRowsStarted = false;
    if (list.isError()) {
        auto *error = new ErrorView(list.errorMessage(), [this] { refresh(); });
        error->setObjectName(u"clientError"_s);
        m_bodySlot->addWidget(error);
        setUpdatesEnabled(true);
        return;
    }
    if (!showsList) {
        auto *skeletons = new QWidget;
        skeletons->setObjectName(u"clientSkeletons"_s);
        auto *column = new QVBoxLayout(skeletons);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        for (int i = 0; i < 5; ++i)
            column->addWidget(new SkeletonCard(1));
        m_bodySlot->addWidget(skeletons);
        setUpdatesEnabled(true);
        return;
    }
    if (filtered.empty()) {
        // With a search or a type filter the list is empty for that reason, so the text says
        // nothing matched; otherwise there are no clients yet.
        const bool filteredView = !m_container.read(clientSearchProvider).isEmpty() || type.has_value();
        auto *empty = new EmptyView(filteredView ? u"Aramanıza uyan müvekkil bulunamadı."_s : u"Henüz müvekkil yok."_s,
                                    kPersonOff);
        empty->setObjectName(u"clientEmpty"_s);
        m_bodySlot->addWidget(empty);
        setUpdatesEnabled(true);
        return;
    }
    if (!m_wide) {
        QList<QWidget *> tiles;
        for (size_t i = 0; i < filtered.size(); ++i) {
            auto *tile = new ClientTile(filtered[i]);
            if (i == 0)
                OgreticiHedefi::isaretle(tile, u"muvekkil.ilk"_s);
            tiles << tile;
        }
        auto *group = new AppRowGroup(tiles);
        group->setObjectName(u"clientTiles"_s);
        m_bodySlot->addWidget(group);
        // Counted from the next layout pass on (see showPlacedNow): a reader scrolled down keeps their place.
        showPlacedNow(group);
        setUpdatesEnabled(true);
        return;
    }
    // Without the panel no row is marked, since a tap then opens the client's page instead of
    // choosing the client.
    const std::optional<qint64> shown = m_panelShown ? shownClientId(filtered, m_container.read(selectedClientIdProvider))
                                                     : std::nullopt;
    // The first row is built alone because its height tells how many rows the view needs.
    auto *table = new AppDataTable(clientColumns(), {tableRow(filtered[0], true, shown)});
    table->setObjectName(u"clientTable"_s);
    table->rows()[0]->setObjectName(u"clientRow:"_s + QString::number(filtered[0].id));
    m_table = table;
    m_tableClients = filtered;
    // tableRow() has already put the first row's cells into m_rowCells; this brings m_rowShows to
    // the same length before more rows are appended.
    m_rowShows = {filtered[0]};
    // Only the rows that fill the view are built before the first paint; rows are all as high.
    appendClientRows(std::min(filtered.size(), size_t(rowsFillingView(table->rows()[0]->sizeHint().height()))), shown);
    // From here on the table's first paint reaches eventFilter(), which starts the rows that were
    // left out.
    table->installEventFilter(this);
    m_bodySlot->addWidget(table);
    setUpdatesEnabled(true);
}

// Rows the scroll area shows at once, and one more; the window's height before the first layout.
int ClientsScreen::rowsFillingView(int rowHeight) const
{
    int height = m_bodyScroll && m_bodyScroll->isVisible() ? m_bodyScroll->viewport()->height() : 0;
    if (height <= 0)
        height = window()->isVisible() ? window()->height() : 900;
    // A view of 600 with rows of 56 gives 600 / 56 = 10, plus one for the row cut off at the edge:
    // 11. The lower bound of 1 prevents a division by zero.
    return height / std::max(1, rowHeight) + 1;
}

// False when there is no table to refill. The rows in and near the view take their new client
// now; the others, and rows still to be built, come after the paint. Rows past the new end go.
bool ClientsScreen::refillTable(const std::vector<ClientListItem> &clients)
{
    // After build() m_table can still point to the table of the old layout. That one is not in the
    // new body slot, so it is refused and a new table is made.
    if (!m_table || m_bodySlot->indexOf(m_table) < 0)
        return false;
    // Stored before any row is touched, because appendClientRows() and markShownRow() read the
    // clients from here.
    m_tableClients = clients;
    // The table and both lists beside it are cut to the same length. The caller passes a list that
    // isn't empty, so the first row remains and can be measured below.
    if (size_t(m_table->rows().size()) > clients.size()) {
        m_table->truncateRows(int(clients.size()));
        m_rowCells.resize(clients.size());
        m_rowShows.resize(clients.size());
    }
    const std::optional<qint64> shown =
        m_panelShown ? shownClientId(clients, m_container.read(selectedClientIdProvider)) : std::nullopt;
    // A shorter list grown again: the view is filled before the paint.
    const size_t built = size_t(m_table->rows().size());
    // Say 3 rows are left of a shorter list, the view holds 11 and 200 clients arrive: rows 4 to
    // 11 are built now and the other 189 after the paint.
    const size_t fill = std::min(clients.size(), size_t(rowsFillingView(m_table->rows()[0]->sizeHint().height())));
    if (built < fill)
        appendClientRows(fill, shown);
    const QList<TableLine *> rows = m_table->rows();
    const QRect seen = m_table->visibleRegion().boundingRect();
    // One view height above and one below: if y from 400 to 1000 is visible, rows between -200 and
    // 1600 are brought up to date at once, so a short scroll meets no old data.
    const QRect near = seen.adjusted(0, -seen.height(), 0, seen.height());
    bool later = size_t(rows.size()) < clients.size();
    for (int i = 0; i < rows.size(); ++i) {
        // Compared with what the row really shows and not with the previous list, so a row left
        // for later by an earlier refill is still noticed.
        if (m_rowShows[size_t(i)] == clients[size_t(i)])
            continue;
        // A table out of sight has no paint to wait for.
        if (seen.isEmpty() || rows[i]->geometry().intersects(near))
            fillRow(size_t(i), clients[size_t(i)], shown);
        else
            later = true;
    }
    // Rows that kept their client were skipped above, but the shown client may have changed, so
    // the marks of all rows are set again.
    markShownRow();
    if (later)
        scheduleLaterRows();
    return true;
}

void ClientsScreen::scheduleLaterRows()
{
    // The new number stops a chain that is already running. The update below asks for a paint, and
    // that paint starts a new chain from eventFilter().
    ++m_rowsGeneration;
    m_laterRowsStarted = false;
    if (m_table)
        m_table->update();
}

// Besides returning the row, it appends the row's cells to m_rowCells. It has to be called exactly
// once for each row and in the order of the table, or fillRow() would write into the wrong one.
TableRowData ClientsScreen::tableRow(const ClientListItem &c, bool first, std::optional<qint64> shown)
{
    const bool inactive = !c.isActive;
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    RowCells cells{};
    cells.avatar = new ClientAvatar(c.fullName, c.type, 34, inactive);
    row->addWidget(cells.avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    auto *name = new KitText(c.fullName, AppText::body.withWeight(700).withColor(inactive ? AppColors::faint : AppColors::ink));
    name->setSingleLine(true);
    name->setObjectName(u"clientName"_s);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(name);
    cells.name = name;
    auto *type_ = new KitText(clientTypeLabel(c.type) + (inactive ? u" · Pasif"_s : QString()), AppText::caption);
    type_->setSingleLine(true);
    type_->setObjectName(u"clientKind"_s);
    names->addWidget(type_);
    cells.kind = type_;
    row->addLayout(names, 1);
    if (first)
        OgreticiHedefi::isaretle(cell, u"muvekkil.ilk"_s);
    // A dash stands for a missing e-mail or phone and for no open cases. fillRow() has to use the
    // same texts as here.
    cells.email = new TableText(c.email.value_or(u"—"_s), inactive);
    cells.phone = new TableText(c.phone.value_or(u"—"_s), inactive);
    cells.cases = new TableText(c.activeCaseCount >= 1 ? QString::number(c.activeCaseCount) + u" açık"_s : u"—"_s, inactive);
    m_rowCells.push_back(cells);
    const qint64 id = c.id;
    std::function<void()> onTap;
    // With the panel a tap chooses the client, without it the client's page opens. The choice can
    // be fixed here because a change of m_panelShown comes with a rebuild.
    if (m_panelShown)
        onTap = [this, id] { m_container.set(selectedClientIdProvider, std::optional<qint64>(id)); };
    else
        onTap = [this, id] { push(u"/clients/"_s + QString::number(id)); };
    return TableRowData{{cell, cells.email, cells.phone, cells.cases}, onTap, shown && *shown == id};
}

// Rows for the clients from the last built up to `end`.
void ClientsScreen::appendClientRows(size_t end, std::optional<qint64> shown)
{
    // The table's own row count says where to go on. An `end` that isn't beyond it adds nothing.
    const size_t built = size_t(m_table->rows().size());
    QList<TableRowData> rows;
    for (size_t i = built; i < end; ++i)
        rows << tableRow(m_tableClients[i], false, shown);
    m_table->appendRows(rows);
    const QList<TableLine *> lines = m_table->rows();
    // Runs after appendRows(), because the new lines exist only then. It also brings m_rowShows
    // back to the length of the table.
    for (size_t i = built; i < end; ++i) {
        lines[qsizetype(i)]->setObjectName(u"clientRow:"_s + QString::number(m_tableClients[i].id));
        m_rowShows.push_back(m_tableClients[i]);
    }
}

// Lets an existing row show another client or newer data without new widgets. Only what differs
// from the client shown so far is written, except for the muted state and the selection, which are
// set each time.
void ClientsScreen::fillRow(size_t index, const ClientListItem &c, std::optional<qint64> shown)
{
    const ClientListItem &was = m_rowShows[index];
    const RowCells &cells = m_rowCells[index];
    const bool inactive = !c.isActive;
    if (was.fullName != c.fullName || was.type != c.type || was.isActive != c.isActive) {
        cells.avatar->setClient(c.fullName, c.type, inactive);
        cells.name->setText(c.fullName);
        cells.name->setColor(inactive ? AppColors::faint : AppColors::ink);
        cells.kind->setText(clientTypeLabel(c.type) + (inactive ? u" · Pasif"_s : QString()));
    }
    const auto setCell = [inactive](TableText *cell, const QString &text) {
        if (cell->text() != text)
            cell->setText(text);
        cell->setMuted(inactive);
    };
    setCell(cells.email, c.email.value_or(u"—"_s));
    setCell(cells.phone, c.phone.value_or(u"—"_s));
    setCell(cells.cases, c.activeCaseCount >= 1 ? QString::number(c.activeCaseCount) + u" açık"_s : u"—"_s);
    TableLine *line = m_table->rows()[qsizetype(index)];
    // The old tap holds the id of the client the row had before, so another client needs a new
    // one. The two cases are the same as in tableRow().
    if (was.id != c.id) {
        line->setObjectName(u"clientRow:"_s + QString::number(c.id));
        const qint64 id = c.id;
        if (m_panelShown)
            line->setOnTap([this, id] { m_container.set(selectedClientIdProvider, std::optional<qint64>(id)); });
        else
            line->setOnTap([this, id] { push(u"/clients/"_s + QString::number(id)); });
    }
    line->setSelected(shown && *shown == c.id);
    // Has to come last: `was` refers to this very entry, and the comparisons above need its old
    // value.
    m_rowShows[index] = c;
}

void ClientsScreen::buildLaterRows(int generation)
{
    // The chain ends here when the table is gone or when a newer one has been scheduled.
    if (!m_table || generation != m_rowsGeneration)
        return;
    // A batch per turn of the event loop keeps the screen answering while the rest is built:
    // rows that still show an earlier answer first, then new rows.
    constexpr size_t kBatch = 40;
    const std::optional<qint64> shown =
        m_panelShown ? shownClientId(m_tableClients, m_container.read(selectedClientIdProvider)) : std::nullopt;
    size_t done = 0;
    // Each row shown has a client at the same index, because refillTable() cuts the rows whenever
    // the list gets shorter.
    for (size_t i = 0; i < m_rowShows.size() && done < kBatch; ++i)
        if (!(m_rowShows[i] == m_tableClients[i])) {
            fillRow(i, m_tableClients[i], shown);
            ++done;
        }
    const size_t built = size_t(m_table->rows().size());
    // New rows get what the stale ones left of the batch: after 15 refilled, 25 are added. With
    // 200 clients, 11 rows built and none stale, the table grows to 51, 91, 131, 171 and 200.
    if (done < kBatch && built < m_tableClients.size()) {
        appendClientRows(std::min(m_tableClients.size(), built + kBatch - done), shown);
        done += size_t(m_table->rows().size()) - built;
    }
    // Goes on as long as a turn had something to do. The turn after the last row finds nothing,
    // and the chain ends there.
    if (done > 0)
        QTimer::singleShot(0, this, [this, generation] { buildLaterRows(generation); });
}

// Another client chosen only moves the selection: the rows stay.
void ClientsScreen::markShownRow()
{
    if (!m_table || !m_panelShown)
        return;
    const std::optional<qint64> shown = shownClientId(m_tableClients, m_container.read(selectedClientIdProvider));
    const QList<TableLine *> rows = m_table->rows();
    // Compared with the client the row shows at the moment, which may still be an earlier one.
    // When fillRow() gives such a row its new client, it sets the mark again.
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setSelected(shown && m_rowShows[size_t(i)].id == *shown);
}

// Chooses the client in the same way as the rows do, from the filtered list and the stored choice,
// so the panel and the marked row agree.
void ClientsScreen::renderPanel()
{
    if (!m_panelSlot)
        return;
    const auto list = m_container.read(clientListProvider);
    std::optional<qint64> shown;
    // During the first load and after an error there is no client to show, and the slot stays
    // empty.
    if (list.hasData() && !list.isError())
        shown = shownClientId(clientsByType(list.value().items, m_container.read(clientTypeFilterProvider)),
                              m_container.read(selectedClientIdProvider));
    // Keyed by the client: another client builds a new panel.
    if (m_panel && shown && m_panel->clientId() == *shown)
        return;
    clearLayout(m_panelSlot);
    m_panel = nullptr;
    if (!shown) {
        m_panelSlot->addStretch(1);
        return;
    }
    m_panel = new ClientPanel(m_container, *shown);
    OgreticiHedefi::isaretle(m_panel, u"muvekkil.panel"_s);
    m_panelSlot->addWidget(m_panel, 1);
}

void ClientsScreen::refresh() { m_container.invalidate(clientListProvider); }

// Starts the reload and finishes when the list has its answer, good or bad, so whoever waits for
// the refresh gets an end in both cases. Nothing after the await uses the screen, which may be
// gone by then.
QCoro::Task<> ClientsScreen::refreshAndWait()
{
    ProviderContainer *c = &m_container;
    refresh();
    // the wide layout's panel shows a client of the list: it follows
    if (m_panelShown)
        if (const auto id = c->read(selectedClientIdProvider))
            c->invalidate(clientDetailProvider(*id));
    try {
        co_await c->future(clientListProvider);
    } catch (...) {
        // the list shows its failure itself
    }
}

void ClientsScreen::onSearchChanged(const QString &text)
{
    // The text is kept as typed and only the search gets it trimmed: " Ali " stays in the field
    // across a rebuild while "Ali" is searched for. The delayed call reads the member, so it sends
    // the newest text.
    m_searchText = text;
    m_debouncer.run([this] { m_container.set(clientSearchProvider, m_searchText.trimmed()); });
}

void ClientsScreen::onSearchSubmitted(const QString &text)
{
    // The waiting search is dropped first, or it would set the provider a second time after this
    // one.
    m_debouncer.cancel();
    m_searchText = text;
    m_container.set(clientSearchProvider, text.trimmed());
}

} // namespace kovnel
