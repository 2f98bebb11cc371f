/*
 * Builds the form for a new or an existing client and sends what it holds to the client
 * repository. For an existing client the screen watches the detail provider, and showState() turns
 * its answers into the loading page, the error page or the form. The first good answer fills the
 * fields through prefill(), which then declares the form clean. A submit checks the name, gathers
 * the fields into a ClientInput and runs saveClient(), which invalidates the providers that hold
 * the old data. The page closes only after a successful save.
 */
#include "app/features/clients/client_form_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "app/data/case_providers.h"
#include "app/data/session_providers.h"
#include "app/features/cases/case_form_screen.h"
#include "app/routing/router.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/offline_banner.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kBusiness{0xe0af, "business"};
constexpr AppIcon kBadge{0xea67, "badge"};
constexpr AppIcon kContact{0xe0ba, "contacts"};
constexpr AppIcon kPhone{0xe0cd, "phone"};

// Everything is taken by value because the coroutine can go on after the screen that started it is
// gone. An exception from the repository leaves before the invalidations, so a failed save causes
// no reload.
QCoro::Task<> saveClient(ContainerLink link, std::shared_ptr<ClientRepository> repo, std::optional<qint64> id,
                         ClientInput input)
{
    if (id)
        co_await repo->update(*id, std::move(input));
    else
        co_await repo->create(std::move(input));
    // Asked for after the await and not before: the container may have gone while the repository
    // worked, and then there is nothing left to invalidate.
    ProviderContainer *c = link.get();
    if (!c)
        co_return;
    // Only an edit has a detail entry that is now out of date. The lists below change in both
    // cases, since a name or a new client shows in them.
    if (id)
        c->invalidate(clientDetailProvider(*id));
    c->invalidate(clientListProvider);
    c->invalidate(clientOptionsProvider);
}

QPlainTextEdit *textBox(int lines)
{
    auto *edit = new QPlainTextEdit;
    // Tab moves on to the next field instead of writing a tab character, as in the single-line
    // fields.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    // The height follows the font: with a line spacing of 17, two lines give 2 * 17 + 26 = 60
    // pixels.
    edit->setFixedHeight(lines * line + 26);
    return edit;
}

} // namespace

ClientFormScreen::ClientFormScreen(ProviderContainer &container, std::optional<qint64> id, QWidget *parent)
    : QWidget(parent), m_container(container), m_id(id)
{
    setObjectName(u"clientFormScreen"_s);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_form = buildForm();
    m_root->addWidget(m_form);
    m_states.emplace(m_root, m_form, u"clientForm"_s);
    // The chosen type lives in m_type and not in an input field, so it is handed over separately
    // as part of the state to compare.
    m_changes = new UnsavedChanges(this, [this] { return QVariantList{int(m_type)}; });
    // An empty new form is clean from the start. An edited one is declared clean in prefill(),
    // once the client's values are in the fields.
    if (!id)
        m_changes->markClean();
    if (id)
        container.watch(clientDetailProvider(*id), this, [this](const auto &) { showState(); });
}

// Makes the same fields in both modes; m_id decides only the title, the text of the button and
// whether the active row shows. It ends with setType(), which needs the type slot, the name, the
// identity and the contact box to exist.
QWidget *ClientFormScreen::buildForm()
{
    auto *page = new QWidget;
    page->setObjectName(u"clientForm"_s);
    QVBoxLayout *column = openedPageColumn(page, m_id ? u"Müvekkili düzenle"_s : u"Yeni müvekkil"_s);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(0);
    QWidget *body = column->parentWidget();

    // A slot of its own lets renderTypeSelector() replace the selector without touching the fields
    // below it.
    m_typeSlot = new QVBoxLayout;
    m_typeSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_typeSlot);
    column->addSpacing(18);
    m_name = new FormField(u"clientForm.name"_s, u"Ad soyad *"_s, std::nullopt, body);
    column->addWidget(m_name);
    column->addSpacing(14);
    m_identity = new FormField(u"clientForm.identity"_s, u"TC kimlik no"_s, kBadge, body);
    m_identity->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(m_identity);
    // The contact person, with its gap above, only for a company.
    m_contactBox = new QWidget(body);
    auto *contactColumn = new QVBoxLayout(m_contactBox);
    contactColumn->setContentsMargins(0, 14, 0, 0);
    m_contact = new FormField(u"clientForm.contact"_s, u"İrtibat kişisi"_s, kContact, m_contactBox);
    contactColumn->addWidget(m_contact);
    column->addWidget(m_contactBox);
    column->addSpacing(14);
    m_phone = new FormField(u"clientForm.phone"_s, u"Telefon"_s, kPhone, body);
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(m_phone);
    column->addSpacing(14);
    m_email = new FormField(u"clientForm.email"_s, u"E-posta"_s, AppIcons::mailOutline, body);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(m_email);
    column->addSpacing(14);
    m_address = textBox(2);
    column->addWidget(new LabelledControl(u"clientForm.address"_s, u"Adres"_s, m_address, body));
    column->addSpacing(14);
    m_notes = textBox(3);
    column->addWidget(new LabelledControl(u"clientForm.notes"_s, u"Notlar"_s, m_notes, body));

    m_activeRow = new QWidget(body);
    {
        auto *l = new QVBoxLayout(m_activeRow);
        l->setContentsMargins(0, 8, 0, 0);
        l->setSpacing(2);
        m_active = new QCheckBox(u"Aktif müvekkil"_s, m_activeRow);
        m_active->setObjectName(u"clientForm.active"_s);
        m_active->setChecked(true);
        l->addWidget(m_active);
        auto *hint = new KitText(u"Pasif müvekkiller listelerde görünmez."_s, AppText::caption, m_activeRow);
        hint->setContentsMargins(26, 0, 0, 0);
        l->addWidget(hint);
    }
    m_activeRow->setVisible(m_id.has_value());
    column->addWidget(m_activeRow);

    column->addSpacing(24);
    m_submit = new BusyButton(m_id ? u"Değişiklikleri kaydet"_s : u"Müvekkili kaydet"_s, false, body);
    m_submit->setObjectName(u"clientForm.submit"_s);
    connect(m_submit, &QPushButton::clicked, this, &ClientFormScreen::startSubmit);
    column->addWidget(m_submit);
    column->addStretch(1);
    // Enter submits from the single-line fields. The address and the notes are left out because
    // Enter starts a new line there.
    for (FormField *f : {m_name, m_identity, m_contact, m_phone, m_email})
        connect(f->edit(), &QLineEdit::returnPressed, this, &ClientFormScreen::startSubmit);
    setType(m_type);
    return page;
}

void ClientFormScreen::renderTypeSelector()
{
    // takeAt() hands over the layout item but not its widget. This can run inside the old
    // selector's own callback, so that widget is deleted later, and hidden now so that it isn't
    // seen beside the new one.
    while (QLayoutItem *item = m_typeSlot->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<SegmentItem<ClientType>> items{{AppIcons::personOutline, u"Gerçek kişi"_s, ClientType::gercekKisi},
                                               {kBusiness, u"Tüzel kişi"_s, ClientType::tuzelKisi}};
    auto *tabs = new SegmentTabs<ClientType>(items, m_type, [this](const ClientType &t) { setType(t); });
    tabs->setObjectName(u"clientForm.type"_s);
    tabs->items()[0]->setObjectName(u"clientForm.type:0"_s);
    tabs->items()[1]->setObjectName(u"clientForm.type:1"_s);
    m_typeSlot->addWidget(tabs);
}

void ClientFormScreen::setType(ClientType type)
{
    // Stored first, because renderTypeSelector() reads m_type to choose the selected segment.
    m_type = type;
    const bool company = type == ClientType::tuzelKisi;
    m_name->setLabel(company ? u"Şirket adı *"_s : u"Ad soyad *"_s);
    m_identity->setLabel(company ? u"Vergi no"_s : u"TC kimlik no"_s);
    // Hidden for a person, but what was typed stays and is sent.
    m_contactBox->setVisible(company);
    renderTypeSelector();
}

void ClientFormScreen::showState()
{
    if (!m_id) {
        m_form->show();
        return;
    }
    const auto detail = m_container.read(clientDetailProvider(*m_id));
    // An answer that carries both data and an error doesn't count as good: it falls through to the
    // tests below.
    if (detail.hasData() && !detail.isError()) {
        // Copied once: a later reload of the client leaves what the user typed alone.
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
    auto *page = new QWidget;
    QVBoxLayout *column = openedPageColumn(page, u"Müvekkili düzenle"_s);
    const qint64 id = *m_id;
    // Trying again only invalidates the provider; the watch set in the constructor brings the new
    // answer back to showState().
    column->addWidget(new ErrorView(detail.errorMessage(), [this, id] { m_container.invalidate(clientDetailProvider(id)); }), 1);
    m_states->showError(page);
}

// Absent values become empty texts here, and submit() turns empty texts back into absent ones.
// markClean() has to come last, or the copied values would count as the user's changes.
void ClientFormScreen::prefill(const ClientDetail &c)
{
    m_prefilled = true;
    m_name->setText(c.fullName);
    m_identity->setText(c.identityNumber.value_or(QString()));
    m_phone->setText(c.phone.value_or(QString()));
    m_email->setText(c.email.value_or(QString()));
    kit::setFieldText(m_address, c.address.value_or(QString()));
    m_contact->setText(c.contactPerson.value_or(QString()));
    kit::setFieldText(m_notes, c.notes.value_or(QString()));
    m_active->setChecked(c.isActive);
    setType(c.type);
    m_changes->markClean();
}

void ClientFormScreen::startSubmit()
{
    // Both the button and Enter lead here, so a second press during a save ends before another
    // task is started.
    if (m_saving)
        return;
    startDetached(submit(), u"Müvekkil kaydedilemedi: "_s);
}

QCoro::Task<> ClientFormScreen::submit()
{
    if (m_saving)
        co_return;
    // The name is the one required field. A name of spaces only is trimmed to nothing and refused,
    // and a later valid submit clears the error again.
    const bool blank = m_name->text().trimmed().isEmpty();
    m_name->setError(blank ? std::optional<QString>(u"İsim girin."_s) : std::nullopt);
    if (blank)
        co_return;
    ClientInput input;
    input.fullName = m_name->text().trimmed();
    input.type = m_type;
    input.identityNumber = nullIfEmpty(m_identity->text());
    input.phone = nullIfEmpty(m_phone->text());
    input.email = nullIfEmpty(m_email->text());
    input.address = nullIfEmpty(kit::fieldText(m_address));
    // Taken whatever the type, so text typed while "Tüzel kişi" was chosen is sent as well.
    input.contactPerson = nullIfEmpty(m_contact->text());
    input.notes = nullIfEmpty(kit::fieldText(m_notes));
    // A new client is always active: the switch is shown only when editing.
    input.isActive = m_id ? m_active->isChecked() : true;

    // The user may leave while the save runs. After the await no member may be touched until this
    // pointer has been tested.
    QPointer<ClientFormScreen> guard(this);
    m_saving = true;
    m_submit->setBusy(true);
    ProviderContainer *c = &m_container;
    auto repo = m_container.read(clientRepositoryProvider);
    const std::optional<qint64> id = m_id;
    // The action captures copies and not the screen, so the save can finish without it.
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, id, input] {
        return saveClient(link, repo, id, input);
    };
    const bool ok = co_await runGuarded(this, action, id ? u"Müvekkil güncellendi."_s : u"Müvekkil eklendi."_s);
    if (!guard)
        co_return;
    // Given back on failure as well, so the user can try again with the text still in the fields.
    m_saving = false;
    m_submit->setBusy(false);
    if (!ok)
        co_return;
    // The values are stored by now, so the watch for unsaved changes ends before the page is left.
    m_changes->release();
    if (Router *router = Router::of(this); router && router->canPop())
        router->pop();
}

} // namespace kovnel
