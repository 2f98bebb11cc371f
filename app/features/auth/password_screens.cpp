/*
 * Builds two password forms and sends the chosen password through the auth controller's
 * changePassword. The forced form takes the current password from the controller when it still
 * holds it and otherwise asks for it, and it redraws a live checklist on each edit. The ordinary
 * form asks for the current password and leaves its page on success. In both, submit() runs
 * validate(), sets the busy state, copies the texts and awaits runGuarded, then touches the screen
 * again only if it still exists. The busy flag keeps a second submit from starting during the
 * first.
 */
#include "app/features/auth/password_screens.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "app/data/session_providers.h"
#include "app/routing/router.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// One line of the checklist: a green check when met, a small hollow circle when not.
class RuleRow : public QWidget {
public:
    RuleRow(const QString &label, bool met, QWidget *parent) : QWidget(parent), m_label(label), m_met(met)
    {
        // The height is fixed because the row paints itself and has no layout to derive a size
        // from. The accessible name is needed for the same reason: painted text is not exposed to
        // screen readers.
        setFixedHeight(24);
        setAccessibleName(label);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Set once by the constructor. A change of state is shown by replacing the row in
    // rebuildRules(), not by changing these fields.
    QString m_label;
    bool m_met;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With the fixed height of 24 this is 12, so the 16 px icon runs from 4 to 20.
        const qreal cy = height() / 2.0;
        if (m_met) {
            kit::paintIcon(p, MaterialIcons::check, QRectF(0, cy - 8, 16, 16), 16, AppColors::success.resolved());
        } else {
            p.setPen(QPen(AppColors::faint.resolved(), 1.5));
            p.setBrush(Qt::NoBrush);
            // Centred at x = 8, the middle of the 16 px slot the check icon uses, so the mark does
            // not shift sideways when a rule becomes met.
            p.drawEllipse(QPointF(8, cy), 5.25, 5.25);
        }
        const QFont f = kit::styleFont(AppText::small, 13, m_met ? 600 : 500);
        p.setFont(f);
        p.setPen((m_met ? AppColors::slate : AppColors::faint).resolved());
        // The text starts at 26, which leaves 10 px after the 16 px mark in either state.
        p.drawText(QRectF(26, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }
};

// The page of the forced password step: the dark background with a centred card; it eats the
// back key, since the step cannot be skipped.
class DarkPage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppColors::inkPanel.resolved());
    }
};

} // namespace

// ---- SetPasswordScreen ---------------------------------------------------------------------

SetPasswordScreen::SetPasswordScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"setPasswordScreen"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new DarkPage(this);
    root->addWidget(page);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new KitScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The viewport and the holder inside it would otherwise paint their own background over the
    // dark page behind them.
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    pageLayout->addWidget(scroll);
    // Created without a parent: setWidget() below hands it to the scroll area, which then owns it.
    auto *holder = new QWidget;
    auto *centre = new QVBoxLayout(holder);
    centre->setContentsMargins(20, 32, 20, 32);
    scroll->setWidget(holder);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    column->addWidget(new TintIcon(MaterialIcons::lock, AppColors::accent, AppColors::accentSoft, 48, content), 0,
                      Qt::AlignLeft);
    column->addSpacing(16);
    auto *title = new KitText(u"Lütfen kendinize bir şifre belirleyin"_s, AppText::heading.withSize(21), content);
    title->setMaxLines(3);
    column->addWidget(title);
    column->addSpacing(8);
    // Read once while building. It decides the explanation's wording and whether the one-time
    // field is shown.
    const bool held = heldPassword().has_value();
    auto *explanation = new KitText(
        held ? u"Size verilen tek kullanımlık şifreyle giriş yaptınız. Devam edebilmek için kendi şifrenizi "
               "oluşturmanız gerekiyor."_s
             : u"Size verilen tek kullanımlık şifreyle giriş yaptınız. Devam edebilmek için önce o şifreyi, sonra "
               "kendi şifrenizi yazın."_s,
        AppText::body.withColor(AppColors::muted), content);
    explanation->setObjectName(u"explanation"_s);
    explanation->setMaxLines(6);
    column->addWidget(explanation);
    column->addSpacing(20);

    m_oneTime = new FormField(u"oneTimeField"_s, u"Tek kullanımlık şifre"_s, MaterialIcons::lock, content);
    m_new = new FormField(u"newField"_s, u"Yeni şifre"_s, MaterialIcons::lock, content);
    m_repeat = new FormField(u"repeatField"_s, u"Yeni şifre (tekrar)"_s, MaterialIcons::lock, content);
    // One flag serves the three fields: the callback flips it and applies it to each, so they are
    // hidden or readable together. It starts as true, which matches the setHidden(true) in the
    // loop below.
    m_new->makePassword([this] {
        m_sifreGizli = !m_sifreGizli;
        for (FormField *f : {m_oneTime, m_new, m_repeat})
            f->setHidden(m_sifreGizli);
    });
    for (FormField *f : {m_oneTime, m_new, m_repeat}) {
        f->setHidden(true);
        column->addWidget(f);
        column->addSpacing(14);
    }
    // The field is only hidden, not left out, so the loops, the Enter chain and currentPassword()
    // can use the pointer in both cases.
    m_oneTime->setVisible(!held);
    // Enter walks down the form: one-time password, new password, repeat, and from the last field
    // it submits.
    connect(m_oneTime->edit(), &QLineEdit::returnPressed, this, [this] { m_new->edit()->setFocus(); });
    connect(m_new->edit(), &QLineEdit::returnPressed, this, [this] { m_repeat->edit()->setFocus(); });
    connect(m_repeat->edit(), &QLineEdit::returnPressed, this,
            [this] { startDetached(submit(), u"Şifre belirlenemedi: "_s); });
    // All three fields are watched because the rules compare them: editing the one-time password
    // can change the third rule, and editing the repeat changes the fourth.
    for (FormField *f : {m_oneTime, m_new, m_repeat})
        connect(f->edit(), &QLineEdit::textChanged, this, &SetPasswordScreen::rebuildRules);

    m_rules = new QWidget(content);
    m_rules->setObjectName(u"rules"_s);
    auto *rules = new QVBoxLayout(m_rules);
    rules->setContentsMargins(2, 0, 0, 0);
    rules->setSpacing(2);
    column->addWidget(m_rules);
    column->addSpacing(18);

    m_submit = new BusyButton(u"Şifremi belirle ve devam et"_s, false, content);
    m_submit->setObjectName(u"submitButton"_s);
    connect(m_submit, &QPushButton::clicked, this, [this] { startDetached(submit(), u"Şifre belirlenemedi: "_s); });
    column->addWidget(m_submit);
    column->addSpacing(14);
    auto *infoRow = new QHBoxLayout;
    infoRow->setSpacing(8);
    infoRow->addWidget(new KitIcon(MaterialIcons::info, 16, AppColors::faint, content));
    infoRow->addWidget(new KitText(u"Bu adım atlanamaz."_s, AppText::small, content), 1);
    column->addLayout(infoRow);
    column->addSpacing(6);
    m_signOut = formLink(u"Çıkış yap"_s, u"signOutButton"_s, false, content);
    connect(m_signOut, &QPushButton::clicked, this, [this] { startDetached(signOut(), u"Çıkış yapılamadı: "_s); });
    column->addWidget(m_signOut, 0, Qt::AlignHCenter);

    auto *card = new AppCard(content, AppCard::Options{QMargins(22, 22, 22, 18)});
    card->setMaximumWidth(420);
    // Equal stretches above and below centre the card on a tall window. On a low one they shrink
    // to nothing and the scroll area takes over.
    centre->addStretch();
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch();
    // Draws the checklist for the empty form. It has to come after the fields and the layout of
    // m_rules exist, since it reads the former and fills the latter.
    rebuildRules();
}

std::optional<QString> SetPasswordScreen::heldPassword() const
{
    return m_container.read(authControllerProvider)->heldPassword();
}

// The password held by the controller wins. The field's text counts only when none is held, and it
// is then taken as typed, without trimming.
QString SetPasswordScreen::currentPassword() const { return heldPassword().value_or(m_oneTime->text()); }

// Computed from the fields at the moment of the call, nothing is cached. The second rule is met
// when sifreHatasi() has no objection. The last two also need a non-empty password: in an
// untouched form both new fields are empty and therefore equal, yet "İki alan da aynı" must stay
// open.
QList<QPair<QString, bool>> SetPasswordScreen::rules() const
{
    const QString pw = m_new->text();
    return {
        {u"En az 8 karakter"_s, pw.size() >= 8},
        {u"En az bir harf ve bir rakam"_s, !sifreHatasi(pw).has_value()},
        {u"Size verilen şifreden farklı"_s, !pw.isEmpty() && pw != currentPassword()},
        {u"İki alan da aynı"_s, !pw.isEmpty() && pw == m_repeat->text()},
    };
}

void SetPasswordScreen::rebuildRules()
{
    // Only direct children are collected, so no widget is deleted both by itself and through its
    // parent. The layout is not a QWidget, so it survives, and deleted rows drop out of it by
    // themselves.
    qDeleteAll(m_rules->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    int i = 0;
    for (const auto &[label, met] : rules()) {
        auto *row = new RuleRow(label, met, m_rules);
        // The name carries position and state, for example "rule0:met" or "rule2:open".
        row->setObjectName(u"rule"_s + QString::number(i++) + (met ? u":met"_s : u":open"_s));
        m_rules->layout()->addWidget(row);
    }
}

// Checks every field before returning, so all errors appear in one go. setError() is also called
// with an empty value for a field that passes, which replaces an error from an earlier attempt.
bool SetPasswordScreen::validate()
{
    bool ok = true;
    const bool held = heldPassword().has_value();
    std::optional<QString> oneTime;
    if (!held && m_oneTime->text().isEmpty())
        oneTime = u"Size verilen şifreyi yazın."_s;
    m_oneTime->setError(oneTime);
    ok &= !oneTime;
    std::optional<QString> fresh = sifreHatasi(m_new->text());
    // The comparison runs only when sifreHatasi() found nothing, so its message is not overwritten
    // by this one.
    if (!fresh && m_new->text() == currentPassword())
        fresh = u"Size verilen şifreden farklı bir şifre seçin."_s;
    m_new->setError(fresh);
    ok &= !fresh;
    std::optional<QString> repeat;
    if (m_repeat->text() != m_new->text())
        repeat = u"İki şifre aynı değil."_s;
    m_repeat->setError(repeat);
    ok &= !repeat;
    return ok;
}

// Signing out is disabled too, so it cannot be started from here while the password change is
// running.
void SetPasswordScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
    m_signOut->setEnabled(!busy);
}

QCoro::Task<> SetPasswordScreen::submit()
{
    if (m_busy || !validate())
        co_return;
    // The screen may be destroyed while the change is awaited. The guard then turns null and the
    // members are left alone.
    QPointer<SetPasswordScreen> guard(this);
    setBusy(true);
    auto auth = m_container.read(authControllerProvider);
    const QString current = currentPassword();
    const QString fresh = m_new->text();
    // The lambda owns copies of the controller handle and both passwords, so edits made during the
    // request have no effect on it.
    std::function<QCoro::Task<>()> action = [auth, current, fresh] { return auth->changePassword(current, fresh); };
    // The result is not used: whether it worked or not, this method only lifts the busy state and
    // leaves navigation to others.
    co_await runGuarded(this, action, u"Şifreniz belirlendi."_s);
    if (guard)
        setBusy(false);
}

// Nothing of the screen is touched after the await, so no guard is needed here.
QCoro::Task<> SetPasswordScreen::signOut()
{
    auto auth = m_container.read(authControllerProvider);
    co_await auth->signOut();
}

// ---- ChangePasswordScreen ------------------------------------------------------------------

ChangePasswordScreen::ChangePasswordScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"changePasswordScreen"_s);
    QVBoxLayout *column = openedPageColumn(this, u"Şifre değiştir"_s);
    // The fields are created with the widget that carries the column's layout as their parent.
    QWidget *list = column->parentWidget();
    m_current = new FormField(u"currentField"_s, u"Mevcut şifre"_s, std::nullopt, list);
    m_new = new FormField(u"newField"_s, u"Yeni şifre"_s, std::nullopt, list);
    m_new->setGuidance(u"En az 8 karakter, bir harf ve bir rakam"_s);
    m_repeat = new FormField(u"repeatField"_s, u"Yeni şifre (tekrar)"_s, std::nullopt, list);
    for (FormField *f : {m_current, m_new, m_repeat}) {
        f->edit()->setEchoMode(QLineEdit::Password);
        column->addWidget(f);
    }
    m_submit = new BusyButton(u"Şifreyi değiştir"_s, false, list);
    m_submit->setObjectName(u"submitButton"_s);
    column->addSpacing(6);
    column->addWidget(m_submit);
    column->addStretch();
    connect(m_submit, &QPushButton::clicked, this,
            [this] { startDetached(submit(), u"Şifre değiştirilemedi: "_s); });
    // Created once the fields exist and marked clean at once, so the empty form is the state that
    // counts as unchanged.
    m_changes = new UnsavedChanges(this);
    m_changes->markClean();
}

// Works out the three errors independently and shows them together; the form passes only when none
// of them is set.
bool ChangePasswordScreen::validate()
{
    std::optional<QString> current;
    if (m_current->text().isEmpty())
        current = u"Mevcut şifrenizi girin."_s;
    m_current->setError(current);
    const std::optional<QString> fresh = sifreHatasi(m_new->text());
    m_new->setError(fresh);
    std::optional<QString> repeat;
    if (m_repeat->text() != m_new->text())
        repeat = u"Şifreler aynı değil."_s;
    m_repeat->setError(repeat);
    return !current && !fresh && !repeat;
}

void ChangePasswordScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
}

QCoro::Task<> ChangePasswordScreen::submit()
{
    if (m_busy || !validate())
        co_return;
    QPointer<ChangePasswordScreen> guard(this);
    setBusy(true);
    auto auth = m_container.read(authControllerProvider);
    const QString current = m_current->text();
    const QString fresh = m_new->text();
    std::function<QCoro::Task<>()> action = [auth, current, fresh] { return auth->changePassword(current, fresh); };
    const bool ok = co_await runGuarded(this, action, u"Şifreniz değiştirildi."_s);
    // The guard is tested before anything else, as even setBusy() would write to a destroyed
    // screen.
    if (!guard)
        co_return;
    setBusy(false);
    // After a failure the page stays open with the typed texts in place, ready for another try.
    if (!ok)
        co_return;
    // The fields still hold the typed passwords at this point, so the tracker is released before
    // the page is popped.
    m_changes->release();
    if (Router *router = Router::of(this); router && router->canPop())
        router->pop();
}

} // namespace kovnel
