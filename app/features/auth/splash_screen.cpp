/*
 * Builds the start screen and the server address screen. The start screen follows the auth state:
 * without a message it shows a spinner, with one it shows the text and a retry button that calls
 * restore() again. The address screen has two separate paths: test() asks "/health" through a
 * throwaway client and passes the outcome to showResult(), while save() checks the scheme, hands
 * the address to the auth controller and leaves the page. Saving does not require a test first.
 * Both paths hold a guard, since the screen may be gone when the awaited call ends.
 */
#include "app/features/auth/splash_screen.h"

#include "app/core/async.h"
#include "app/core/build_settings.h"
#include "app/core/ui/themed_style.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/dialogs.h"
#include "app/data/session_providers.h"
#include "app/routing/router.h"
#include "app/widgets/illustrations.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/offline_banner.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

// ---- SplashScreen --------------------------------------------------------------------------

SplashScreen::SplashScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent)
{
    // Has to run first: the connection and the watcher below use the widgets it creates.
    build();
    // The container is captured by reference, so it must outlive this screen.
    connect(m_retry, &QPushButton::clicked, this, [&container] {
        startDetached(container.read(authControllerProvider)->restore(), u"Oturum açılamadı: "_s);
    });
    // The message alone decides what is seen. Spinner on one side, text and button on the other
    // exclude each other, so a new attempt that clears the message brings the spinner back.
    container.watch(authControllerProvider, this, [this](const AuthState &s) {
        m_spinner->setVisible(!s.message);
        m_message->setVisible(s.message.has_value());
        m_retry->setVisible(s.message.has_value());
        m_message->setText(s.message.value_or(QString()));
    });
}

// With no container there is no state to watch and nothing to connect. build() leaves its widgets
// unhidden, so the message and the button are hidden here by hand.
SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    build();
    m_message->hide();
    m_retry->hide();
}

// Shared by both constructors. It creates the message and the button without deciding on their
// visibility, which is left to the caller. The stretches at the top and bottom keep the group in
// the middle.
void SplashScreen::build()
{
    setObjectName(u"splashScreen"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 0, 32, 0);
    outer->addStretch();
    outer->addWidget(new BrandMark(56, true, this), 0, Qt::AlignHCenter);
    outer->addSpacing(18);
    auto *name = new KitText(u"Kovnel"_s, AppText::display.withSize(28).withWeight(800).withColor(AppColors::onInkPanel),
                             this);
    name->setSingleLine(true);
    outer->addWidget(name, 0, Qt::AlignHCenter);
    outer->addSpacing(32);
    m_spinner = new KitSpinner(24, 2.5, this);
    m_spinner->setColor(AppColors::onInkPanel);
    outer->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_message = new KitText(QString(), AppText::body.withColor(AppColors::onInkPanelMuted), this);
    m_message->setObjectName(u"splashMessage"_s);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setMaxLines(5);
    m_message->setMaximumWidth(480);
    outer->addWidget(m_message, 0, Qt::AlignHCenter);
    outer->addSpacing(18);
    m_retry = new QPushButton(u"Tekrar dene"_s, this);
    m_retry->setObjectName(u"retryButton"_s);
    m_retry->setProperty("kind", u"onInk"_s);
    m_retry->setMinimumWidth(180);
    outer->addWidget(m_retry, 0, Qt::AlignHCenter);
    outer->addStretch();
}

// isVisibleTo() asks whether the spinner would be seen if this screen were shown, so the answer is
// right even before the window appears, when isVisible() would be false.
bool SplashScreen::showsSpinner() const { return m_spinner->isVisibleTo(this); }
// A hidden message counts as none, whatever text the label holds.
QString SplashScreen::message() const { return m_message->isVisibleTo(this) ? m_message->text() : QString(); }

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::inkPanel.resolved());
}

// ---- ServerSettingsScreen ------------------------------------------------------------------

namespace {

// A keychain and preferences that hold nothing: the connection test's client must never
// present the user's tokens to an address that was merely typed.
class EmptySecrets final : public SecretStore {
public:
    // Reads find nothing, and writes and removals finish at once without keeping anything, so a
    // value just written still reads back as absent.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
};

class EmptyPreferences final : public PreferenceStore {
public:
    std::optional<QVariant> value(const QString &) const override { return std::nullopt; }
    void setValue(const QString &, const QVariant &) override {}
    void remove(const QString &) override {}
    void reload() override {}
};

// Stands in for the sign-out callback the client asks for. It completes without doing anything, so
// a test cannot end the user's real session.
QCoro::Task<> nobodyToSignOut() { co_return; }

QWidget *helpRow(const AppIcon &icon, const QString &label, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Aligned to the top so the icon stays beside the first line when the text wraps, which it may
    // do up to four lines.
    row->addWidget(new KitIcon(icon, 17, AppColors::muted, w), 0, Qt::AlignTop);
    auto *text = new KitText(label, AppText::small, w);
    text->setMaxLines(4);
    row->addWidget(text, 1);
    return w;
}

} // namespace

ServerSettingsScreen::ServerSettingsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"serverSettingsScreen"_s);
    // Used three times below: as the field's first text, as its placeholder once the field is
    // emptied, and in the help card.
    const QString builtIn = builtInServerUrl();
    QVBoxLayout *column = openedPageColumn(this, u"Sunucu ayarı"_s);

    // The address card.
    auto *address = new QWidget;
    auto *a = new QVBoxLayout(address);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(8);
    a->addWidget(new KitText(u"Ofis sunucusu adresi"_s, AppText::title, address));
    auto *explain = new KitText(
        u"Ofis sunucusunun adresi. Varsayılan adres her ağdan çalışır; normalde değiştirmeniz gerekmez."_s,
        AppText::small, address);
    explain->setMaxLines(4);
    a->addWidget(explain);
    a->addSpacing(6);
    auto *field = new FormField(u"addressField"_s, u"Adres"_s, MaterialIcons::dns, address);
    m_address = field->edit();
    m_address->setText(builtIn);
    m_address->setPlaceholderText(builtIn);
    // Asks on-screen keyboards for a URL layout and turns off word prediction, which would alter
    // an address while it is typed.
    m_address->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText);
    a->addWidget(field);
    a->addSpacing(4);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_testButton = new QPushButton(u"Bağlantıyı dene"_s, address);
    m_testButton->setObjectName(u"testButton"_s);
    m_testButton->setProperty("kind", u"outlined"_s);
    setThemedIcon(m_testButton, MaterialIcons::signal, AppColors::ink, 18);
    // A child of the button placed by hand, not by a layout. showResult() removes the button's
    // icon while the spinner is visible, so the two are not shown together.
    m_testSpinner = new KitSpinner(16, 2, m_testButton);
    m_testSpinner->setColor(AppColors::faint);
    m_testSpinner->move(18, 16);
    m_testSpinner->hide();
    auto *saveButton = new QPushButton(u"Kaydet"_s, address);
    saveButton->setObjectName(u"saveButton"_s);
    setThemedIcon(saveButton, MaterialIcons::save, AppColors::onPrimary, 18);
    saveButton->setStyleSheet(u"QPushButton { min-height: 48px; }"_s);
    buttons->addWidget(m_testButton, 1);
    buttons->addWidget(saveButton, 1);
    a->addLayout(buttons);
    // Holds both icons from the start; showResult() picks one of them. The row stays hidden until
    // there is a result.
    m_resultRow = new QWidget(address);
    auto *r = new QHBoxLayout(m_resultRow);
    r->setContentsMargins(0, 6, 0, 0);
    r->setSpacing(8);
    m_okIcon = new KitIcon(MaterialIcons::checkCircle, 18, AppColors::success, m_resultRow);
    m_errorIcon = new KitIcon(MaterialIcons::error, 18, AppColors::danger, m_resultRow);
    r->addWidget(m_okIcon);
    r->addWidget(m_errorIcon);
    m_resultText = new KitText(QString(), AppText::small, m_resultRow);
    m_resultText->setObjectName(u"testResult"_s);
    m_resultText->setMaxLines(4);
    r->addWidget(m_resultText, 1);
    m_resultRow->hide();
    a->addWidget(m_resultRow);
    column->addWidget(new AppCard(address, AppCard::Options{QMargins(18, 18, 18, 18)}));

    // The help card.
    auto *help = new QWidget;
    auto *h = new QVBoxLayout(help);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(new KitText(u"Yardım"_s, AppText::title, help));
    h->addWidget(helpRow(MaterialIcons::globe, u"Her yerden (varsayılan): "_s + builtIn, help));
    h->addWidget(helpRow(MaterialIcons::wifi, u"Ofis Wi-Fi ağındayken daha hızlı: http://192.168.1.20:8090"_s, help));
    h->addWidget(helpRow(MaterialIcons::phone, u"Android emülatörü: http://10.0.2.2:5080"_s, help));
    h->addWidget(helpRow(MaterialIcons::help,
                         u"\"Bağlantıyı dene\" yeşil onay vermiyorsa ofis sunucusu kapalı olabilir; bilgisayarın açık "
                         "olduğundan emin olun."_s,
                         help));
    column->addWidget(new AppCard(help, AppCard::Options{QMargins(18, 18, 18, 18)}));
    column->addStretch();

    connect(m_testButton, &QPushButton::clicked, this,
            [this] { startDetached(test(), u"Bağlantı denenemedi: "_s); });
    connect(saveButton, &QPushButton::clicked, this,
            [this] { startDetached(save(), u"Sunucu adresi kaydedilemedi: "_s); });
}

// Brings the widgets in line with m_testing, m_result and m_reached, so those must be set before
// the call. During a test the button is disabled and the row hidden; after a successful one the
// button is back and the row shows the green icon with the text.
void ServerSettingsScreen::showResult()
{
    m_testButton->setEnabled(!m_testing);
    m_testSpinner->setVisible(m_testing);
    if (m_testing)
        clearThemedIcon(m_testButton);
    else
        setThemedIcon(m_testButton, MaterialIcons::signal, AppColors::ink, 18);
    m_resultRow->setVisible(m_result.has_value());
    // m_reached may still hold the previous outcome while a new test runs. That is not seen,
    // because the row is hidden as long as m_result is empty.
    m_okIcon->setVisible(m_reached);
    m_errorIcon->setVisible(!m_reached);
    m_resultText->setText(m_result.value_or(QString()));
}

QCoro::Task<> ServerSettingsScreen::test()
{
    // Together with the disabled button this allows one test at a time.
    if (m_testing)
        co_return;
    QPointer<ServerSettingsScreen> guard(this);
    m_testing = true;
    // The old result is dropped before the request, so it does not stand beside an address it was
    // not obtained for.
    m_result.reset();
    showResult();
    // Copied before the await: the test applies to the address as it was at the click, even if the
    // field is edited meanwhile.
    const QString typed = m_address->text().trimmed();
    // A client of its own: no session, no renewal, no cache and nobody told about the connection.
    auto bare = std::make_shared<ApiClient>(
        std::make_shared<SessionStore>(std::make_shared<EmptySecrets>(), std::make_shared<EmptyPreferences>()),
        nobodyToSignOut, ApiClientOptions{.baseUrl = typed});
    bare->updateBaseUrl(typed);
    // The outcome is collected in locals because the screen may vanish during the request. It
    // moves to the members only after the guard has been checked.
    std::optional<QString> result;
    bool reached = false;
    try {
        // The answer's content is ignored: returning without an exception is what counts as
        // reached. An ApiException leaves reached false and supplies the text to show.
        co_await bare->get(u"/health"_s, {}, false);
        reached = true;
        result = u"Sunucuya ulaşıldı."_s;
    } catch (const ApiException &e) {
        result = e.message();
    }
    if (!guard)
        co_return;
    m_testing = false;
    m_reached = reached;
    m_result = result;
    showResult();
}

QCoro::Task<> ServerSettingsScreen::save()
{
    const QString address = m_address->text().trimmed();
    if (!address.startsWith(u"http://") && !address.startsWith(u"https://")) {
        showMessage(this, u"Adres http:// veya https:// ile başlamalı."_s, true);
        co_return;
    }
    QPointer<ServerSettingsScreen> guard(this);
    // If this throws, the lines below are skipped: no success message appears and the page stays
    // open.
    co_await m_container.read(authControllerProvider)->changeServerUrl(address);
    if (!guard)
        co_return;
    showMessage(this, u"Sunucu adresi kaydedildi."_s);
    // Without a page beneath this one there is nothing to return to, and the screen stays.
    if (Router *router = Router::of(this); router && router->canPop())
        router->pop();
}

} // namespace kovnel
