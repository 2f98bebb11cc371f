/*
 * Explains what deleting the signed-in account will do, collects the password and, when the office
 * closes too, its name, then sends the request. The provider feeds render, which swaps the page's
 * content between a spinner, an error view and the form. The form's fields drive updateButton, and
 * its button starts sil, which confirms, sends, and signs out once the server has agreed. m_busy
 * links these last two: it blocks a second request and keeps the button off while one is under
 * way.
 */
#include "app/features/account/hesap_sil_ekrani.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/ui/dialogs.h"
#include "app/data/api/api_client.h"
#include "app/data/session_providers.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/offline_banner.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<HesapSilmeBilgisi> fetchDeletionFacts(Ref ref)
{
    co_return co_await ref.watch(authRepositoryProvider)->hesapSilmeBilgisi();
}

} // namespace

const FutureProvider<HesapSilmeBilgisi> hesapSilmeBilgisiProvider{"hesapSilmeBilgisi", fetchDeletionFacts};

// When the office stays, the personal data goes and the records remain, so one fixed text is
// enough. When it closes, the text is put together around the office's name: with digerKullanici 3
// it holds "büronun 3 kullanıcısı dahil" before "herkesin girişi", with 0 that part is left out.
QString hesapSilmeAciklamasi(const HesapSilmeBilgisi &b)
{
    if (!b.buroKapanir)
        return u"Adınız, e-postanız ve telefonunuz hemen silinir; hesabınıza bir daha girilemez. Büronuz için "
               u"yazdığınız kayıtlar (dosya notları, işler, belgeler) büronundur, büroda kalır."_s;
    QString text = u"Büronun tek ortağısınız. Hesabınızla birlikte \""_s + b.buroAdi + u"\" kapanır: "_s;
    if (b.digerKullanici > 0)
        text += u"büronun "_s + QString::number(b.digerKullanici) + u" kullanıcısı dahil "_s;
    text += u"herkesin girişi hemen kapanır; dosyalar, müvekkiller, belgeler ve büronun bütün kayıtları en geç 30 gün "
            u"içinde kalıcı olarak silinir."_s;
    return text;
}

HesapSilEkrani::HesapSilEkrani(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(u"hesapSilEkrani"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    root->addWidget(page);
    m_column = openedPageColumn(page, u"Hesabı sil"_s);
    if (auto *bar = page->findChild<WideTopBar *>())
        bar->titleText()->setObjectName(u"pageTitle"_s);
    m_column->setContentsMargins(20, 16, 20, 32);
    // Each opening asks the server again: what applies may have changed since.
    container.invalidate(hesapSilmeBilgisiProvider);
    container.watch(hesapSilmeBilgisiProvider, this, &HesapSilEkrani::render);
}

void HesapSilEkrani::render(const AsyncValue<HesapSilmeBilgisi> &info)
{
    // On the first call m_content is still null, so a reload that carries an earlier value draws
    // the spinner below instead of a form built from old facts.
    if (m_content && info.isLoading() && info.hasData())
        return; // a refresh keeps what was typed
    if (m_content) {
        // Hidden now and deleted from the event loop, because the call may come from a widget
        // inside it: the error view's retry invalidates the provider.
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
        // updateButton and sil test these pointers, so they must not point at widgets awaiting
        // deletion.
        m_officeName = m_password = nullptr;
        m_button = nullptr;
    }
    m_content = new QWidget(m_column->parentWidget());
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_column->addWidget(m_content, 1);
    if (info.isLoading()) {
        col->addStretch();
        auto *spin = new KitSpinner(28, 3, m_content);
        spin->setObjectName(u"hesapSil.yukleniyor"_s);
        col->addWidget(spin, 0, Qt::AlignCenter);
        col->addStretch();
        return;
    }
    if (info.isError()) {
        auto *error = new ErrorView(info.errorMessage(), [this] { m_container.invalidate(hesapSilmeBilgisiProvider); });
        error->setObjectName(u"hesapSil.hata"_s);
        col->addWidget(error, 1);
        return;
    }
    const HesapSilmeBilgisi bilgi = info.value();
    // Kept as a member because updateButton runs on later keystrokes, without the server's answer
    // at hand.
    m_closesOffice = bilgi.buroKapanir;
    auto *text = new KitText(hesapSilmeAciklamasi(bilgi), AppText::body, m_content);
    text->setObjectName(u"hesapSil.aciklama"_s);
    text->setMaxLines(12);
    col->addWidget(text);
    col->addSpacing(20);
    if (bilgi.buroKapanir) {
        auto *field = new FormField(u"hesapSil.buroAdi"_s, u"Büronun adı"_s, std::nullopt, m_content);
        m_officeName = field->edit();
        // The name is just a hint here; text() stays empty until the user types, and the button
        // stays off until then.
        m_officeName->setPlaceholderText(bilgi.buroAdi);
        connect(m_officeName, &QLineEdit::textChanged, this, &HesapSilEkrani::updateButton);
        col->addWidget(field);
        col->addSpacing(14);
    }
    auto *pass = new FormField(u"hesapSil.sifre"_s, u"Şifreniz"_s, MaterialIcons::lock, m_content);
    m_password = pass->edit();
    m_password->setEchoMode(QLineEdit::Password);
    connect(m_password, &QLineEdit::textChanged, this, &HesapSilEkrani::updateButton);
    col->addWidget(pass);
    col->addSpacing(24);
    m_button = new BusyButton(bilgi.buroKapanir ? u"Büroyu kalıcı olarak kapat"_s : u"Hesabı kalıcı olarak sil"_s, false,
                              m_content);
    m_button->setObjectName(u"hesapSil.dugme"_s);
    m_button->setProperty("kind", u"destructive"_s);
    // bilgi is captured by value, since the local is gone by the time of a click.
    connect(m_button, &QPushButton::clicked, this, [this, bilgi] {
        if (!m_busy)
            startDetached(sil(bilgi), u"Hesap silinemedi: "_s);
    });
    col->addWidget(m_button);
    col->addStretch(1);
    updateButton();
}

void HesapSilEkrani::updateButton()
{
    if (!m_button)
        return;
    // Spaces count in the password but not in the office's name: a password of one space passes, a
    // name of two spaces does not.
    bool ready = !m_busy && m_password && !m_password->text().isEmpty();
    if (m_closesOffice)
        ready = ready && m_officeName && !m_officeName->text().trimmed().isEmpty();
    // Busy first: it enables the button again when cleared.
    m_button->setBusy(m_busy);
    m_button->setEnabled(ready);
}

QCoro::Task<> HesapSilEkrani::sil(HesapSilmeBilgisi bilgi)
{
    QPointer<HesapSilEkrani> guard(this);
    const bool closes = bilgi.buroKapanir;
    const bool yes = co_await confirm(this, closes ? u"Büro kapatılsın mı?"_s : u"Hesap silinsin mi?"_s,
                                      u"Bu işlem geri alınamaz."_s, closes ? u"Büroyu kapat"_s : u"Hesabı sil"_s,
                                      u"Vazgeç"_s, true);
    // The dialog may have outlived the page, or render may have replaced the form with a spinner
    // or an error meanwhile. guard is tested before the member is touched.
    if (!yes || !guard || !m_password)
        co_return;
    // Sent exactly as typed: a password may begin or end with a space.
    const QString password = m_password->text();
    const std::optional<QString> officeName =
        closes && m_officeName ? std::optional<QString>(m_officeName->text()) : std::nullopt;
    m_busy = true;
    updateButton();
    // Taken while the page surely exists; after the request m_container could only be reached
    // through an object that may be destroyed.
    const ContainerLink link(m_container);
    std::optional<QString> failure;
    try {
        co_await m_container.read(authRepositoryProvider)->hesabiSil(officeName, password);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = u"Beklenmeyen bir hata oluştu: "_s + QString::fromUtf8(e.what());
    }
    if (failure) {
        // The typed text is left in place, so the user can correct it and send again. After a
        // success m_busy stays set, which keeps the button off.
        if (guard) {
            m_busy = false;
            updateButton();
            showMessage(this, *failure, true);
        }
        co_return;
    }
    // The account is gone on the server: its session ends here whether or not the page is still
    // shown, or its tokens would stay in the keychain and the program signed in.
    if (guard)
        showMessage(this, closes ? u"Büro kapatıldı."_s : u"Hesabınız silindi."_s);
    if (ProviderContainer *container = link.get())
        co_await container->read(authControllerProvider)->signOut();
}

} // namespace kovnel
