/*
 * Builds the signed-out screen once with the widgets of all four modes, then shows, hides and
 * relabels them as the state changes. User actions and the poll timer start coroutines that call
 * the auth controller; their results change a few state members, and `render()` turns those into
 * what is seen. In registration the screen keeps the awaited link and polls it until it is
 * confirmed, expires or is given up. The layout is separate from that state: `arrange()` rebuilds
 * the hero and scroll area around the same form panel when the width crosses 900. A coroutine may
 * outlive the screen, so each one checks a `QPointer` before touching members after a wait.
 */
#include "app/features/auth/login_screen.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/data/session_providers.h"
#include "app/routing/router.h"
#include "app/widgets/illustrations.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/offline_banner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

const QString tagline = u"Hukuk bürosu yönetimi"_s;

// The dark side panel (dark in both appearances) with the product's name and promise.
class Hero : public QWidget {
public:
    // Sizes and margins are fixed here by `wide`, so a change of layout needs a new Hero, which
    // `arrange()` creates. The narrow bottom margin of 84 includes the 26 that the form panel
    // covers, which leaves 58 clear below the text.
    Hero(bool wide, QWidget *parent = nullptr) : QWidget(parent), m_wide(wide)
    {
        setObjectName(u"loginHero"_s);
        auto *column = new QVBoxLayout(this);
        if (wide)
            column->setContentsMargins(56, 56, 56, 56);
        else
            column->setContentsMargins(26, 44, 26, 84);
        column->setSpacing(0);
        auto *logoRow = new QHBoxLayout;
        logoRow->setSpacing(11);
        logoRow->addWidget(new BrandMark(wide ? 40 : 36, true, this));
        auto *name = new KitText(u"Kovnel"_s, AppText::heading.withSize(wide ? 23 : 21).withColor(AppColors::onInkPanel),
                                 this);
        name->setSingleLine(true);
        logoRow->addWidget(name);
        logoRow->addStretch();
        column->addLayout(logoRow);
        if (wide)
            column->addStretch();
        else
            column->addSpacing(42);
        TextStyle headline = AppText::display.withSize(wide ? 44 : 30).withWeight(500).withColor(AppColors::onInkPanel);
        headline.lineHeight = 1.12;
        // One text per line: the break after "ve" is part of the design.
        for (const QString &line : {u"Dosyanız, işiniz ve"_s, u"duruşmanız tek ekranda."_s}) {
            auto *h = new KitText(line, headline, this);
            h->setMaxLines(3);
            column->addWidget(h);
        }
        column->addSpacing(14);
        auto *sub = new KitText(tagline + u" — UYAP hareketleri, belgeler ve yapay zekâ desteği bir arada."_s,
                                AppText::body.withSize(wide ? 15 : 13).withColor(AppColors::onInkPanelMuted), this);
        sub->setMaxLines(4);
        column->addWidget(sub);
        if (wide) {
            column->addStretch();
            auto *footer = new KitText(u"Kovnel · "_s + tagline, AppText::small.withColor(AppColors::onInkPanelMuted), this);
            footer->setObjectName(u"heroFooter"_s);
            column->addWidget(footer);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppColors::inkPanel.resolved());
        // A quiet courthouse drawing in the lower part of the wide panel.
        if (m_wide) {
            // Set after the background fill, so that the fill stays opaque and the drawing alone
            // is faint.
            p.setOpacity(0.18);
            CourthouseArt::paint(p, QSizeF(size()), height() * 0.45);
        }
    }

private:
    bool m_wide;
};

// The form's panel: the surface, with rounded top corners when it overlaps the narrow band.
class FormPanel : public QWidget {
public:
    using QWidget::QWidget;
    // Read at paint time; `arrange()` sets it for the layout it is building.
    bool rounded = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        if (rounded) {
            const qreal r = 26;
            // The shape is 26 taller than the widget, so its lower rounded corners fall outside
            // and are clipped. With a height of 500 the bottom arcs would begin at y = 500, and
            // the visible lower edge stays square.
            path.addRoundedRect(QRectF(0, 0, width(), height() + r), r, r);
        } else {
            path.addRect(QRectF(rect()));
        }
        p.fillPath(path, AppColors::surface.resolved());
    }
};

// The narrow arrangement: the band on top and the form panel pulled up 26 over its lower edge.
class NarrowColumn : public QWidget {
public:
    // Both widgets become children of the column and are deleted with it, so a panel that is to be
    // kept must be taken out first. The panel is raised because the two overlap and it has to
    // cover the band's lower edge.
    NarrowColumn(QWidget *band, QWidget *panel) : m_band(band), m_panel(panel)
    {
        band->setParent(this);
        panel->setParent(this);
        panel->raise();
    }
    bool hasHeightForWidth() const override { return true; }
    // The overlap is counted once: a band of 300 and a panel of 500 need 774, not 800.
    int heightForWidth(int w) const override { return bandHeight(w) - 26 + panelHeight(w); }
    QSize sizeHint() const override { return {390, heightForWidth(390)}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int b = bandHeight(width());
        m_band->setGeometry(0, 0, width(), b);
        // The panel fills what is left of the column but never gets less than its content needs.
        // With a height of 900 and a band of 300 it starts at 274 and is at least 626 tall, which
        // ends exactly at the bottom.
        m_panel->setGeometry(0, b - 26, width(), std::max(height() - b + 26, panelHeight(width())));
    }

private:
    // Both children must already have a layout, since it is used here without a check.
    int bandHeight(int w) const { return m_band->layout()->totalHeightForWidth(w); }
    int panelHeight(int w) const { return m_panel->layout()->totalHeightForWidth(w); }
    QWidget *m_band;
    QWidget *m_panel;
};

// Adding the items to the row's layout makes them children of the new widget, which is why the
// links can be created without a parent. With `AlignHCenter` a stretch on both sides centres them;
// otherwise the single trailing stretch packs them to the left.
QWidget *hbox(QWidget *parent, const QList<QWidget *> &items, Qt::Alignment align = {})
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (align & Qt::AlignHCenter)
        row->addStretch();
    for (QWidget *i : items)
        row->addWidget(i);
    row->addStretch();
    return w;
}

} // namespace

// Read once in the `LoginScreen` constructor, so a new value affects screens created afterwards,
// not one already open.
const Provider<std::chrono::milliseconds> registrationPollIntervalProvider{
    "registrationPollInterval", [](Ref) { return std::chrono::milliseconds(3000); }};

// Creates every widget whatever the mode is, connects the actions, then lets `render()` choose
// what is visible. `kodluGiris` starts with `m_kodGonderildi` true, so that mode opens directly on
// the code step, while `sifre` has to request a code first.
LoginScreen::LoginScreen(ProviderContainer &container, GirisModu mod, std::optional<QString> email,
                         bool hesapOlusturuldu, QWidget *parent)
    : QWidget(parent),
      m_container(container),
      m_mod(mod),
      m_hesapOlusturuldu(hesapOlusturuldu),
      m_kodGonderildi(mod == GirisModu::kodluGiris)
{
    setObjectName(u"loginScreen"_s);
    m_pollTimer.setInterval(container.read(registrationPollIntervalProvider));
    connect(&m_pollTimer, &QTimer::timeout, this, &LoginScreen::pollNow);
    // Users leave the app to open the link in their mail, so coming back asks at once instead of
    // waiting for the next tick. `pollNow()` ignores the call when no link is awaited.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            pollNow();
    });

    // Created without a parent because it moves between layouts; `arrange()` places it at the end
    // of this constructor.
    m_formPanel = new FormPanel;
    m_formPanel->setObjectName(u"loginForm"_s);
    auto *outer = new QVBoxLayout(m_formPanel);
    auto *form = new QWidget(m_formPanel);
    form->setMaximumWidth(400);
    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The form is centred in the panel, which fills its side of the screen.
    auto *middle = new QHBoxLayout;
    middle->addStretch(1);
    // The stretch of 100 against 1 and 1 gives the form nearly the full width until it reaches its
    // maximum of 400. Beyond that the side stretches share the rest: 600 available leaves 100 on
    // each side.
    middle->addWidget(form, 100);
    middle->addStretch(1);
    outer->addStretch();
    outer->addLayout(middle);
    outer->addStretch();
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_title = new KitText(QString(), AppText::heading.withSize(21).withWeight(800), form);
    m_title->setObjectName(u"loginTitle"_s);
    m_title->setMaxLines(3);
    column->addWidget(m_title);
    column->addSpacing(6);
    m_subtitle = new KitText(QString(), AppText::body.withColor(AppColors::muted), form);
    m_subtitle->setObjectName(u"loginSubtitle"_s);
    m_subtitle->setMaxLines(6);
    column->addWidget(m_subtitle);
    column->addSpacing(22);

    m_name = new FormField(u"nameField"_s, u"Adınız soyadınız"_s, MaterialIcons::person, form);
    m_name->edit()->setPlaceholderText(u"Av. Ayşe Yılmaz"_s);
    m_email = new FormField(u"emailField"_s, u"E-posta"_s, MaterialIcons::mail, form);
    m_email->edit()->setPlaceholderText(u"ornek@hukukburosu.com.tr"_s);
    m_email->edit()->setText(email.value_or(QString()));
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    m_code = new FormField(u"codeField"_s, u"Doğrulama kodu"_s, MaterialIcons::pin, form);
    m_code->edit()->setPlaceholderText(u"6 haneli kod"_s);
    m_code->edit()->setMaxLength(6);
    // The pattern accepts an empty or partial code on purpose. `QLineEdit` emits `returnPressed`
    // only for acceptable input, so demanding six digits here would make Enter do nothing;
    // `validate()` checks the full length instead.
    m_code->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,6}"_s), m_code->edit()));
    m_code->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont codeFont = m_code->edit()->font();
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_code->edit()->setFont(codeFont);
    m_password = new FormField(u"passwordField"_s, u"Şifre"_s, MaterialIcons::lock, form);
    // The screen holds the hidden state: the eye button calls back, the flag is flipped here and
    // handed to the field again.
    m_password->makePassword([this] {
        m_sifreGizli = !m_sifreGizli;
        m_password->setHidden(m_sifreGizli);
    });
    for (FormField *f : {m_name, m_email, m_code, m_password}) {
        column->addWidget(f);
        column->addSpacing(16);
    }

    m_waitingRow = new QWidget(form);
    m_waitingRow->setObjectName(u"waitingRow"_s);
    {
        auto *row = new QHBoxLayout(m_waitingRow);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(10);
        auto *spinner = new KitSpinner(16, 2, m_waitingRow);
        spinner->setColor(AppColors::accent);
        row->addWidget(spinner);
        row->addWidget(new KitText(u"Şifrenizin belirlenmesi bekleniyor…"_s, AppText::body.withColor(AppColors::muted),
                                   m_waitingRow),
                       1);
    }
    column->addWidget(m_waitingRow);
    column->addSpacing(8);

    m_submit = new BusyButton(QString(), true, form);
    m_submit->setObjectName(u"submitButton"_s);
    column->addWidget(m_submit);
    column->addSpacing(14);

    // No parent is given here or for the links below; the row or column they are added to adopts
    // them.
    m_resendCode = formLink(u"Kodu tekrar gönder"_s, u"resendCode"_s, false);
    m_changeAddress = formLink(u"Adresi değiştir"_s, u"changeAddress"_s, true);
    m_codeLinks = hbox(form, {m_resendCode, m_changeAddress});
    column->addWidget(m_codeLinks);
    m_resendLink = formLink(u"Bağlantıyı tekrar gönder"_s, u"resendLink"_s, false);
    m_editDetails = formLink(u"Bilgileri düzelt"_s, u"editDetails"_s, true);
    m_linkLinks = hbox(form, {m_resendLink, m_editDetails});
    column->addWidget(m_linkLinks);
    m_createAccount = new QPushButton(u"Hesap oluştur"_s, form);
    m_createAccount->setObjectName(u"createAccount"_s);
    m_createAccount->setProperty("kind", u"outlined"_s);
    m_createAccount->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_createAccount);
    column->addSpacing(6);
    m_signInLink = formLink(u"Giriş yapın"_s, u"signInLink"_s, false);
    auto *question = new KitText(u"Hesabınız var mı?"_s, AppText::body.withColor(AppColors::muted));
    question->setSingleLine(true);
    m_haveAccount = hbox(form, {question, m_signInLink}, Qt::AlignHCenter);
    column->addWidget(m_haveAccount);
    m_forgotPassword = formLink(u"Şifremi unuttum"_s, u"forgotPassword"_s, false);
    column->addWidget(m_forgotPassword, 0, Qt::AlignHCenter);
    m_backToLogin = formLink(u"Giriş ekranına dön"_s, u"backToLogin"_s, true);
    column->addWidget(m_backToLogin, 0, Qt::AlignHCenter);

    // Enter: to the next field, or submit.
    connect(m_name->edit(), &QLineEdit::returnPressed, this, [this] { m_email->edit()->setFocus(); });
    // Only sign-in has a password field below the address. In registration and in the first step
    // of a forgotten password the address is the last visible field, so Enter submits.
    connect(m_email->edit(), &QLineEdit::returnPressed, this, [this] {
        if (m_mod == GirisModu::giris)
            m_password->edit()->setFocus();
        else
            startSubmit();
    });
    connect(m_code->edit(), &QLineEdit::returnPressed, this, [this] { m_password->edit()->setFocus(); });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, &LoginScreen::startSubmit);

    connect(m_submit, &QPushButton::clicked, this, [this] {
        // Once a link has expired this button reads as a request for a new one, so it takes the
        // resend path with its own confirmation message.
        if (m_mod == GirisModu::kayit && m_bekleyen && m_suresiDoldu)
            startResend();
        else
            startSubmit();
    });
    connect(m_resendCode, &QPushButton::clicked, this, &LoginScreen::startResend);
    connect(m_resendLink, &QPushButton::clicked, this, &LoginScreen::startResend);
    connect(m_changeAddress, &QPushButton::clicked, this, [this] {
        // Returns to the address step of a forgotten password. The address stays in its field,
        // ready to be corrected.
        m_kodGonderildi = false;
        render();
    });
    connect(m_editDetails, &QPushButton::clicked, this, &LoginScreen::bilgilereDon);
    connect(m_createAccount, &QPushButton::clicked, this, [this] { go(u"/kayit"_s); });
    connect(m_signInLink, &QPushButton::clicked, this, [this] { go(u"/login"_s); });
    connect(m_backToLogin, &QPushButton::clicked, this, [this] { go(u"/login"_s); });
    connect(m_forgotPassword, &QPushButton::clicked, this, [this] {
        const QString e = eposta();
        go(e.isEmpty() ? u"/sifre"_s : u"/sifre?e="_s + QString::fromLatin1(QUrl::toPercentEncoding(e)));
    });

    // Must exist before `arrange()`, which fetches it back through `layout()`.
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    render();
    // The widget has no real geometry yet, so this is a first guess that `resizeEvent()` corrects.
    arrange(width() >= 900);
}

LoginScreen::~LoginScreen() { m_pollTimer.stop(); }

QString LoginScreen::eposta() const { return m_email->text().trimmed(); }

void LoginScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Rebuilds only when the threshold is crossed: going from 899 to 900 switches to the wide
    // layout, while 900 to 1200 leaves everything in place.
    const bool wide = width() >= 900;
    if (wide != m_wideLayout || !m_arranged)
        arrange(wide);
}

// Tears down the old frame and builds the new one around the same `m_formPanel`, so typed text and
// error messages survive the switch. Requires the root `QHBoxLayout` and a `FormPanel` that has a
// `QVBoxLayout`, as the constructor makes them; the casts below are unchecked.
void LoginScreen::arrange(bool wide)
{
    auto *root = static_cast<QHBoxLayout *>(layout());
    m_wideLayout = wide;
    m_arranged = true;
    // Detached before anything else, because deleting a parent would delete the form and all its
    // fields with it.
    m_formPanel->setParent(nullptr);
    if (m_hero) {
        m_hero->hide();
        // `arrange()` can run inside a resize event, so the old widgets are deleted later from the
        // event loop. The hero is hidden at once so that it is not seen until then.
        m_hero->deleteLater();
        m_hero = nullptr;
    }
    if (m_scroll) {
        // Gives ownership of the content back, so a narrow column is not deleted through the
        // scroll area but by its own call below.
        m_scroll->takeWidget();
        m_scroll->deleteLater();
        m_scroll = nullptr;
    }
    if (m_narrowColumn) {
        m_formPanel->setParent(nullptr);
        m_narrowColumn->deleteLater();
        m_narrowColumn = nullptr;
    }
    m_scroll = new KitScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *panel = static_cast<FormPanel *>(m_formPanel);
    auto *outer = static_cast<QVBoxLayout *>(m_formPanel->layout());
    if (wide) {
        panel->rounded = false;
        outer->setContentsMargins(40, 40, 40, 40);
        m_hero = new Hero(true, this);
        // The factors 5 and 4 split a width of 900 into about 500 and 400, as far as the minimum
        // sizes allow.
        root->addWidget(m_hero, 5);
        m_scroll->setWidget(m_formPanel);
        root->addWidget(m_scroll, 4);
    } else {
        panel->rounded = true;
        outer->setContentsMargins(26, 30, 26, 26);
        auto *hero = new Hero(false);
        m_narrowColumn = new NarrowColumn(hero, m_formPanel);
        // The narrow hero belongs to the column and goes away with it, so `m_hero` is set only in
        // the wide layout.
        m_hero = nullptr;
        m_scroll->setWidget(m_narrowColumn);
        root->addWidget(m_scroll, 1);
    }
    // Changing a widget's parent hides it, so the panel has to be shown again.
    m_formPanel->show();
}

// Derives texts, visibility and enabled state from `m_mod`, `m_hesapOlusturuldu`,
// `m_kodGonderildi`, `m_bekleyen`, `m_suresiDoldu` and `m_busy`. Code that changes one of these
// must call it afterwards, or the screen shows the old state. It does not touch what the user
// typed or the error messages.
void LoginScreen::render()
{
    const bool bekliyor = m_mod == GirisModu::kayit && m_bekleyen.has_value();
    const bool kodAdimi = isCodeStep();
    const QString e = eposta();

    // Header.
    QString title;
    QString subtitle;
    switch (m_mod) {
    case GirisModu::giris:
        title = m_hesapOlusturuldu ? u"Hesabınız oluşturuldu"_s : u"Giriş yapın"_s;
        subtitle = m_hesapOlusturuldu ? u"Belirlediğiniz şifreyle giriş yapın."_s : u"Ofis hesabınızla devam edin."_s;
        break;
    case GirisModu::kayit:
        if (!bekliyor) {
            title = u"Hesap oluşturun"_s;
            subtitle = u"Adınızı ve e-posta adresinizi yazın; şifrenizi belirlemeniz için size bir bağlantı gönderelim."_s;
        } else if (m_suresiDoldu) {
            title = u"Bağlantının süresi doldu"_s;
            subtitle = e + u" adresine yeni bağlantı gönderebilirsiniz."_s;
        } else {
            title = u"E-postanızı kontrol edin"_s;
            // The ten minutes are only text. No countdown runs here; expiry is learned from the
            // server's answer in `poll()`.
            subtitle = e + u" adresine gönderdiğimiz bağlantıyla şifrenizi belirleyin. Bağlantı 10 dakika geçerli; "
                           "şifrenizi belirleyince bu ekrandan giriş yaparsınız."_s;
        }
        break;
    case GirisModu::sifre:
        title = kodAdimi ? u"Yeni şifrenizi belirleyin"_s : u"Şifremi unuttum"_s;
        subtitle = kodAdimi ? e + u" adresine gönderdiğimiz kodu girin."_s
                            : u"E-posta adresinize şifre belirleme kodu gönderelim."_s;
        break;
    case GirisModu::kodluGiris:
        title = u"E-postanızdaki kodla girin"_s;
        subtitle = u"Çok sayıda hatalı deneme yapıldığı için giriş kodunu "_s + e + u" adresine gönderdik."_s;
        break;
    }
    m_title->setText(title);
    m_subtitle->setText(subtitle);

    // Fields.
    m_name->setVisible(m_mod == GirisModu::kayit && !bekliyor);
    // Hiding the address does not clear it: later steps still send the hidden text and show it in
    // the subtitle. Visibility also decides what `validate()` checks, so a field shown here
    // becomes a required check there.
    m_email->setVisible(m_mod == GirisModu::giris || (m_mod == GirisModu::kayit && !bekliyor)
                        || (m_mod == GirisModu::sifre && !kodAdimi));
    m_code->setVisible(kodAdimi);
    m_password->setVisible(m_mod == GirisModu::giris || kodAdimi);
    if (m_mod == GirisModu::giris) {
        m_password->setLabel(u"Şifre"_s);
        m_password->setGuidance(QString());
    } else {
        m_password->setLabel(m_mod == GirisModu::kodluGiris ? u"Yeni şifre (isteğe bağlı)"_s : u"Yeni şifre"_s);
        m_password->setGuidance(u"En az 8 karakter, bir harf ve bir rakam"_s);
    }
    m_waitingRow->setVisible(bekliyor && !m_suresiDoldu);

    // Main button.
    QString label;
    switch (m_mod) {
    case GirisModu::giris:
    case GirisModu::kodluGiris:
        label = u"Giriş yap"_s;
        break;
    case GirisModu::kayit:
        label = !bekliyor ? u"Hesap oluştur"_s : u"Yeni bağlantı gönder"_s;
        break;
    case GirisModu::sifre:
        label = kodAdimi ? u"Şifreyi belirle"_s : u"Kod gönder"_s;
        break;
    }
    m_submit->setLabel(label);
    // Hidden while the waiting row is shown, since nothing can be submitted then. When the link
    // expires the two swap, and the button returns to request a new link.
    m_submit->setVisible(!(bekliyor && !m_suresiDoldu));

    // Links.
    m_codeLinks->setVisible(kodAdimi);
    // Sign-in by code has no address step to return to, so it offers only the resend link.
    m_changeAddress->setVisible(kodAdimi && m_mod == GirisModu::sifre);
    m_linkLinks->setVisible(bekliyor);
    // After expiry the main button does the same job, so this link gives way to it while the one
    // for correcting the details stays.
    m_resendLink->setVisible(bekliyor && !m_suresiDoldu);
    m_createAccount->setVisible(m_mod == GirisModu::giris);
    m_haveAccount->setVisible(m_mod == GirisModu::kayit && !bekliyor);
    m_forgotPassword->setVisible(m_mod == GirisModu::giris);
    m_backToLogin->setVisible(m_mod == GirisModu::sifre || m_mod == GirisModu::kodluGiris);
    for (QPushButton *b : {m_resendCode, m_changeAddress, m_resendLink, m_editDetails, m_createAccount, m_signInLink,
                           m_forgotPassword, m_backToLogin})
        b->setEnabled(!m_busy);
    m_submit->setBusy(m_busy);
}

// Sets or clears the message of every field and returns whether the visible ones pass. Hidden
// fields count as valid and lose their message, so one set of rules serves all modes and steps.
bool LoginScreen::validate()
{
    auto check = [](FormField *f, std::optional<QString> message) {
        // Asks relative to the parent, so the answer depends on what `render()` chose and not on
        // whether the window itself is on screen.
        f->setError(f->isVisibleTo(f->parentWidget()) ? message : std::nullopt);
        return !f->isVisibleTo(f->parentWidget()) || !message;
    };
    bool ok = true;
    const QString e = eposta();
    static const QRegularExpression mailPattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    std::optional<QString> mailError;
    if (e.isEmpty())
        mailError = u"E-posta girin."_s;
    else if (m_mod != GirisModu::giris && !mailPattern.match(e).hasMatch())
        mailError = u"Geçerli bir e-posta girin."_s;
    // `&=` does not short-circuit, so all failing fields show their message after a single press.
    ok &= check(m_email, mailError);
    ok &= check(m_name, m_name->text().trimmed().size() < 3 ? std::optional<QString>(u"Adınızı ve soyadınızı girin."_s)
                                                           : std::nullopt);
    ok &= check(m_code, m_code->text().size() != 6 ? std::optional<QString>(u"E-postadaki 6 haneli kodu girin."_s)
                                                   : std::nullopt);
    std::optional<QString> passwordError;
    const QString pw = m_password->text();
    // Sign-in accepts any non-empty password. A reset always applies the rules for new passwords,
    // even to an empty one, while sign-in by code applies them only if something was typed, as the
    // new password is optional there.
    if (m_mod == GirisModu::giris)
        passwordError = pw.isEmpty() ? std::optional<QString>(u"Şifre girin."_s) : std::nullopt;
    else if (m_mod == GirisModu::sifre || !pw.isEmpty())
        passwordError = sifreHatasi(pw);
    ok &= check(m_password, passwordError);
    return ok;
}

void LoginScreen::setBusy(bool busy)
{
    m_busy = busy;
    render();
}

void LoginScreen::go(const QString &location)
{
    if (Router *router = Router::of(this))
        router->go(location);
}

// Signal handlers cannot await, so these two start the coroutines and return immediately.
void LoginScreen::startSubmit() { startDetached(submit(), u"Giriş tamamlanamadı: "_s); }
void LoginScreen::startResend() { startDetached(resend(), u"Kod gönderilemedi: "_s); }

// Runs the action of the current mode and step. Validation comes before `setBusy(true)`, so a
// rejected form stays usable, and the busy check also stops Enter, which does not go through the
// disabled-looking button.
QCoro::Task<> LoginScreen::submit()
{
    if (m_busy || !validate())
        co_return;
    // The screen can be destroyed while a request is pending. Locals such as `e` and `mod` live in
    // the coroutine and stay usable; members may be touched only while `guard` is set.
    QPointer<LoginScreen> guard(this);
    setBusy(true);
    auto auth = m_container.read(authControllerProvider);
    const QString e = eposta();
    const GirisModu mod = m_mod;
    try {
        switch (mod) {
        case GirisModu::giris: {
            // The texts are named before each co_await: g++ 12 may destroy temporaries of the
            // awaited call twice.
            const QString password = m_password->text();
            co_await auth->signIn(e, password);
            break;
        }
        case GirisModu::kayit: {
            const QString name = m_name->text();
            const KayitBeklemesi link = co_await auth->kayitBaglantisiIste(name, e);
            if (guard)
                beklemeyiBaslat(link);
            break;
        }
        case GirisModu::sifre:
            // The same button serves two steps: the first press requests a code and moves on, the
            // next one sends the code with the new password.
            if (!m_kodGonderildi) {
                co_await auth->sifreKoduIste(e);
                if (guard)
                    kodaGec();
            } else {
                const QString code = m_code->text(), password = m_password->text();
                co_await auth->sifreyiKodlaBelirle(e, code, password);
            }
            break;
        case GirisModu::kodluGiris: {
            const QString code = m_code->text();
            // An empty field is passed on as a null `QString`.
            const QString pw = m_password->text().isEmpty() ? QString() : m_password->text();
            co_await auth->kodlaGiris(e, code, pw);
            break;
        }
        }
    } catch (const ApiException &ex) {
        if (guard) {
            // Status 428 on a password sign-in means going on with an e-mailed code, so the code
            // page opens with the same address instead of an error being shown.
            if (mod == GirisModu::giris && ex.statusCode() == 428)
                go(u"/kod?e="_s + QString::fromLatin1(QUrl::toPercentEncoding(e)));
            else
                showMessage(this, ex.message(), true);
        }
    } catch (...) {
        if (guard)
            showMessage(this, u"Giriş tamamlanamadı: "_s + describeException(std::current_exception()), true);
    }
    if (guard)
        setBusy(false);
}

// Enters the code step. Old input and messages are removed first, so nothing typed for an earlier
// code is sent along with the new one.
void LoginScreen::kodaGec()
{
    m_kodGonderildi = true;
    m_code->edit()->clear();
    m_password->edit()->clear();
    for (FormField *f : {m_name, m_email, m_code, m_password})
        f->setError(std::nullopt);
    render();
    showMessage(this, u"Kodu e-postanıza gönderdik."_s);
}

// Requests another link in registration, another code in the other modes. There is no validation,
// as the fields it reads are hidden by then and were checked or filled in earlier.
QCoro::Task<> LoginScreen::resend()
{
    if (m_busy)
        co_return;
    QPointer<LoginScreen> guard(this);
    setBusy(true);
    auto auth = m_container.read(authControllerProvider);
    const QString e = eposta();
    try {
        if (m_mod == GirisModu::kayit) {
            const KayitBeklemesi link = co_await auth->kayitBaglantisiIste(m_name->text(), e);
            if (guard) {
                beklemeyiBaslat(link);
                showMessage(this, u"Yeni bağlantıyı e-postanıza gönderdik."_s);
            }
        } else {
            co_await auth->sifreKoduIste(e);
            if (guard)
                showMessage(this, u"Yeni kodu e-postanıza gönderdik."_s);
        }
    } catch (const ApiException &ex) {
        if (guard)
            showMessage(this, ex.message(), true);
    } catch (...) {
        // Not ours to explain: it goes on to the caller's log.
        if (guard)
            setBusy(false);
        throw;
    }
    if (guard)
        setBusy(false);
}

// Begins waiting for a link, or replaces the one awaited. Raising the generation makes a late
// expiry answer for the old link recognisable, and restarting the timer puts a full interval
// before the first tick.
void LoginScreen::beklemeyiBaslat(KayitBeklemesi link)
{
    m_pollTimer.stop();
    m_bekleyen = link;
    ++m_bekleyenNesli;
    m_suresiDoldu = false;
    m_pollTimer.start();
    render();
}

// Gives up the awaited link and returns to the registration form, where name and address are still
// filled in. With `m_bekleyen` empty, an expiry answer still under way is ignored.
void LoginScreen::bilgilereDon()
{
    m_pollTimer.stop();
    m_bekleyen.reset();
    m_suresiDoldu = false;
    render();
}

// Allows one request at a time: if an answer takes longer than the interval, the ticks in between
// are dropped. `poll()` relies on the check of `m_bekleyen` made here.
void LoginScreen::pollNow()
{
    if (!m_bekleyen || m_suresiDoldu || m_yokluyor)
        return;
    startDetached(poll(), u"Kayıt bağlantısı yoklanamadı: "_s);
}

QCoro::Task<> LoginScreen::poll()
{
    QPointer<LoginScreen> guard(this);
    // QCoro tasks run at once up to their first wait, so the flag is set before `pollNow()`
    // returns.
    m_yokluyor = true;
    // Link and generation are copied, since a resend can replace both members during the wait.
    const KayitBeklemesi link = *m_bekleyen;
    const quint64 nesil = m_bekleyenNesli;
    auto auth = m_container.read(authControllerProvider);
    try {
        const auto answer = co_await auth->kayitBaglantisiniYokla(link);
        if (guard && answer.tamamlandi) {
            m_pollTimer.stop();
            // `k=1` makes the sign-in page announce the new account, with the confirmed address
            // already filled in.
            if (answer.eposta)
                go(u"/login?e="_s + QString::fromLatin1(QUrl::toPercentEncoding(*answer.eposta)) + u"&k=1"_s);
        }
    } catch (const ApiException &ex) {
        // Only the link still awaited can expire; a late answer about a replaced one cannot.
        if (guard && ex.statusCode() == 410 && m_bekleyen && m_bekleyenNesli == nesil) {
            // Suppose this poll began in generation 1 and a resend has made it 2: a 410 then fails
            // the comparison and the new wait goes on. API errors with another status change
            // nothing, and the next tick asks again.
            m_pollTimer.stop();
            m_suresiDoldu = true;
            render();
        }
    } catch (...) {
        // Tried again on the next tick.
    }
    // Reached after every outcome, since both handlers swallow their exception; otherwise one
    // failed request would end polling for good.
    if (guard)
        m_yokluyor = false;
}

} // namespace kovnel
