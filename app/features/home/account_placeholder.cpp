/*
 * Builds the account page body as one column holding a single group of rows: the tour first, then
 * the rows handed in, then signing out. Tapping the last row starts a detached coroutine that asks
 * for confirmation and then signs out through the auth controller. The container is reached by
 * pointer from that tap, so it must outlive the page.
 */
#include "app/features/home/account_placeholder.h"

#include "app/core/async.h"
#include "app/core/ui/dialogs.h"
#include "app/data/session_providers.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> signOut(QWidget *context, ProviderContainer *container)
{
    // The page can be destroyed while the question is open, so the guard is checked after the
    // wait, together with the answer.
    QPointer<QWidget> guard(context);
    const bool yes = co_await confirm(context, u"Çıkış yap"_s,
                                      u"Oturumunuz bu cihazda kapatılacak. Tekrar girerken şifreniz sorulur."_s,
                                      u"Çıkış yap"_s);
    if (!yes || !guard)
        co_return;
    // The router's sign-in redirect takes over from here; this page is gone with the session.
    co_await container->read(authControllerProvider)->signOut();
}

} // namespace

QWidget *accountPlaceholder(ProviderContainer &container, std::function<void()> startTour, QList<QWidget *> settingRows)
{
    // Made without a parent: the caller has to place it in a widget tree or delete it.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(0);
    column->addWidget(new SectionLabel(u"Hesap"_s));
    column->addSpacing(8);

    AppRowOptions tourOptions;
    tourOptions.subtitle = u"Düğmeleri adım adım gösteren rehber"_s;
    tourOptions.showChevron = true;
    tourOptions.onTap = std::move(startTour);
    auto *tour = new AppRow(u"Bana uygulamayı öğret"_s, tourOptions);
    tour->setObjectName(u"hesap.ogretici"_s);

    AppRowOptions signOutOptions;
    signOutOptions.leading = new KitIcon(AppIcons::logout, 20, AppColors::danger);
    signOutOptions.titleColor = AppColors::danger;
    auto *signOutRow = new AppRow(u"Çıkış yap"_s, signOutOptions);
    signOutRow->setObjectName(u"hesap.cikis"_s);
    ProviderContainer *c = &container;
    // The row itself is the dialog's context, so if the row goes while the question is open,
    // nothing is signed out.
    signOutRow->setOnTap([signOutRow, c] { startDetached(signOut(signOutRow, c), u"Çıkış yapılamadı: "_s); });

    // With two setting rows the order is tour, setting, setting, sign out.
    QList<QWidget *> rows{tour};
    rows << settingRows << signOutRow;
    auto *group = new AppRowGroup(rows);
    group->setMaximumWidth(640);
    column->addWidget(group);
    column->addStretch();
    return body;
}

} // namespace kovnel
