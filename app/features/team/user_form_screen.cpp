/*
 * Builds the form for adding or editing an employee and saves what was entered. Whether m_user
 * holds a person decides the mode: editing fills the fields, fixes the e-mail and adds the active
 * box. The save button leads through startSubmit() to submit(), which validates, gathers the input
 * before its first suspension and runs saveUser() under runGuarded(). A successful save
 * invalidates the staff lists and closes the page, while a failed one leaves the form ready for
 * another try.
 */
#include "app/features/team/user_form_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "app/data/team_providers.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/material_icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kFormBadge{0xea67, "badge"};
// Gives the order of the chips. setRole() matches m_chips to this array by index, so the two have
// to be filled in the same order.
constexpr UserRole kFormRoles[] = {UserRole::ortak, UserRole::avukat, UserRole::stajyer, UserRole::asistan,
                                   UserRole::mutfak};

// Makes an optional field that is empty or only spaces count as absent: "  " becomes nullopt, "
// Avukat " becomes "Avukat".
std::optional<QString> trimmedOrNull(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// An id means update, none means create. Everything arrives by value, so the save can end after
// the form has been closed, and the container is looked up only once the request is through. An
// exception skips the invalidations.
QCoro::Task<> saveUser(ContainerLink link, std::shared_ptr<UserRepository> repo, std::optional<qint64> id,
                       UserInput input)
{
    if (id)
        co_await repo->update(*id, std::move(input));
    else
        co_await repo->create(std::move(input));
    ProviderContainer *c = link.get();
    if (!c)
        co_return;
    c->invalidate(usersProvider(true));
    c->invalidate(usersProvider(false));
    c->invalidate(teamWorkloadProvider);
    c->invalidate(assignableUsersProvider);
}

} // namespace

// There is no default branch, so a compiler can warn when a role is missing here. Such a role
// would get an empty description.
QString roleDescription(UserRole role)
{
    switch (role) {
    case UserRole::ortak:
        return u"Her şeyi görür, çalışan ekler, yetki düzenler."_s;
    case UserRole::avukat:
        return u"Herkese iş verir, dosya ve müvekkil yönetir, raporları görür."_s;
    case UserRole::stajyer:
        return u"Kendisine verilen işleri yürütür; işleri avukat onayıyla kapanır."_s;
    case UserRole::asistan:
        return u"Dosyaları görür, müvekkil ve duruşma kaydı girer; asistan ve mutfağa iş verebilir."_s;
    case UserRole::mutfak:
        return u"Yalnızca kendisine verilen işleri görür."_s;
    }
    return {};
}

// The widgets setRole() touches, namely the chips, the description and the bar number box, must
// exist before it is called near the end. The clean mark comes last, after the fields have been
// filled from the user.
UserFormScreen::UserFormScreen(ProviderContainer &container, std::optional<AppUser> user, QWidget *parent)
    : QWidget(parent), m_container(container), m_user(std::move(user))
{
    setObjectName(u"userFormScreen"_s);
    const bool editing = m_user.has_value();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    root->addWidget(page);
    QVBoxLayout *column = openedPageColumn(page, editing ? u"Çalışanı düzenle"_s : u"Yeni çalışan"_s);
    if (auto *bar = page->findChild<WideTopBar *>())
        bar->titleText()->setObjectName(u"pageTitle"_s);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(0);
    QWidget *body = column->parentWidget();

    m_fullName = new FormField(u"kullanici.ad"_s, u"Ad soyad *"_s, std::nullopt, body);
    m_fullName->edit()->setPlaceholderText(u"Av. Elif Şahin"_s);
    column->addWidget(m_fullName);
    column->addSpacing(18);

    TextStyle bold = AppText::body;
    bold.weight = 700;
    column->addWidget(new KitText(u"Görev"_s, bold, body));
    column->addSpacing(8);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (UserRole r : kFormRoles) {
        auto *chip = new QPushButton(label(r), body);
        chip->setObjectName(u"kullanici.rol:"_s + toApi(r));
        chip->setProperty("kind", u"chip"_s);
        // Clicking the chip that is already checked would toggle it off. setRole() runs on each
        // click and sets the checked state of all chips again, so exactly one stays on.
        chip->setCheckable(true);
        chip->setAutoExclusive(false);
        connect(chip, &QPushButton::clicked, this, [this, r] { setRole(r); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);
    column->addSpacing(8);
    m_roleText = new KitText(QString(), AppText::small, body);
    m_roleText->setColor(AppColors::muted);
    m_roleText->setObjectName(u"kullanici.rolAciklama"_s);
    m_roleText->setMaxLines(3);
    column->addWidget(m_roleText);
    column->addSpacing(18);

    m_email = new FormField(u"kullanici.eposta"_s, u"E-posta (giriş için) *"_s, AppIcons::mailOutline, body);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    // The field is filled but hidden and left out of the column; submit() still reads the
    // unchanged address from it. The visible row is for display only.
    if (editing) {
        m_email->setText(m_user->email);
        m_email->hide();
        AppRowOptions o;
        o.leading = new KitIcon(AppIcons::mailOutline, 20, AppColors::muted);
        o.subtitle = u"Giriş e-postası değiştirilemez"_s;
        auto *fixed = new AppRowGroup({new AppRow(m_user->email, o)});
        fixed->setObjectName(u"kullanici.epostaSabit"_s);
        column->addWidget(fixed);
    } else {
        column->addWidget(m_email);
    }
    column->addSpacing(14);
    m_title = new FormField(u"kullanici.unvan"_s, u"Unvan"_s, std::nullopt, body);
    m_title->edit()->setPlaceholderText(u"Kıdemli Avukat, Ofis Sekreteri…"_s);
    column->addWidget(m_title);
    column->addSpacing(14);
    m_phone = new FormField(u"kullanici.telefon"_s, u"Telefon"_s, MaterialIcons::phone, body);
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(m_phone);
    // The box carries the gap above the field as its own margin, so hiding it for a role without a
    // bar number leaves no empty space behind.
    m_barBox = new QWidget(body);
    auto *barColumn = new QVBoxLayout(m_barBox);
    barColumn->setContentsMargins(0, 14, 0, 0);
    m_barNumber = new FormField(u"kullanici.baro"_s, u"Baro sicil no"_s, kFormBadge, m_barBox);
    barColumn->addWidget(m_barNumber);
    column->addWidget(m_barBox);

    // Exists only when editing. For a new employee m_active stays null, and submit() then sends
    // the account as active.
    if (editing) {
        column->addSpacing(14);
        m_active = new QCheckBox(u"Hesap aktif"_s, body);
        m_active->setObjectName(u"kullanici.aktif"_s);
        m_active->setChecked(m_user->isActive);
        column->addWidget(m_active);
        auto *hint = new KitText(u"Kapalı hesap giriş yapamaz."_s, AppText::caption, body);
        hint->setContentsMargins(26, 0, 0, 0);
        column->addWidget(hint);
    }
    column->addSpacing(24);
    m_submit = new BusyButton(editing ? u"Değişiklikleri kaydet"_s : u"Çalışanı ekle"_s, false, body);
    m_submit->setObjectName(u"kullanici.kaydet"_s);
    connect(m_submit, &QPushButton::clicked, this, &UserFormScreen::startSubmit);
    column->addWidget(m_submit);
    column->addStretch(1);

    if (editing) {
        m_fullName->setText(m_user->fullName);
        m_title->setText(m_user->title.value_or(QString()));
        m_phone->setText(m_user->phone.value_or(QString()));
        m_barNumber->setText(m_user->barNumber.value_or(QString()));
        m_role = m_user->role;
    }
    setRole(m_role);
    // The role lives in a member and not in an input field, so it is handed over separately
    // through the callback.
    m_changes = new UnsavedChanges(this, [this] { return QVariantList{int(m_role)}; });
    m_changes->markClean();
}

// Brings chips, description and bar number box in line with the role. Only the chosen chip gets a
// style of its own, with its tone at 18 % opacity as the background; an empty style sheet returns
// the others to the shared look.
void UserFormScreen::setRole(UserRole role)
{
    m_role = role;
    for (int i = 0; i < m_chips.size(); ++i) {
        const bool on = kFormRoles[i] == role;
        QPushButton *chip = m_chips.at(i);
        chip->setChecked(on);
        const QColor tone = roleColor(kFormRoles[i]).resolved();
        QColor fill = tone;
        fill.setAlphaF(0.18);
        chip->setStyleSheet(on ? u"QPushButton { background: %1; color: %2; border-color: %2; }"_s.arg(
                                     fill.name(QColor::HexArgb), tone.name())
                               : QString());
    }
    m_roleText->setText(roleDescription(role));
    // Hidden for roles without a bar number, but what was typed stays and is sent.
    m_barBox->setVisible(role == UserRole::ortak || role == UserRole::avukat || role == UserRole::stajyer);
}

bool UserFormScreen::validate()
{
    bool ok = true;
    if (m_fullName->text().trimmed().size() < 3) {
        m_fullName->setError(u"Ad soyad girin."_s);
        ok = false;
    } else {
        m_fullName->setError(std::nullopt);
    }
    if (!m_user) {
        const QString mail = m_email->text().trimmed();
        std::optional<QString> error;
        if (mail.isEmpty())
            error = u"E-posta girin."_s;
        else if (!mail.contains(u'@') || !mail.contains(u'.'))
            error = u"Geçerli bir e-posta girin."_s;
        m_email->setError(error);
        ok = ok && !error;
    }
    return ok;
}

// Drops further clicks while a save is running; m_saving stays set until the answer is there.
void UserFormScreen::startSubmit()
{
    if (m_saving)
        return;
    startDetached(submit(), u"Çalışan kaydedilemedi: "_s);
}

QCoro::Task<> UserFormScreen::submit()
{
    if (m_saving || !validate())
        co_return;
    UserInput input;
    input.fullName = m_fullName->text().trimmed();
    input.role = m_role;
    input.email = m_email->text().trimmed();
    input.title = trimmedOrNull(m_title->text());
    input.phone = trimmedOrNull(m_phone->text());
    input.barNumber = trimmedOrNull(m_barNumber->text());
    input.isActive = m_active ? m_active->isChecked() : true;

    // The page can be closed while the request runs. After the await the guard has to be checked
    // before m_saving or the button is touched.
    QPointer<UserFormScreen> guard(this);
    m_saving = true;
    m_submit->setBusy(true);
    ProviderContainer *c = &m_container;
    auto repo = m_container.read(userRepositoryProvider);
    const std::optional<qint64> id = m_user ? std::optional<qint64>(m_user->id) : std::nullopt;
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, id, input] {
        return saveUser(link, repo, id, input);
    };
    const bool ok = co_await runGuarded(
        this, action,
        id ? u"Bilgiler güncellendi."_s : u"Çalışan eklendi; şifresini belirlemesi için e-postasına davet gönderildi."_s);
    if (!guard)
        co_return;
    // Reset after success and failure alike, so a failed save leaves the entries in place and the
    // button usable.
    m_saving = false;
    m_submit->setBusy(false);
    if (!ok)
        co_return;
    // Released before the page is popped, since the entries are saved by now. If there is no page
    // to go back to, the form simply stays open.
    m_changes->release();
    if (Router *router = Router::of(this); router && router->canPop())
        router->pop();
}

} // namespace kovnel
