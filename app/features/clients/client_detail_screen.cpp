/*
 * Shows one client on a page: a top bar, a card of facts, the client's cases and documents, and a
 * floating button that opens a new case. Two watches drive it. A change in the user's rights
 * redraws the bar and the button, and a new answer for the client redraws the body, so neither
 * disturbs the other. The body is rebuilt whole from the latest answer, with its scroll position
 * carried over, and is left alone when the client is unchanged. The button floats outside the
 * layouts, so it is placed again after each resize and each rebuild of the body.
 */
#include "app/features/clients/client_detail_screen.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/themed_style.h"
#include "app/core/ui/app_layout.h"
#include "app/data/case_providers.h"
#include "app/data/session_providers.h"
#include "app/features/cases/case_tile.h"
#include "app/features/documents/document_section.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/screen_refresh.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kClientPerson{0xe7fd, "person"};
constexpr AppIcon kClientCompany{0xe0af, "business"};
constexpr AppIcon kClientBadge{0xea67, "badge"};
constexpr AppIcon kClientContact{0xe0cf, "contact_phone"};
constexpr AppIcon kClientPhone{0xe0cd, "phone"};
constexpr AppIcon kClientMail{0xe158, "mail"};
constexpr AppIcon kClientPlace{0xe55f, "location_on"};
constexpr AppIcon kClientNewFolder{0xe2cc, "create_new_folder"};
// The header's ink at a tenth, as the square behind the client's icon.
constexpr AdaptiveColor kClientIconTint{0x1A14161C, 0x1A8FA9FF};

// One fact of the card: icon, label and the value on the right, wrapping when long.
QWidget *clientInfoRow(const AppIcon &icon, const QString &label, const QString &value, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(u"clientInfo:"_s + name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 7, 0, 7);
    line->setSpacing(12);
    // Icon, label and value are all aligned to the top, so that the first two stay beside the
    // first line when a long address wraps.
    line->addWidget(new KitIcon(icon, 17, AppColors::muted), 0, Qt::AlignTop);
    auto *caption = new KitText(label, AppText::small);
    caption->setObjectName(u"clientLabel"_s);
    caption->setSingleLine(true);
    line->addWidget(caption, 0, Qt::AlignTop);
    auto *text = new KitText(value, AppText::body.withWeight(600));
    text->setObjectName(u"clientValue"_s);
    text->setMaxLines(12);
    text->setAlignment(Qt::AlignRight);
    // The value takes all the width left by the label, which lets its right alignment reach the
    // card's edge.
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(text, 1, Qt::AlignTop);
    return row;
}

// Builds the card from top to bottom: icon and name, a line of chips, the facts and then the
// notes. Parts without a value are left out together with their spacing and divider, so a sparse
// client gives a shorter card and no gaps.
QWidget *clientCard(const ClientDetail &c)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Chooses the icon only. The label of the identity number comes from clientIdentityLabel,
    // which makes the same test on its own.
    const bool company = c.type == ClientType::tuzelKisi;
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    // 44 px gives the square its 12 px corners.
    auto *icon = new TintIcon(company ? kClientCompany : kClientPerson, AppColors::emphasis, kClientIconTint, 44);
    icon->setObjectName(u"clientIcon"_s);
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(6);
    auto *name = new KitText(c.fullName, AppText::title.withSize(17).withWeight(800));
    name->setObjectName(u"clientName"_s);
    name->setMaxLines(3);
    names->addWidget(name);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    auto *type = new StatusChip(label(c.type), AppColors::emphasis);
    type->setObjectName(u"clientType"_s);
    chips->addWidget(type);
    // Only the exception is marked: an active client has the type chip alone.
    if (!c.isActive) {
        auto *inactive = new StatusChip(u"Pasif"_s, AppColors::faint);
        inactive->setObjectName(u"clientInactive"_s);
        chips->addWidget(inactive);
    }
    // Takes the spare width, so the chips keep their own size at the left and are not stretched
    // across the card.
    chips->addStretch(1);
    names->addLayout(chips);
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addSpacing(14);
    column->addWidget(new KitDivider);
    column->addSpacing(7);

    // Adds a fact only when it has text, treating absent and empty alike. The order of the calls
    // below is the order on the card.
    const auto add = [column](const std::optional<QString> &value, const AppIcon &glyph, const QString &caption,
                              const QString &key) {
        if (value && !value->isEmpty())
            column->addWidget(clientInfoRow(glyph, caption, *value, key));
    };
    // Shown as stored: the page is where the whole number is read.
    add(c.identityNumber, kClientBadge, clientIdentityLabel(c.type), u"identity"_s);
    add(c.contactPerson, kClientContact, u"İrtibat kişisi"_s, u"contact"_s);
    add(c.phone, kClientPhone, u"Telefon"_s, u"phone"_s);
    add(c.email, kClientMail, u"E-posta"_s, u"email"_s);
    add(c.address, kClientPlace, u"Adres"_s, u"address"_s);
    // Added directly and not through the helper, because the creation date is not optional. The
    // list of facts therefore has at least this row.
    column->addWidget(clientInfoRow(AppIcons::event, u"Kayıt tarihi"_s, Fmt::date(c.createdAt), u"created"_s));

    // The divider belongs to the notes and is added only with them, so that a card without notes
    // does not end in a line.
    if (c.notes && !c.notes->isEmpty()) {
        column->addSpacing(7);
        column->addWidget(new KitDivider);
        column->addSpacing(12);
        // A copy of the shared style, so the wider line height applies to these notes and not to
        // other body text.
        TextStyle style = AppText::body;
        style.lineHeight = 1.4;
        auto *notes = new KitText(*c.notes, style);
        notes->setObjectName(u"clientNotes"_s);
        notes->setMaxLines(200);
        column->addWidget(notes);
    }
    auto *card = new AppCard(content, AppCard::Options{.padding = {16, 16, 16, 16}});
    card->setObjectName(u"clientCard"_s);
    return card;
}

} // namespace

// Names the identity number by the kind of client: tuzelKisi gives "Vergi no" and any other type
// gives "TC kimlik no".
QString clientIdentityLabel(ClientType type) { return type == ClientType::tuzelKisi ? u"Vergi no"_s : u"TC kimlik no"_s; }

// Sets up the two slots and the refresh helper before the watches, because the watch callbacks
// fill the slots and ask the helper for its button.
ClientDetailScreen::ClientDetailScreen(ProviderContainer &container, qint64 clientId, QWidget *parent)
    : QWidget(parent), m_container(container), m_id(clientId)
{
    setObjectName(u"clientDetailScreen"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The bar and the body each have a slot of their own, so either can be emptied and filled
    // again without touching the other.
    m_barSlot = new QVBoxLayout;
    m_barSlot->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_barSlot);
    m_bodySlot = new QVBoxLayout;
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_bodySlot, 1);

    m_refresh = new ScreenRefresh(container, this, [this] { return refresh(); }, u"Müvekkil yenilenemedi: "_s);
    m_refresh->followAge(u"client:"_s + QString::number(clientId));

    container.watch(authControllerProvider, this, [this](const AuthState &s) {
        // Packs the two rights that matter here into two digits, for example "10" for a user who
        // may edit clients but not open cases. Other changes of the auth state leave the key the
        // same and cause no redraw. A further right used by the bar or the button must be added to
        // the key, or its change would go unnoticed.
        const QString key = QString::number(s.has(u"clients.write"_s)) + QString::number(s.has(u"cases.write"_s));
        if (key == m_rightsKey)
            return;
        m_rightsKey = key;
        renderBar();
        renderFab();
    });
    // The new value is not passed on: renderBody reads the provider itself.
    container.watch(clientDetailProvider(m_id), this, [this](const auto &) { renderBody(); });
}

// Does nothing while the page is not inside a router.
void ClientDetailScreen::push(const QString &location)
{
    if (Router *router = Router::of(this))
        router->push(location);
}

QCoro::Task<> ClientDetailScreen::refresh()
{
    // The container and the id are copied into locals, so the coroutine does not depend on the
    // page's members once it is suspended. The user may close the page while the answer is on its
    // way.
    ProviderContainer *c = &m_container;
    const qint64 id = m_id;
    // Comes before the wait, so that the future is the one of the new request and not of the
    // answer already held.
    c->invalidate(clientDetailProvider(id));
    try {
        co_await c->future(clientDetailProvider(id));
    } catch (...) {
        // the page shows the failure itself
    }
}

// Builds the bar afresh for the current rights. The slot is emptied first, or each change of
// rights would stack another bar on top of the last.
void ClientDetailScreen::renderBar()
{
    clearLayout(m_barSlot);
    // The refresh button is there for everyone; the edit button joins it only with
    // "clients.write".
    QList<QWidget *> actions{m_refresh->createButton(u"clientRefresh"_s)};
    if (m_container.read(authControllerProvider)->state().has(u"clients.write"_s)) {
        auto *edit = new KitIconButton(AppIcons::edit, 20, u"Düzenle"_s,
                                       [this] { push(u"/clients/"_s + QString::number(m_id) + u"/edit"_s); });
        edit->setObjectName(u"clientEdit"_s);
        actions << edit;
    }
    auto back = [this] {
        // Asked again at the moment of the tap, since the pages below may have changed since the
        // bar was made. With nothing to go back to the tap is ignored.
        if (Router *router = Router::of(this); router && router->canPop())
            router->pop();
    };
    auto *bar = new WideTopBar(u"Müvekkil"_s, std::nullopt, {}, back, actions);
    bar->setObjectName(u"clientTopBar"_s);
    bar->titleText()->setObjectName(u"pageTitle"_s);
    m_barSlot->addWidget(bar);
    if (KitIconButton *arrow = bar->backButton()) {
        // The arrow only when a page lies below this one.
        arrow->setVisible(false);
        // Put off to the next turn of the event loop, because the page may still be under
        // construction here and not yet inside its router. The guarded pointer covers a second
        // renderBar that replaces the bar before this runs, and with the page as context the call
        // is dropped if the page goes first.
        QMetaObject::invokeMethod(
            this,
            [this, arrow = QPointer<KitIconButton>(arrow)] {
                if (Router *r = Router::of(this); r && r->canPop() && arrow)
                    arrow->setVisible(true);
            },
            Qt::QueuedConnection);
    }
}

// Brings the button in line with the right to open cases, and may be called repeatedly: it keeps
// an existing button and makes one only when there is none.
void ClientDetailScreen::renderFab()
{
    const bool wanted = m_container.read(authControllerProvider)->state().has(u"cases.write"_s);
    if (!wanted) {
        // Fine without a button too, as deleting a null pointer does nothing. The guarded pointer
        // clears itself, so regaining the right later makes a new button.
        delete m_fab.data();
        return;
    }
    if (m_fab)
        return;
    auto *fab = new QPushButton(u"Dosya aç"_s, this);
    fab->setObjectName(u"clientNewCase"_s);
    fab->setCursor(Qt::PointingHandCursor);
    // The icon is given as a function, so its colour is resolved whenever the icon is made and not
    // fixed at this moment.
    setThemedIcon(fab, [] { return documentButtonIcon(kClientNewFolder, AppColors::onPrimary.resolved(), 18); });
    fab->setIconSize(iconSizeWithGap(18));
    fab->setStyleSheet(u"QPushButton { min-height: 48px; padding: 0 22px; border-radius: 16px; }"_s);
    connect(fab, &QPushButton::clicked, this, [this] { push(u"/cases/new?clientId="_s + QString::number(m_id)); });
    m_fab = fab;
    // A child added to a window already on screen stays hidden until it is shown explicitly. No
    // layout holds it, so its place has to be computed as well.
    fab->show();
    placeFab();
}

// Puts the button 24 pixels from the right and bottom edges, at least 48 high. On a page of 1000
// by 700 with a size hint of 150 by 40 it becomes 150 by 48 at x 826 and y 628.
void ClientDetailScreen::placeFab()
{
    if (!m_fab)
        return;
    m_fab->adjustSize();
    const QSize s = m_fab->sizeHint().expandedTo(QSize(0, 48));
    m_fab->setGeometry(width() - s.width() - 24, height() - s.height() - 24, s.width(), s.height());
    // Widgets added later are stacked above earlier ones, so a rebuilt body would cover the button
    // without this.
    m_fab->raise();
}

void ClientDetailScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeFab();
    // The column exists only while a client is shown. Its side margins follow the window, 24
    // beside the sidebar and 16 without it, and must match those in buildContent; changing them
    // here avoids a rebuild during a resize.
    if (m_column) {
        const int side = AppLayout::hasSidebar(this) ? 24 : 16;
        m_column->setContentsMargins(side, 18, side, 90);
    }
}

// Chooses between the client, the error and the spinner. An error wins even when an older answer
// is still held, while a reload that still carries data and no error keeps the client on screen
// instead of the spinner.
void ClientDetailScreen::renderBody()
{
    const AsyncValue<ClientDetail> value = m_container.read(clientDetailProvider(m_id));
    if (!value.isError() && value.hasData()) {
        // A reload that brings the same client keeps the page and the reader's place.
        if (m_scroll && m_shown && *m_shown == value.value())
            return;
        // Read before the slot is cleared, because the old scroll area goes with it. On the first
        // draw there is none and the page starts at the top.
        const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
        // Painting is held back until the new body is in place, so the empty slot in between is
        // not seen.
        setUpdatesEnabled(false);
        clearLayout(m_bodySlot);
        // Stored before the content is built from it, and compared with the next answer above.
        m_shown = value.value();
        auto *scroll = new KitScrollArea;
        scroll->setObjectName(u"clientScroll"_s);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(buildContent(*m_shown));
        m_bodySlot->addWidget(scroll, 1);
        m_scroll = scroll;
        // A new scroll bar has no range until the layout has run, and a value set now would be
        // clamped to it. Queuing the call lets the layout come first; if the new content is
        // shorter, the position ends at its bottom.
        QMetaObject::invokeMethod(
            scroll, [scroll = QPointer<QScrollArea>(scroll), scrolled] {
                if (scroll)
                    scroll->verticalScrollBar()->setValue(scrolled);
            },
            Qt::QueuedConnection);
        setUpdatesEnabled(true);
        placeFab();
        return;
    }
    setUpdatesEnabled(false);
    clearLayout(m_bodySlot);
    m_scroll = nullptr;
    // Forgotten along with the body, or the next resize would set margins on a layout that is
    // gone. Resetting m_shown just below makes the next good answer draw even if it equals the
    // last one.
    m_column = nullptr;
    m_shown.reset();
    if (value.isError()) {
        // The retry only invalidates the provider; the watch set in the constructor then brings
        // the outcome back to this method.
        auto *error = new ErrorView(value.errorMessage(), [this] { m_container.invalidate(clientDetailProvider(m_id)); });
        error->setObjectName(u"clientError"_s);
        m_bodySlot->addWidget(error, 1);
    } else {
        auto *loading = new QWidget;
        loading->setObjectName(u"clientLoading"_s);
        auto *l = new QVBoxLayout(loading);
        l->addStretch(1);
        l->addWidget(new KitSpinner(28, 3), 0, Qt::AlignCenter);
        l->addStretch(1);
        m_bodySlot->addWidget(loading, 1);
    }
    setUpdatesEnabled(true);
    placeFab();
}

// Builds the scrolling part: the card, the cases with their count and the documents. It also
// records the column it makes, which resizeEvent needs for the margins.
QWidget *ClientDetailScreen::buildContent(const ClientDetail &client)
{
    auto *content = new QWidget;
    content->setObjectName(u"clientContent"_s);
    auto *column = new QVBoxLayout(content);
    const int side = AppLayout::hasSidebar(this) ? 24 : 16;
    // The bottom keeps the last document clear of the floating button.
    column->setContentsMargins(side, 18, side, 90);
    column->setSpacing(0);
    m_column = column;
    column->addWidget(clientCard(client));

    column->addSpacing(18);
    // Counts the cases in the loaded client, so an empty list shows 0 above the message that there
    // are none.
    auto *count = new KitText(QString::number(client.cases.size()), AppText::small.withWeight(600).withColor(AppColors::muted));
    count->setSingleLine(true);
    count->setObjectName(u"clientCaseCount"_s);
    auto *casesHeader = new SectionHeader(u"Dosyalar"_s, count);
    casesHeader->setObjectName(u"clientCasesHeader"_s);
    column->addWidget(casesHeader);
    if (client.cases.empty()) {
        auto *none = new KitText(u"Bu müvekkile ait dosya yok."_s, AppText::body.withColor(AppColors::faint));
        none->setAlignment(Qt::AlignHCenter);
        none->setObjectName(u"clientNoCasesText"_s);
        auto *card = new AppCard(none, AppCard::Options{.padding = {16, 22, 16, 22}});
        card->setObjectName(u"clientNoCases"_s);
        column->addWidget(card);
    } else {
        auto *cases = new QWidget;
        cases->setObjectName(u"clientCases"_s);
        auto *list = new QVBoxLayout(cases);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(8);
        for (const CaseListItem &k : client.cases)
            list->addWidget(new CaseCard(k));
        column->addWidget(cases);
    }

    column->addSpacing(18);
    DocumentTarget target;
    // The target names only this client, which ties the section to the client's own documents. The
    // section gets the container as well and is made anew with each rebuild of the body.
    target.clientId = m_id;
    column->addWidget(new DocumentSection(m_container, target, u"Müvekkil belgeleri"_s, u"Bu müvekkil için belge eklenmedi."_s));
    // Takes the height left over on a tall window, so a short page stays at the top and its parts
    // are not pulled apart.
    column->addStretch(1);
    return content;
}

} // namespace kovnel
