/*
 * Builds the form that opens a new case or edits an existing one, and saves it. The texts stay in
 * their fields, while the client, lawyer, category, status and date live in members that the
 * pickers change and the drawing methods read back. The option lists and the edited case arrive
 * through container watches, which call fillClients, fillLawyers and showState. A save goes from
 * startSubmit to submit, validate and then saveCase, which writes through the repository and
 * invalidates what shows the case. The screen's coroutines hold a QPointer to it, since it can be
 * destroyed while they are suspended.
 */
#include "app/features/cases/case_form_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/data/team_providers.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_pickers.h"
#include "app/widgets/offline_banner.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

std::optional<QString> nullIfEmpty(const QString &text)
{
    // " 2026/482 E. " comes back as "2026/482 E.", and three spaces come back as no value, so a
    // blank field is saved as missing rather than as an empty string.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

LabelledControl::LabelledControl(const QString &name, const QString &label, QWidget *control, QWidget *parent)
    : QWidget(parent), m_control(control)
{
    setObjectName(name + u".field"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *caption = new KitText(Fmt::upperTr(label), AppText::overline.withColor(AppColors::muted), this);
    caption->setSingleLine(true);
    column->addWidget(caption);
    column->addSpacing(7);
    // The control arrives without a place in the form: it is reparented here, so it is deleted
    // together with this widget.
    control->setParent(this);
    control->setObjectName(name);
    // The caption is a separate widget with no tie to the control, so assistive tools get the
    // label from the control itself.
    control->setAccessibleName(label);
    column->addWidget(control);
    m_error = new KitText(QString(), AppText::caption.withColor(AppColors::danger), this);
    m_error->setObjectName(name + u".error"_s);
    m_error->setContentsMargins(4, 6, 4, 0);
    m_error->hide();
    column->addWidget(m_error);
    // Connected last, once m_error exists. A change of the value drops the old message without
    // waiting for the next check.
    onValueChanged(control, this, [this] { setError(std::nullopt); });
}

void LabelledControl::setError(const std::optional<QString> &message)
{
    // No message empties the text and hides the line, so the field closes up again without a gap
    // below it.
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

namespace {

// The one save of the form: the write, then everything that shows the case.
QCoro::Task<> saveCase(ContainerLink link, std::shared_ptr<CaseRepository> repo, std::optional<qint64> id,
                       CaseInput input, std::shared_ptr<qint64> savedId)
{
    // Read before the input is moved into the repository call, after which its fields can no
    // longer be relied on. A client id of 0 means none.
    const std::optional<qint64> clientId = input.clientId ? std::optional<qint64>(input.clientId) : std::nullopt;
    if (id) {
        const CaseDetail saved = co_await repo->update(*id, std::move(input));
        *savedId = saved.id;
    } else {
        const CaseDetail saved = co_await repo->create(std::move(input));
        *savedId = saved.id;
    }
    // The write may outlast the container, so the link is asked again after the await. The case is
    // saved by then, and with no container there is nothing left to refresh.
    ProviderContainer *c = link.get();
    if (!c)
        co_return;
    c->invalidate(caseListProvider);
    c->invalidate(caseCountsProvider);
    c->invalidate(caseOptionsProvider);
    c->invalidate(dashboardProvider);
    // An edit also has its own cached detail to renew; a new case has none under a known id yet.
    if (id)
        c->invalidate(caseDetailProvider(*id));
    if (clientId)
        c->invalidate(clientDetailProvider(*clientId));
}

} // namespace

CaseFormScreen::CaseFormScreen(ProviderContainer &container, std::optional<qint64> id, std::optional<qint64> clientId,
                               QWidget *parent)
    : QWidget(parent), m_container(container), m_id(id), m_clientId(clientId)
{
    setObjectName(u"caseFormScreen"_s);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    // Set before buildForm, whose refreshPickers call already shows the date. A new case starts at
    // midnight of today, local time; an edited one gets its date in prefill.
    if (!id)
        m_openedAt = QDateTime(QDate::currentDate(), QTime(0, 0), Qt::LocalTime);
    m_form = buildForm();
    m_root->addWidget(m_form);
    m_states.emplace(m_root, m_form, u"caseForm"_s);
    // Offers the year as the start of the number: in 2026 the field opens with "2026/".
    if (!id)
        m_fileNumber->edit()->setText(QString::number(QDate::currentDate().year()) + u'/');

    // These choices live in members and not in text inputs, so they are handed over as a list to
    // compare. A missing client or lawyer counts as 0. The object must exist before the case is
    // watched below, because prefill calls markClean on it.
    m_changes = new UnsavedChanges(this, [this] {
        return QVariantList{m_clientId.value_or(0), m_lawyerId.value_or(0), int(m_category), int(m_status),
                            m_openedAt.value_or(QDateTime())};
    });
    // The year prefix and today's date are already in place, so they belong to the untouched
    // state. An edited case is marked clean at the end of prefill instead.
    if (!id)
        m_changes->markClean();
    // The option lists load on their own time, before or after the case itself, so each arrival
    // draws its field again from the members.
    container.watch(clientOptionsProvider, this, [this](const auto &) { fillClients(); });
    container.watch(assignableUsersProvider, this, [this](const auto &) { fillLawyers(); });
    if (id)
        container.watch(caseDetailProvider(*id), this, [this](const auto &) { showState(); });
    else
        showState();
}

// Runs once, from the constructor, and relies on m_id being set: it decides the page title and the
// words on the button.
QWidget *CaseFormScreen::buildForm()
{
    auto *page = new QWidget;
    page->setObjectName(u"caseForm"_s);
    QVBoxLayout *column = openedPageColumn(page, m_id ? u"Dosyayı düzenle"_s : u"Yeni dosya"_s);
    // The column's own parent widget is the scroll body or page the fields belong to, so they are
    // parented to it and not to the outer page.
    QWidget *body = column->parentWidget();

    m_fileNumber = new FormField(u"caseForm.fileNumber"_s, u"Dosya no *"_s, std::nullopt, body);
    m_fileNumber->edit()->setPlaceholderText(u"2026/114"_s);
    column->addWidget(m_fileNumber);
    m_title = new FormField(u"caseForm.title"_s, u"Dosya konusu *"_s, std::nullopt, body);
    m_title->edit()->setPlaceholderText(u"Örn. işçilik alacağı davası (davalı)"_s);
    column->addWidget(m_title);

    // The field and its message together, as the other fields show theirs.
    auto *clientBox = new QWidget(body);
    clientBox->setObjectName(u"caseForm.client.field"_s);
    auto *clientColumn = new QVBoxLayout(clientBox);
    clientColumn->setContentsMargins(0, 0, 0, 0);
    clientColumn->setSpacing(0);
    m_client = new SheetSelectFieldBase(u"Müvekkil *"_s, u"Müvekkil seçin"_s,
                                        [this] { startDetached(pickClient(), u"Müvekkil seçilemedi: "_s); }, clientBox);
    m_client->setObjectName(u"caseForm.client"_s);
    clientColumn->addWidget(m_client);
    m_clientError = new KitText(QString(), AppText::caption.withColor(AppColors::danger), clientBox);
    m_clientError->setObjectName(u"caseForm.client.error"_s);
    m_clientError->setContentsMargins(4, 6, 4, 0);
    m_clientError->hide();
    clientColumn->addWidget(m_clientError);
    column->addWidget(clientBox);

    m_lawyer = new QComboBox;
    // The width hint comes from 12 characters instead of the longest name, so a long lawyer name
    // in the list does not widen the form.
    m_lawyer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_lawyer->setMinimumContentsLength(12);
    // QComboBox emits activated for a choice by the user and not when code sets the index, so
    // refilling the list leaves m_lawyerId alone. The first row carries no data, which reads back
    // as an invalid variant and so as no lawyer.
    connect(m_lawyer, &QComboBox::activated, this, [this](int index) {
        const QVariant v = m_lawyer->itemData(index);
        m_lawyerId = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
    });
    column->addWidget(new LabelledControl(u"caseForm.lawyer"_s, u"Sorumlu avukat"_s, m_lawyer, body));

    // A fixed place between the lawyer and the court, whose contents refreshPickers replaces after
    // a choice without disturbing the fields around it.
    auto *pickers = new QWidget(body);
    m_pickerSlot = new QVBoxLayout(pickers);
    m_pickerSlot->setContentsMargins(0, 0, 0, 0);
    m_pickerSlot->setSpacing(14);
    column->addWidget(pickers);

    m_court = new FormField(u"caseForm.court"_s, u"Mahkeme / icra dairesi"_s, std::nullopt, body);
    m_court->edit()->setPlaceholderText(u"İstanbul 7. İş Mahkemesi"_s);
    column->addWidget(m_court);
    m_courtFileNumber = new FormField(u"caseForm.courtFileNumber"_s, u"Esas no"_s, std::nullopt, body);
    m_courtFileNumber->edit()->setPlaceholderText(u"2026/482 E."_s);
    column->addWidget(m_courtFileNumber);
    m_opposingParty = new FormField(u"caseForm.opposingParty"_s, u"Karşı taraf"_s, std::nullopt, body);
    column->addWidget(m_opposingParty);

    m_notes = new QPlainTextEdit;
    // Tab moves on to the next control instead of putting a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    const int line = m_notes->fontMetrics().lineSpacing();
    // Room for two to four lines of text plus 24 px. With a line spacing of 16 px that is 56 to 88
    // px; longer notes scroll inside the box.
    m_notes->setMinimumHeight(2 * line + 24);
    m_notes->setMaximumHeight(4 * line + 24);
    column->addWidget(new LabelledControl(u"caseForm.notes"_s, u"Notlar"_s, m_notes, body));

    column->addSpacing(10);
    m_submit = new BusyButton(m_id ? u"Değişiklikleri kaydet"_s : u"Dosyayı aç"_s, false, body);
    m_submit->setObjectName(u"caseForm.submit"_s);
    connect(m_submit, &QPushButton::clicked, this, &CaseFormScreen::startSubmit);
    column->addWidget(m_submit);
    column->addStretch(1);

    // Enter saves from the one-line fields. The notes are left out, since Enter starts a new line
    // there.
    for (FormField *f : {m_fileNumber, m_title, m_court, m_courtFileNumber, m_opposingParty})
        connect(f->edit(), &QLineEdit::returnPressed, this, &CaseFormScreen::startSubmit);
    refreshPickers();
    return page;
}

// Chooses between form, loading and error for an edited case, and runs again on a change of its
// detail. Good data wins; after the first fill the form stays whatever happens to later loads.
void CaseFormScreen::showState()
{
    // A new case has nothing to wait for, so the form is shown at once.
    if (!m_id) {
        m_form->show();
        return;
    }
    const auto detail = m_container.read(caseDetailProvider(*m_id));
    if (detail.hasData() && !detail.isError()) {
        // Copied once: a later reload of the case leaves what the user typed alone.
        if (!m_prefilled)
            prefill(detail.value());
        m_states->showForm();
        return;
    }
    if (m_prefilled) // a failed refresh after the form was filled keeps the form
        return;
    if (!detail.isError()) {
        m_states->showLoading();
        return;
    }
    // Reached when the first load failed. The page repeats the form's title, and its retry
    // invalidates the detail, whose watch then leads back to showState.
    auto *page = new QWidget;
    QVBoxLayout *column = openedPageColumn(page, u"Dosyayı düzenle"_s);
    const qint64 id = *m_id;
    column->addWidget(new ErrorView(detail.errorMessage(), [this, id] { m_container.invalidate(caseDetailProvider(id)); }), 1);
    m_states->showError(page);
}

void CaseFormScreen::prefill(const CaseDetail &d)
{
    m_prefilled = true;
    m_fileNumber->setText(d.fileNumber);
    m_title->setText(d.title);
    m_court->setText(d.courtName.value_or(QString()));
    m_courtFileNumber->setText(d.courtFileNumber.value_or(QString()));
    m_opposingParty->setText(d.opposingParty.value_or(QString()));
    kit::setFieldText(m_notes, d.description.value_or(QString()));
    // The model uses 0 for a case without a client; here that becomes an empty optional, which
    // validate refuses.
    m_clientId = d.clientId ? std::optional<qint64>(d.clientId) : std::nullopt;
    if (d.clientId)
        m_currentClient = std::make_pair(d.clientId, d.clientName);
    m_currentLawyer = d.responsibleLawyer;
    m_lawyerId = d.responsibleLawyer ? std::optional<qint64>(d.responsibleLawyer->id) : std::nullopt;
    m_category = d.category;
    m_status = d.status;
    m_openedAt = d.openedAt;
    // Called again because the lists may have arrived before the case, when there was no client or
    // lawyer to show. Both read the members set above, so they must come after them.
    fillClients();
    fillLawyers();
    refreshPickers();
    // Must stay last: the values copied in above would otherwise count as the user's own edits.
    m_changes->markClean();
}

void CaseFormScreen::fillClients()
{
    QString name;
    if (m_clientId) {
        // The remembered name counts only while it belongs to the chosen id, since the pair can
        // still describe an earlier client.
        if (m_currentClient && m_currentClient->first == *m_clientId && !m_currentClient->second.isEmpty())
            name = m_currentClient->second;
        const auto options = m_container.read(clientOptionsProvider);
        if (name.isEmpty() && options.isData())
            for (const ClientListItem &c : options.value())
                if (c.id == *m_clientId)
                    name = c.fullName;
        // A client the first page does not hold (inactive, or further down) is looked up by id.
        if (name.isEmpty() && !m_clientLookedUp && (options.isData() || options.isError())) {
            // Set before the look-up starts, because lookUpClient ends by calling fillClients
            // again. Without the flag a failed look-up would start the next one, without end.
            m_clientLookedUp = true;
            startDetached(lookUpClient(*m_clientId), u"Müvekkil bulunamadı: "_s);
        }
        // For client 42 the field reads "…" while the look-up may still answer, and "Müvekkil 42"
        // once it has ended without a name.
        if (name.isEmpty())
            name = m_clientLookedUp && !m_clientLookUpPending ? u"Müvekkil "_s + QString::number(*m_clientId) : u"…"_s;
    }
    m_client->setValueText(m_clientId ? name : u"Müvekkil seçin"_s);
    m_client->setToolTip(m_clientId ? name : QString());
}

QCoro::Task<> CaseFormScreen::lookUpClient(qint64 id)
{
    QPointer<CaseFormScreen> guard(this);
    auto repo = m_container.read(clientRepositoryProvider);
    // Raised before the first await, so a redraw in the meantime shows that the name is still on
    // its way.
    m_clientLookUpPending = true;
    std::optional<QString> name;
    try {
        name = (co_await repo->get(id)).fullName;
    } catch (...) {
        // the number stands in for the name
    }
    if (!guard)
        co_return;
    m_clientLookUpPending = false;
    // The user may have picked another client during the wait; the late answer must not replace
    // that client's remembered name.
    if (name && !name->isEmpty() && m_clientId == id)
        m_currentClient = std::make_pair(id, *name);
    fillClients();
}

namespace {

// What tells two clients of the same name apart in the picker: the kind, and the phone or e-mail.
QString clientPickerLine(const ClientListItem &c)
{
    // The phone goes before the e-mail, and the e-mail is used only when the phone is missing or
    // blank. With neither, the line is just the kind.
    QStringList parts{label(c.type)};
    if (c.phone && !c.phone->trimmed().isEmpty())
        parts << c.phone->trimmed();
    else if (c.email && !c.email->trimmed().isEmpty())
        parts << c.email->trimmed();
    return parts.join(u" · "_s);
}

// Takes the repository and the text by value, so the coroutine owns what it needs after a
// suspension and does not depend on the screen.
QCoro::Task<QList<PickerItem>> searchClients(std::shared_ptr<ClientRepository> repo, QString text)
{
    // Named before the await: g++ 12 releases a conditional's temporary in a co_await twice.
    std::optional<QString> search;
    // An empty box passes no search at all, which lists clients unfiltered instead of asking for
    // an empty match.
    if (!text.isEmpty())
        search = text;
    const Paged<ClientListItem> page = co_await repo->list(search);
    QList<PickerItem> items;
    for (const ClientListItem &c : page.items)
        items << PickerItem{c.id, c.fullName, clientPickerLine(c)};
    co_return items;
}

} // namespace

QCoro::Task<> CaseFormScreen::pickClient()
{
    QPointer<CaseFormScreen> guard(this);
    auto repo = m_container.read(clientRepositoryProvider);
    const PickerSearch search = [repo](QString text) { return searchClients(repo, std::move(text)); };
    const std::optional<PickerItem> chosen =
        co_await pickWithSearch(this, u"caseForm.clientPicker"_s, u"Müvekkil seçin"_s, u"Ad, telefon, e-posta…"_s,
                                u"Aramanıza uyan müvekkil bulunamadı."_s, search, m_clientId);
    // Closing the picker without a choice gives no value and leaves the earlier client in place.
    if (!guard || !chosen)
        co_return;
    m_clientId = chosen->id;
    // The picker's title is the client's full name, so fillClients finds it at once and needs no
    // look-up.
    m_currentClient = std::make_pair(chosen->id, chosen->title);
    m_clientError->hide();
    fillClients();
}

void CaseFormScreen::fillLawyers()
{
    const auto users = m_container.read(assignableUsersProvider);
    // Clearing and refilling moves the current index; blocked signals keep listeners from taking
    // that for a change by the user.
    QSignalBlocker block(m_lawyer);
    m_lawyer->clear();
    m_lawyer->addItem(u"Belirtilmedi"_s);
    bool currentListed = false;
    if (users.isData())
        for (const UserSummary &u : users.value()) {
            // Only partners and lawyers can be responsible for a case; users of other roles are
            // passed over.
            if (u.role != UserRole::ortak && u.role != UserRole::avukat)
                continue;
            m_lawyer->addItem(u.fullName, QVariant::fromValue(u.id));
            currentListed = currentListed || (m_currentLawyer && m_currentLawyer->id == u.id);
        }
    // The case's present lawyer is added when the loop did not list them, be it for a changed role
    // or a list not loaded yet. Otherwise the combo could not show who holds the case.
    if (m_currentLawyer && !currentListed)
        m_lawyer->addItem(m_currentLawyer->fullName, QVariant::fromValue(m_currentLawyer->id));
    const int index = m_lawyerId ? m_lawyer->findData(QVariant::fromValue(*m_lawyerId)) : 0;
    // Row 0, the "not stated" entry, serves both for no lawyer and for an id that has no row.
    m_lawyer->setCurrentIndex(index < 0 ? 0 : index);
}

void CaseFormScreen::refreshPickers()
{
    while (QLayoutItem *item = m_pickerSlot->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The old field may still be inside the tap that led here, so it is hidden now and
            // deleted once control returns to the event loop.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it does not delete the widget it held.
        delete item;
    }
    auto *category = new SheetSelectFieldBase(u"Hukuk alanı"_s, label(m_category),
                                              [this] { startDetached(pickCategory(), u"Hukuk alanı seçilemedi: "_s); });
    category->setObjectName(u"caseForm.category"_s);
    auto *status = new SheetSelectFieldBase(u"Durum"_s, label(m_status),
                                            [this] { startDetached(pickStatus(), u"Durum seçilemedi: "_s); });
    status->setObjectName(u"caseForm.status"_s);
    auto *date = new SheetSelectFieldBase(u"Açılış tarihi"_s, m_openedAt ? Fmt::date(*m_openedAt) : u"Seçilmedi"_s,
                                          [this] { startDetached(pickDate(), u"Tarih seçilemedi: "_s); });
    date->setObjectName(u"caseForm.openedAt"_s);
    for (QWidget *w : {static_cast<QWidget *>(category), static_cast<QWidget *>(status), static_cast<QWidget *>(date)})
        m_pickerSlot->addWidget(w);
}

QCoro::Task<> CaseFormScreen::pickCategory()
{
    QPointer<CaseFormScreen> guard(this);
    QList<CaseCategory> items;
    for (CaseCategory c : enumMembers<CaseCategory>)
        items << c;
    const auto labelOf = [](CaseCategory c) { return label(c); };
    const auto chosen = co_await pickFromSheet<CaseCategory>(this, u"Hukuk alanı"_s, items, m_category, labelOf);
    // The screen is tested before the choice, as m_category may be touched only while the screen
    // lives. A dismissed sheet changes nothing.
    if (!guard || !chosen)
        co_return;
    m_category = *chosen;
    refreshPickers();
}

QCoro::Task<> CaseFormScreen::pickStatus()
{
    QPointer<CaseFormScreen> guard(this);
    QList<CaseStatus> items;
    for (CaseStatus s : enumMembers<CaseStatus>)
        items << s;
    const auto labelOf = [](CaseStatus s) { return label(s); };
    const auto chosen = co_await pickFromSheet<CaseStatus>(this, u"Durum"_s, items, m_status, labelOf);
    if (!guard || !chosen)
        co_return;
    m_status = *chosen;
    refreshPickers();
}

QCoro::Task<> CaseFormScreen::pickDate()
{
    QPointer<CaseFormScreen> guard(this);
    const auto chosen = co_await pickDateTime(this, m_openedAt, false);
    if (!guard || !chosen)
        co_return;
    m_openedAt = *chosen;
    refreshPickers();
}

// Shows the messages together instead of stopping at the first one, so the user sees in one go
// what is missing.
bool CaseFormScreen::validate()
{
    bool ok = true;
    auto check = [&ok](FormField *f, const QString &message) {
        // Counted after trimming: "12 " has two characters left and fails, "123" passes.
        const bool bad = f->text().trimmed().size() < 3;
        f->setError(bad ? std::optional<QString>(message) : std::nullopt);
        ok = ok && !bad;
    };
    check(m_fileNumber, u"Dosya numarası girin."_s);
    check(m_title, u"Konu girin."_s);
    m_clientError->setText(u"Müvekkil seçin."_s);
    m_clientError->setVisible(!m_clientId);
    return ok && m_clientId;
}

void CaseFormScreen::startSubmit()
{
    // The button and Enter in five fields lead here, so a second press during a save ends quietly.
    if (m_saving)
        return;
    startDetached(submit(), u"Dosya kaydedilemedi: "_s);
}

QCoro::Task<> CaseFormScreen::submit()
{
    if (m_saving || !validate())
        co_return;
    if (!m_clientId) {
        showMessage(this, u"Müvekkil seçin."_s, true);
        co_return;
    }
    CaseInput input;
    input.fileNumber = m_fileNumber->text().trimmed();
    input.title = m_title->text().trimmed();
    input.clientId = *m_clientId;
    input.category = m_category;
    input.status = m_status;
    input.responsibleLawyerId = m_lawyerId;
    input.courtName = nullIfEmpty(m_court->text());
    input.courtFileNumber = nullIfEmpty(m_courtFileNumber->text());
    input.opposingParty = nullIfEmpty(m_opposingParty->text());
    input.description = nullIfEmpty(kit::fieldText(m_notes));
    input.openedAt = m_openedAt;

    QPointer<CaseFormScreen> guard(this);
    // Set before the first await, which closes the form to another save until this one has ended.
    m_saving = true;
    m_submit->setBusy(true);
    ProviderContainer *c = &m_container;
    auto repo = m_container.read(caseRepositoryProvider);
    const std::optional<qint64> id = m_id;
    // The action reports only success or failure to this method, so the new id travels through a
    // shared value. It stays valid even if the screen goes before the write ends.
    auto savedId = std::make_shared<qint64>(0);
    // Captures copies and a container link, not the screen, so the write and its invalidations can
    // finish after the screen is gone. The input is copied again on a call, leaving the captured
    // one whole.
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, id, input, savedId] {
        return saveCase(link, repo, id, input, savedId);
    };
    const bool ok = co_await runGuarded(this, action, id ? u"Dosya güncellendi."_s : u"Dosya açıldı."_s);
    if (!guard)
        co_return;
    // Also done after a failed save, so the user can correct the form and try again with the texts
    // still there.
    m_saving = false;
    m_submit->setBusy(false);
    if (!ok)
        co_return;
    // The fields still differ from their clean state after a save, so the watch over them is let
    // go before navigating away.
    m_changes->release();
    Router *router = Router::of(this);
    if (!router)
        co_return;
    if (id) {
        // An edit returns to the page it was opened from, if there is one to return to.
        if (router->canPop())
            router->pop();
    } else {
        // Going back from the new case skips the form.
        router->replace(u"/cases/"_s + QString::number(*savedId));
    }
}

} // namespace kovnel
