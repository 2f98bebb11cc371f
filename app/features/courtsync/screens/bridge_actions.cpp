/*
 * Creates, re-keys and removes bridge accounts for the court screens. Each public action is a
 * coroutine that asks the user first, calls the repository through runGuarded, then invalidates
 * the account and status providers. Creating and re-keying end by showing the issued key, which
 * travels from the call to the dialog in a shared optional that is emptied before the dialog
 * opens. The calling widget and the container can both disappear during an await, so they are held
 * as a QPointer and a ContainerLink and looked up again before use.
 */
#include "app/features/courtsync/screens/bridge_actions.h"

#include "app/core/container_link.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/themed_style.h"
#include "app/data/court_sync_providers.h"
#include "app/data/team_providers.h"
#include "app/features/courtsync/screens/court_dialogs.h"
#include "app/features/courtsync/screens/court_widgets.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_scroll.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// runGuarded takes a call without a result, so the issued key is handed back through `out`, which
// stays empty if the call throws. This is a free coroutine rather than a coroutine lambda because
// its parameters are copied into its own frame, whereas a lambda's captures live only as long as
// the lambda object. The same holds for the two calls below.
QCoro::Task<> createBridgeCall(std::shared_ptr<CourtSyncRepository> repo, QString name, std::optional<qint64> userId,
                               std::shared_ptr<std::optional<CourtSyncToken>> out)
{
    *out = co_await repo->createAccount(std::move(name), userId);
}

QCoro::Task<> rotateBridgeCall(std::shared_ptr<CourtSyncRepository> repo, qint64 id,
                               std::shared_ptr<std::optional<CourtSyncToken>> out)
{
    *out = co_await repo->rotateToken(id);
}

QCoro::Task<> revokeBridgeCall(std::shared_ptr<CourtSyncRepository> repo, qint64 id) { co_await repo->revokeAccount(id); }

// Makes a wrapping label that shows its text literally, so a bridge or user name holding something
// like <b> appears as typed instead of being read as rich text. Wrapping makes the height depend
// on the width, which is why the sheet and the dialog here are measured for a given width.
QLabel *plainText(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    style.applyTo(l);
    return l;
}

// One user to choose in the form: avatar and name on a pill, filled when chosen.
class UserChoiceChip final : public Tappable {
public:
    // The name's weight and colour are fixed here from `selected`, so a change of choice needs a
    // new chip; renderChips rebuilds them all for that reason.
    UserChoiceChip(const UserSummary &user, bool selected, QWidget *parent) : Tappable(parent)
    {
        setSelectable(true);
        setSelected(selected);
        setAccessibleName(user.fullName);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6, 5, 12, 5);
        row->setSpacing(7);
        auto *avatar = new UserAvatar(user, 11, this);
        // The avatar and the name let mouse events through, so a press anywhere on the pill
        // reaches the chip itself.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(avatar);
        auto *name = new KitText(user.fullName, AppText::small.withWeight(selected ? 700 : 600)
                                                    .withColor(selected ? AppColors::accent : AppColors::ink), this);
        name->setSingleLine(true);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name);
    }

protected:
    // Paints from back to front: the filled pill, the interaction tint, then the focus ring, so
    // that the fill never covers the other two.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset keeps the one pixel outline inside the widget. A chip 34 high gives
        // a rectangle 33 high and a radius of 16.5, so the ends are full half circles.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = r.height() / 2;
        p.setPen(QPen(isSelected() ? AppColors::accent.resolved() : AppColors::line.resolved(), 1));
        p.setBrush(isSelected() ? AppColors::accentSoft.resolved() : AppColors::surface.resolved());
        kit::drawRoundedRect(p, r, radius);
        paintInteraction(p, r, radius, AppColors::ink.resolved());
        if (showsFocusRing())
            kit::paintFocusRing(p, r, radius);
    }
};

} // namespace

// ---- the form -------------------------------------------------------------------------------

BridgeFormSheet::BridgeFormSheet(std::vector<UserSummary> users, QWidget *parent)
    : QWidget(parent), m_users(std::move(users))
{
    setObjectName(u"bridgeForm"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(plainText(u"Yeni köprü"_s, AppText::heading, this));
    column->addSpacing(4);
    column->addWidget(plainText(u"Ofis bilgisayarında çalışan ajan bu anahtarla bağlanır."_s,
                                AppText::small.withColor(AppColors::faint), this));
    column->addSpacing(16);
    column->addWidget(plainText(u"Köprü adı"_s, AppText::small.withWeight(700).withColor(AppColors::muted), this));
    column->addSpacing(6);
    // Starts with a usable name, so the form can be submitted without typing.
    m_name = new QLineEdit(u"Ofis bilgisayarı"_s, this);
    m_name->setObjectName(u"bridgeName"_s);
    m_name->setPlaceholderText(u"Örn. Ofis PC – Ali e-imza"_s);
    m_name->setAccessibleName(u"Köprü adı"_s);
    column->addWidget(m_name);
    // Every sentence begins with a capital: the first letter typed into an empty field, or
    // after a full stop, is raised the Turkish way.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited comes after the change, so the character just typed stands right before the
        // cursor. With "ofis. i" and the cursor at 7, `before` trims to "ofis." and the typed
        // letter is "i", so the text becomes "ofis. İ".
        const int cursor = m_name->cursorPosition();
        if (cursor < 1 || cursor > text.size())
            return;
        const QString before = text.left(cursor - 1).trimmed();
        const QChar typed = text.at(cursor - 1);
        if (!typed.isLower() || !(before.isEmpty() || before.endsWith(u'.') || before.endsWith(u'!') || before.endsWith(u'?')))
            return;
        // QString::toUpper ignores the locale and would turn "i" into "I"; Turkish needs the
        // dotted "İ". The dotless "ı" already becomes "I" through toUpper.
        const QString upper = typed == u'i' ? u"İ"_s : QString(typed).toUpper();
        // setText emits textChanged but not textEdited, so this handler does not call itself,
        // while the submit button still follows the new text. It also moves the cursor to the end,
        // hence the restored position; otherwise typing in the middle of a name would jump.
        m_name->setText(text.left(cursor - 1) + upper + text.mid(cursor));
        m_name->setCursorPosition(cursor);
    });
    column->addSpacing(18);
    column->addWidget(plainText(u"Kimin adına çalışacak"_s, AppText::title, this));
    column->addSpacing(4);
    column->addWidget(plainText(u"E-imza kimin ise o avukatı seçin. Boş bırakırsanız kendi adınıza kurulur."_s,
                                AppText::small.withColor(AppColors::faint), this));
    column->addSpacing(10);
    m_chips = new QWidget(this);
    m_chips->setObjectName(u"bridgeUsers"_s);
    // The layout has to be on m_chips before renderChips runs, since that method clears and fills
    // m_chips->layout().
    new ChipWrapLayout(m_chips, 8);
    column->addWidget(m_chips);
    renderChips();
    column->addSpacing(20);

    m_submit = new QPushButton(u"Anahtar üret"_s, this);
    m_submit->setObjectName(u"bridgeSubmit"_s);
    m_submit->setMinimumHeight(46);
    setThemedIcon(m_submit, CourtIcons::key, AppColors::onPrimary, 18);
    column->addWidget(m_submit);
    // A name of spaces alone counts as empty, because result() trims it: "   " leaves the button
    // disabled.
    const auto follow = [this] { m_submit->setEnabled(!m_name->text().trimmed().isEmpty()); };
    connect(m_name, &QLineEdit::textChanged, this, follow);
    // textChanged reports only later changes, so the button's first state is set by hand.
    follow();
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (!m_name->text().trimmed().isEmpty())
            Q_EMIT submitted();
    });
}

// Rebuilds the whole row of chips from m_users and m_chosen; it runs once on construction and
// again after each tap. With nobody chosen, m_chosen equals no id and every chip is drawn
// unselected.
void BridgeFormSheet::renderChips()
{
    clearLayout(m_chips->layout());
    for (const UserSummary &user : m_users) {
        auto *chip = new UserChoiceChip(user, m_chosen == user.id, m_chips);
        chip->setObjectName(u"bridgeUser:"_s + QString::number(user.id));
        // The tap handler keeps the id by value, so it does not depend on the loop's reference
        // into m_users.
        const qint64 id = user.id;
        chip->setOnTap([this, id] {
            // Choosing the chosen user again leaves nobody chosen.
            m_chosen = m_chosen == id ? std::nullopt : std::optional<qint64>(id);
            renderChips();
        });
        m_chips->layout()->addWidget(chip);
    }
}

// An empty user is a valid answer and is passed on to createAccount as it is; the form tells the
// user that the bridge is then set up in their own name.
std::pair<QString, std::optional<qint64>> BridgeFormSheet::result() const { return {m_name->text().trimmed(), m_chosen}; }

// ---- the key dialog -------------------------------------------------------------------------

BridgeTokenDialog::BridgeTokenDialog(QWidget *parent, const CourtSyncToken &token) : QDialog(parent)
{
    setObjectName(u"bridgeToken"_s);
    setWindowTitle(u"Köprü anahtarı"_s);
    // The dialog deletes itself on closing, so showBridgeToken does not delete it and holds it
    // only through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(plainText(u"Köprü anahtarı"_s, AppText::heading, this));
    auto *who = plainText(token.account.name + u" · "_s + token.account.user.fullName + u" adına"_s,
                          AppText::small.withColor(AppColors::faint), this);
    who->setObjectName(u"bridgeTokenAccount"_s);
    layout->addWidget(who);

    auto *box = new QFrame(this);
    box->setObjectName(u"bridgeTokenBox"_s);
    // The rule names the object because QLabel is itself a QFrame: a bare QFrame selector would
    // also give the background and rounded corners to the label inside. The warning box below does
    // the same.
    box->setStyleSheet(u"QFrame#bridgeTokenBox { background: %1; border-radius: 10px; }"_s.arg(cssColor(AppColors::surfaceHigh)));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    auto *key = new QLabel(token.token, box);
    key->setObjectName(u"bridgeTokenText"_s);
    key->setTextFormat(Qt::PlainText);
    key->setWordWrap(true);
    // Selectable by mouse and keyboard, so the key can also be copied without the button.
    key->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    key->setFont(mono);
    key->setStyleSheet(u"color: %1;"_s.arg(cssColor(AppColors::ink)));
    boxLayout->addWidget(key);
    layout->addWidget(box);

    auto *warning = new QFrame(this);
    warning->setObjectName(u"bridgeTokenWarning"_s);
    warning->setStyleSheet(u"QFrame#bridgeTokenWarning { background: %1; border-radius: 10px; }"_s.arg(
        cssColor(AppColors::dangerSoft.withOpacity(0.4))));
    auto *warningLayout = new QVBoxLayout(warning);
    warningLayout->setContentsMargins(14, 10, 14, 10);
    warningLayout->addWidget(plainText(u"Bu anahtar bir daha gösterilmeyecek. Şimdi kopyalayıp ofis bilgisayarındaki ajanın "
                                       u"appsettings.json dosyasındaki \"Anahtar\" alanına yazın."_s,
                                       AppText::small.withColor(AppColors::ink), warning));
    layout->addWidget(warning);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *copy = new QPushButton(u"Kopyala"_s, this);
    copy->setObjectName(u"bridgeTokenCopy"_s);
    copy->setProperty("kind", u"outlined"_s);
    setThemedIcon(copy, CourtIcons::copy, AppColors::ink, 18);
    // Push buttons in a QDialog are auto default, so Enter could press one of them. Switching this
    // off on both buttons means that a stray Enter does not close the dialog before the key has
    // been stored.
    copy->setAutoDefault(false);
    // `token` is a reference that need not outlive the constructor, so the click handler keeps its
    // own copy of the key, which goes away with the dialog.
    const QString secret = token.token;
    connect(copy, &QPushButton::clicked, this, [this, secret] {
        QGuiApplication::clipboard()->setText(secret);
        if (isVisible())
            showMessage(this, u"Anahtar kopyalandı."_s);
    });
    buttons->addWidget(copy);
    auto *done = new QPushButton(u"Kaydettim"_s, this);
    done->setObjectName(u"bridgeTokenDone"_s);
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    layout->addLayout(buttons);
    // Comes last because the height is measured from the finished content at a width of 500, with
    // the wrapped warning and key included.
    fitCourtDialog(this, 500);
}

// ---- the actions ----------------------------------------------------------------------------

namespace {

// Takes the key by value so that it lives in this coroutine while the dialog is open. `context` is
// used only before the await and may be gone afterwards.
QCoro::Task<> showBridgeToken(QWidget *context, CourtSyncToken token)
{
    QPointer<QDialog> dialog = new BridgeTokenDialog(context->window(), token);
    co_await openAndWait(dialog);
}

// Opens the form in a bottom sheet and gives the trimmed name with the chosen user, or nothing
// when the sheet is dismissed. The sheet is held in a QPointer because it can be destroyed along
// with its window while the coroutine waits.
QCoro::Task<std::optional<std::pair<QString, std::optional<qint64>>>> askBridgeForm(QWidget *context,
                                                                                    std::vector<UserSummary> users)
{
    QVBoxLayout *body = nullptr;
    QPointer<QDialog> sheet = makeCourtSheet(context, u"bridgeSheet"_s, &body);
    auto *scroll = new KitScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    // Made without a parent, since setWidget hands the form to the scroll area, which then deletes
    // it.
    auto *form = new BridgeFormSheet(std::move(users));
    scroll->setWidget(form);
    body->addWidget(scroll);
    QObject::connect(form, &BridgeFormSheet::submitted, sheet.data(), &QDialog::accept);
    const int width = std::min(context->window()->width(), 640);
    // Gives the scroll area the height the form needs at its wrapped width, but at most the
    // window's height less 60, after which it scrolls. 44 of the 46 pixels taken off are the side
    // margins set by makeCourtSheet. In a window of 1000 by 700 the form is measured at 594: a
    // need of 420 is given in full, a need of 800 is cut to 640. The size hint serves when there
    // is no height for width.
    scroll->setMinimumHeight(std::min(form->heightForWidth(width - 46) > 0 ? form->heightForWidth(width - 46)
                                                                           : form->sizeHint().height(),
                                      context->window()->height() - 60));
    placeCourtSheet(sheet);
    form->nameField()->setFocus();
    // Selects the default name, so the first key typed replaces it and, being first in the field,
    // is raised to a capital.
    form->nameField()->selectAll();
    const int result = co_await openAndWait(sheet);
    std::optional<std::pair<QString, std::optional<qint64>>> out;
    // The form belongs to the sheet, so its answer is read before the sheet is scheduled for
    // deletion.
    if (sheet && result == QDialog::Accepted)
        out = form->result();
    if (sheet)
        sheet->deleteLater();
    co_return out;
}

// Makes the account list and the status stale after a change on the server. Does nothing once the
// container is gone.
void invalidateBridges(const ContainerLink &link)
{
    if (ProviderContainer *container = link.get()) {
        container->invalidate(courtSyncAccountsProvider);
        container->invalidate(courtSyncStatusProvider);
    }
}

} // namespace

// Runs the whole path: load the assignable users, ask the form, create the account, show the key.
// It gives true only after the key dialog has been closed; a failed load, a dismissed form or a
// failed call gives false.
QCoro::Task<bool> createBridge(QWidget *context, ContainerLink link)
{
    QPointer<QWidget> guard(context);
    std::vector<UserSummary> users;
    try {
        users = co_await link.get()->future(assignableUsersProvider);
    } catch (...) {
        co_return false; // ends before the sheet opens, without a message
    }
    if (!guard)
        co_return false;
    const auto form = co_await askBridgeForm(guard, std::move(users));
    // The form may have been open for long, so both the widget and the container are checked again
    // before the repository is read.
    ProviderContainer *container = link.get();
    if (!form || !guard || !container)
        co_return false;
    auto repo = container->read(courtSyncRepositoryProvider);
    auto token = std::make_shared<std::optional<CourtSyncToken>>();
    const QString name = form->first;
    const std::optional<qint64> userId = form->second;
    const std::function<QCoro::Task<>()> action = [repo, name, userId, token] {
        return createBridgeCall(repo, name, userId, token);
    };
    const bool ok = co_await runGuarded(guard, action);
    // The optional is tested as well as `ok`, because the lines below dereference it.
    if (!ok || !*token || !guard)
        co_return false;
    // Done before the dialog opens, so the stale data does not wait for the user to close it.
    invalidateBridges(link);
    CourtSyncToken issued = std::move(**token);
    // `action` still holds this shared optional until the coroutine ends, so the optional is
    // emptied here; otherwise it would keep what remains of the token while the dialog is open.
    token->reset();
    co_await showBridgeToken(guard, std::move(issued));
    co_return true;
}

// Like createBridge from the call onwards, but with a confirmation instead of the form. `account`
// is taken by value because its name and id are needed across the awaits, when the caller's copy
// may have been replaced by a reload.
QCoro::Task<bool> rotateBridgeToken(QWidget *context, ContainerLink link, CourtSyncAccount account)
{
    QPointer<QWidget> guard(context);
    const bool confirmed = co_await confirm(
        guard, u"Anahtarı yenile"_s,
        u"\""_s + account.name
            + u"\" köprüsünün anahtarı yenilenecek. Eski anahtar geçersiz olur ve ajanın ayar dosyasına yeni anahtarı "
              u"yazmanız gerekir. Eşleşmeler ve geçmiş hareketler korunur."_s,
        u"Yenile"_s, u"Vazgeç"_s, false);
    ProviderContainer *container = link.get();
    if (!confirmed || !guard || !container)
        co_return false;
    auto repo = container->read(courtSyncRepositoryProvider);
    auto token = std::make_shared<std::optional<CourtSyncToken>>();
    const qint64 id = account.id;
    const std::function<QCoro::Task<>()> action = [repo, id, token] { return rotateBridgeCall(repo, id, token); };
    const bool ok = co_await runGuarded(guard, action);
    if (!ok || !*token || !guard)
        co_return false;
    invalidateBridges(link);
    CourtSyncToken issued = std::move(**token);
    token->reset();
    co_await showBridgeToken(guard, std::move(issued));
    co_return true;
}

// Asks, revokes, then invalidates. There is no key to show, so runGuarded is given a closing
// message instead, which the other two actions leave out.
QCoro::Task<bool> revokeBridge(QWidget *context, ContainerLink link, CourtSyncAccount account)
{
    QPointer<QWidget> guard(context);
    const bool confirmed = co_await confirm(
        guard, u"Köprüyü kaldır"_s,
        u"\""_s + account.name
            + u"\" bir daha veri gönderemez. Eşleşmeler ve gelmiş hareketler korunur. Tekrar kurmak isterseniz yeni köprü "
              u"eklersiniz."_s,
        u"Kaldır"_s, u"Vazgeç"_s, true);
    ProviderContainer *container = link.get();
    if (!confirmed || !guard || !container)
        co_return false;
    auto repo = container->read(courtSyncRepositoryProvider);
    const qint64 id = account.id;
    const std::function<QCoro::Task<>()> action = [repo, id] { return revokeBridgeCall(repo, id); };
    const bool ok = co_await runGuarded(guard, action, u"Köprü kaldırıldı."_s);
    // Needs only the container, so the providers are refreshed even if the calling widget closed
    // during the call.
    if (ok)
        invalidateBridges(link);
    co_return ok;
}

} // namespace kovnel
