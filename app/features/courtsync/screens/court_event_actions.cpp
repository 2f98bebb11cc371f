/*
 * Handles what happens when a court event is opened: it is marked as seen, then leads to its
 * office case or, when it has none, to a picker that links it to one. It also marks all events of
 * the current filter as seen. Each change on the server is followed by invalidateCourtSyncData, so
 * the screens reload from the providers. The picker filters the loaded cases itself while the
 * query is blank and asks the repository, after a short delay, once text is typed.
 */
#include "app/features/courtsync/screens/court_event_actions.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/data/case_providers.h"
#include "app/data/case_repositories.h"
#include "app/data/court_sync_providers.h"
#include "app/features/courtsync/screens/court_dialogs.h"
#include "app/features/courtsync/screens/court_widgets.h"
#include "app/routing/router.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"

#include <QDialog>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// A free coroutine, so that the values sent live in its own frame for as long as the request runs.
QCoro::Task<> sendCourtLink(std::shared_ptr<CourtSyncRepository> repo, qint64 caseId,
                            std::optional<QString> courtFileNumber, std::optional<QString> courtName,
                            QString externalId)
{
    co_await repo->link(caseId, std::move(courtFileNumber), std::move(courtName), std::move(externalId));
}

// Compares under two lowercase rules, since the Turkish one turns "I" into "ı" and the plain one
// into "i". "ISPARTA" is thus found by "isparta" through the first test and by "ısparta" through
// the second.
bool containsLowered(const QString &haystack, const QString &plainQuery, const QString &turkishQuery)
{
    return haystack.toLower().contains(plainQuery) || Fmt::lowerTr(haystack).contains(turkishQuery);
}

} // namespace

// Joins court and number into the id sent with a link. "Ankara 3" and "2024/15" give "Ankara
// 3|2024/15"; with only the number the separator stays, giving "|2024/15". The fixed word stands
// in when both are missing or empty.
QString courtExternalIdOf(const CourtEvent &event)
{
    const QString court = event.courtName.value_or(QString());
    const QString number = event.courtFileNumber.value_or(QString());
    if (court.isEmpty() && number.isEmpty())
        return u"bilinmeyen"_s;
    return court + u'|' + number;
}

// An empty query matches every case; otherwise the file number, the title or the client's name
// must contain it.
bool courtCasePickerMatches(const CaseListItem &item, const QString &query)
{
    if (query.isEmpty())
        return true;
    const QString plain = query.toLower();
    const QString turkish = Fmt::lowerTr(query);
    return containsLowered(item.fileNumber, plain, turkish) || containsLowered(item.title, plain, turkish)
           || containsLowered(item.clientName, plain, turkish);
}

// For display only: unlike in courtExternalIdOf, a missing part takes its separator with it, and
// the line is empty when both are missing.
QString casePickerCourtLine(const CourtEvent &event)
{
    QStringList parts;
    if (event.courtName)
        parts << *event.courtName;
    if (event.courtFileNumber)
        parts << *event.courtFileNumber;
    return parts.join(u" · "_s);
}

// Marks first and navigates second, so that the reload is already asked for when the case page
// opens. An event already seen skips the server call. `event` is a copy, since the reload may
// replace the caller's list while this coroutine still needs it.
QCoro::Task<> openCourtEvent(QWidget *context, ContainerLink link, CourtEvent event, bool canLink)
{
    QPointer<QWidget> guard(context);
    if (!event.isSeen) {
        auto repo = link.get()->read(courtSyncRepositoryProvider);
        bool marked = false;
        try {
            co_await repo->markSeen(event.id);
            marked = true;
        } catch (...) {
            // Nothing is opened and nothing reloads: the event simply stays unseen.
        }
        // Fetched again because the container may have gone during the await.
        ProviderContainer *container = link.get();
        if (!marked || !container)
            co_return;
        invalidateCourtSyncData(*container, event.caseId);
    }
    if (!guard)
        co_return;
    // A linked event goes to its case whatever `canLink` says; the permission matters only for an
    // event without a case.
    if (event.caseId) {
        if (Router *router = Router::of(guard))
            router->push(u"/cases/"_s + QString::number(*event.caseId));
        co_return;
    }
    if (canLink) {
        co_await linkCourtCase(guard, link, event);
        co_return;
    }
    showMessage(guard, u"Bu hareket bir ofis dosyasına bağlanmamış. Bağlamak için yetkiniz yok."_s, true);
}

// Marks the events of the filter's case, or of no particular case when the filter has none. The
// filter is read before the request, so changing it meanwhile does not alter what is marked.
QCoro::Task<> markAllCourtEventsSeen(QWidget *context, ContainerLink link)
{
    ProviderContainer *container = link.get();
    QPointer<QWidget> guard(context);
    const CourtEventFilter filter = container->read(courtEventFilterProvider);
    auto repo = container->read(courtSyncRepositoryProvider);
    qint64 marked = 0;
    try {
        marked = co_await repo->markAllSeen(filter.caseId);
    } catch (...) {
        co_return; // nothing reloads, no message
    }
    container = link.get();
    if (!container)
        co_return;
    // Called without a case id, unlike after a single event. It needs only the container, while
    // the message below also needs the widget.
    invalidateCourtSyncData(*container);
    if (guard)
        showMessage(guard, QString::number(marked) + u" hareket okundu işaretlendi."_s);
}

namespace {

// Takes a single page of results, with a limit of 100, and does not fetch further pages.
QCoro::Task<std::vector<CaseListItem>> searchCourtCases(std::shared_ptr<CaseRepository> repo, QString text)
{
    const std::optional<QString> search = text; // named before the await (g++ 12)
    const Paged<CaseListItem> page = co_await repo->list(100, search);
    co_return page.items;
}

} // namespace

// Loads the case options, lets the user pick, then sends the link. Gives true only when the link
// was made; a failed load or a dismissed picker ends it without a message.
QCoro::Task<bool> linkCourtCase(QWidget *context, ContainerLink link, CourtEvent event)
{
    QPointer<QWidget> guard(context);
    std::vector<CaseListItem> cases;
    try {
        cases = co_await link.get()->future(caseOptionsProvider);
    } catch (...) {
        co_return false;
    }
    if (!guard)
        co_return false;
    ProviderContainer *container = link.get();
    if (!container)
        co_return false;
    auto caseRepo = container->read(caseRepositoryProvider);
    // Captures the repository rather than the container, so a search typed later does not depend
    // on the container still being there.
    const CourtCaseSearch search = [caseRepo](QString text) { return searchCourtCases(caseRepo, std::move(text)); };
    const std::optional<CaseListItem> chosen = co_await pickCaseForCourtEvent(guard, event, std::move(cases), search);
    container = link.get();
    if (!chosen || !guard || !container)
        co_return false;

    auto repo = container->read(courtSyncRepositoryProvider);
    const qint64 caseId = chosen->id;
    // An empty file number is sent as no number at all, while the external id is built from the
    // event itself.
    const std::optional<QString> number =
        event.courtFileNumber && !event.courtFileNumber->isEmpty() ? event.courtFileNumber : std::nullopt;
    const std::optional<QString> court = event.courtName;
    const QString externalId = courtExternalIdOf(event);
    const std::function<QCoro::Task<>()> action = [repo, caseId, number, court, externalId] {
        return sendCourtLink(repo, caseId, number, court, externalId);
    };
    const bool linked = co_await runGuarded(guard, action, chosen->fileNumber + u" dosyasına bağlandı."_s);
    container = link.get();
    // The case id is passed on because the event now belongs to that case.
    if (linked && container)
        invalidateCourtSyncData(*container, caseId);
    co_return linked;
}

// ---- the case picker ------------------------------------------------------------------------

CourtCasePickerSheet::CourtCasePickerSheet(const CourtEvent &event, std::vector<CaseListItem> cases, int maxListHeight,
                                           CourtCaseSearch search, QWidget *parent)
    : QWidget(parent), m_cases(std::move(cases)), m_searchCases(std::move(search)), m_maxListHeight(maxListHeight)
{
    setObjectName(u"casePickerSheet"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new KitText(u"Hangi dosyaya bağlanacak?"_s, AppText::heading, this);
    title->setObjectName(u"casePickerTitle"_s);
    column->addWidget(title);
    column->addSpacing(4);
    auto *court = new KitText(casePickerCourtLine(event), AppText::small.withColor(AppColors::faint), this);
    court->setObjectName(u"casePickerCourt"_s);
    court->setMaxLines(2);
    column->addWidget(court);
    column->addSpacing(12);
    // Blank text, or a sheet without a search function, is answered at once from m_cases. Other
    // text waits in the debouncer, and the rows shown stay until the answer comes.
    const auto onChanged = [this](const QString &text) {
        m_query = text;
        if (!m_searchCases || text.trimmed().isEmpty()) {
            ++m_generation; // an answer still on its way is for an older query
            m_searching = false;
            m_debouncer.cancel();
            render();
            return;
        }
        m_searching = true;
        const QString query = text.trimmed();
        m_debouncer.run([this, query] { startDetached(runSearch(query), u"Dosyalar aranamadı: "_s); });
    };
    m_search = new AppSearchField(u"Dosya no, başlık, müvekkil…"_s, onChanged, {}, true, this);
    m_search->setObjectName(u"casePickerSearch"_s);
    column->addWidget(m_search);
    column->addSpacing(10);

    m_scroll = new KitScrollArea(this);
    m_scroll->setObjectName(u"casePickerList"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_scroll->setWidget(list);
    column->addWidget(m_scroll);
    // The query is still empty, so this first pass lists all the cases given.
    render();
}

QCoro::Task<> CourtCasePickerSheet::runSearch(QString query)
{
    QPointer<CourtCasePickerSheet> guard(this);
    // Each search takes the next number. If "an" runs as 4 and "ank" as 5, a late answer to 4 no
    // longer equals m_generation and is dropped, so it cannot overwrite the newer rows.
    const int generation = ++m_generation;
    std::vector<CaseListItem> found;
    try {
        found = co_await m_searchCases(query);
    } catch (...) {
        // Offline or refused: what the first page holds is still offered.
        for (const CaseListItem &item : m_cases)
            if (courtCasePickerMatches(item, query))
                found.push_back(item);
    }
    if (!guard || generation != m_generation)
        co_return;
    // m_shown points into m_found, so render must follow at once to replace the old pointers.
    m_found = std::move(found);
    m_searching = false;
    render();
}

// Rebuilds the rows from m_query, m_cases and m_found, then fits the list's height. m_shown holds
// pointers into those vectors and is valid only until one of them changes. Search results are
// taken as they come, without a second filter.
void CourtCasePickerSheet::render()
{
    clearLayout(m_rows);
    m_shown.clear();
    if (m_searchCases && !m_query.trimmed().isEmpty()) {
        for (const CaseListItem &item : m_found)
            m_shown.push_back(&item);
    } else {
        for (const CaseListItem &item : m_cases)
            if (courtCasePickerMatches(item, m_query))
                m_shown.push_back(&item);
    }
    if (m_shown.empty()) {
        auto *none = new KitText(u"Eşleşen dosya yok."_s, AppText::body.withColor(AppColors::muted));
        none->setObjectName(u"casePickerEmpty"_s);
        none->setAlignment(Qt::AlignHCenter);
        m_rows->addSpacing(18);
        m_rows->addWidget(none);
        m_rows->addSpacing(18);
    }
    for (const CaseListItem *item : m_shown) {
        AppRow::Options o;
        o.subtitle = item->clientName;
        o.leading = new KitIcon(CourtIcons::folder, 20, AppColors::faint);
        o.padding = QMargins(8, 9, 8, 9);
        // The row keeps the id and not the pointer, which would dangle after the next search.
        const qint64 id = item->id;
        o.onTap = [this, id] { Q_EMIT chosen(id); };
        auto *row = new AppRow(item->fileNumber + u" · "_s + item->title, o);
        row->setObjectName(u"casePick:"_s + QString::number(item->id));
        row->titleText()->setMaxLines(1);
        if (row->subtitleText())
            row->subtitleText()->setMaxLines(1);
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
    // Shown now rather than on Qt's later turn, so that the list is measured with its rows; the
    // sheet follows the new height by itself.
    QWidget *list = m_rows->parentWidget();
    if (list->isVisible())
        for (int i = 0; i < m_rows->count(); ++i)
            if (QWidget *w = m_rows->itemAt(i)->widget())
                w->show();
    list->adjustSize();
    const int wanted = list->sizeHint().height();
    // Keeps the list between 60 and m_maxListHeight. With a limit of 315, a need of 40 gives 60,
    // 200 stays 200, and 900 gives 315 with scrolling.
    m_scroll->setFixedHeight(std::min(std::max(wanted, 60), m_maxListHeight));
}

// Shows the picker in a sheet and waits for it. The list may take up to 45 percent of the window's
// height, so 315 in a window 700 high.
QCoro::Task<std::optional<CaseListItem>> pickCaseForCourtEvent(QWidget *context, CourtEvent event,
                                                               std::vector<CaseListItem> cases, CourtCaseSearch search)
{
    QVBoxLayout *body = nullptr;
    QPointer<QDialog> sheet = makeCourtSheet(context, u"casePicker"_s, &body);
    QWidget *window = context->window();
    auto *content = new CourtCasePickerSheet(event, cases, int(window->height() * 0.45), std::move(search), sheet);
    body->addWidget(content);
    std::optional<qint64> chosenId;
    // The id is stored before accept() ends the wait. Capturing chosenId by reference works
    // because it lives in this coroutine's frame, which is kept while the sheet is open.
    QObject::connect(content, &CourtCasePickerSheet::chosen, sheet.data(), [&chosenId, d = sheet.data()](qint64 id) {
        chosenId = id;
        d->accept();
    });
    // Placed only now, when the content is in and its list has a height.
    placeCourtSheet(sheet);
    content->searchField()->setFocus();
    const int result = co_await openAndWait(sheet);
    if (sheet)
        sheet->deleteLater();
    // Closing the sheet without a pick gives no case.
    if (result != QDialog::Accepted || !chosenId)
        co_return std::nullopt;
    for (const CaseListItem &c : cases)
        if (c.id == *chosenId)
            co_return c;
    co_return std::nullopt;
}

} // namespace kovnel
