/*
 * Lays out the administration rows the signed-in user may open and sends taps to the router or to
 * the import callback. The constructor builds the fixed frame once; rebuild then replaces the row
 * group inside m_column. A change of session triggers rebuild, and once the user is seen to hold
 * courtSync.read, changes in the unseen count and the sync status do so too.
 */
#include "app/features/account/office_screen.h"

#include "app/data/court_sync_providers.h"
#include "app/data/session_providers.h"
#include "app/routing/router.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kOfficeGavel{0xe90e, "gavel"};
constexpr AppIcon kOfficeCourt{0xe84f, "account_balance"};
constexpr AppIcon kOfficeSyncProblem{0xe629, "sync_problem"};
constexpr AppIcon kOfficeUpload{0xe2c6, "file_upload"};
constexpr AppIcon kOfficeArchive{0xe149, "inventory_2"};

} // namespace

OfficeScreen::OfficeScreen(ProviderContainer &container, std::function<void(QWidget *)> importCourtExport,
                           QWidget *parent)
    : QWidget(parent), m_container(container), m_import(std::move(importCourtExport))
{
    setObjectName(u"officeScreen"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    root->addWidget(page);
    QVBoxLayout *outer = openedPageColumn(page, u"Ofis yönetimi"_s);
    if (auto *bar = page->findChild<WideTopBar *>())
        bar->titleText()->setObjectName(u"pageTitle"_s);
    outer->setContentsMargins(16, 16, 16, 32);
    auto *centre = new QHBoxLayout;
    auto *holder = new QWidget(outer->parentWidget());
    holder->setMaximumWidth(640);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(holder, 1);
    outer->addLayout(centre);
    outer->addStretch(1);
    // Comes last because the watch can call rebuild at once, and rebuild needs m_column.
    container.watch(authControllerProvider, this, [this](const auto &) { rebuild(); });
}

void OfficeScreen::push(const QString &path)
{
    // Looked up at the time of the tap; without a router the tap does nothing.
    if (Router *router = Router::of(this))
        router->push(path);
}

void OfficeScreen::rebuild()
{
    const AuthState auth = m_container.read(authControllerProvider)->state();
    const bool courtRead = auth.has(u"courtSync.read"_s);
    // The court figures are fetched only for those who may see them.
    if (courtRead && !m_watchingCourt) {
        // Set before the watches, since registering them calls rebuild again: with the flag still
        // false that call would register them once more, without end. The nested calls skip this
        // block and lay out the rows, which is why the outer one can return.
        m_watchingCourt = true;
        m_container.watch(courtUnseenCountProvider, this, [this](const auto &) { rebuild(); });
        m_container.watch(courtSyncStatusProvider, this, [this](const auto &) { rebuild(); });
        return; // the watches above laid the page out
    }
    if (m_content) {
        // Hidden first, as deleteLater keeps the old group alive until the event loop runs and
        // both groups would show together.
        m_content->hide();
        m_content->deleteLater();
    }
    QList<QWidget *> rows;
    // The lambda adds to rows by reference, so it must not outlive this call; the tap handlers
    // capture the screen instead.
    const auto row = [&rows](const QString &name, const QString &title, const QString &subtitle, QWidget *leading,
                             std::function<void()> tap, QWidget *trailing = nullptr) {
        AppRowOptions o;
        o.subtitle = subtitle;
        o.leading = leading;
        o.trailing = trailing;
        o.showChevron = true;
        o.onTap = std::move(tap);
        auto *r = new AppRow(title, o);
        r->setObjectName(name);
        rows << r;
    };
    const auto tint = [](const AppIcon &icon) { return new TintIcon(icon, AppColors::slate, AppColors::surfaceHigh, 34); };
    if (auth.has(u"users.read"_s))
        row(u"ofis.ekip"_s, u"Ekip"_s, u"Çalışanlar, kimde kaç iş var"_s, tint(MaterialIcons::groups),
            [this] { push(u"/ekip"_s); });
    if (auth.has(u"oversight.read"_s))
        row(u"ofis.avukatlar"_s, u"Avukatlar ve dosyaları"_s, u"Kimin dosyasında ne var"_s, tint(kOfficeGavel),
            [this] { push(u"/avukatlar"_s); });
    if (courtRead) {
        const auto state = m_container.read(courtSyncStatusProvider);
        const auto unseen = m_container.read(courtUnseenCountProvider);
        // A provider that has no data yet counts as not stale, or as zero unseen, so loading or
        // failure raises no tag.
        const bool stale = state.isData() && state.value().isStale();
        const qint64 count = unseen.isData() ? unseen.value() : 0;
        QWidget *tag = nullptr;
        // Staleness outranks the count: stale with 5 unseen shows "Güncelleyin", up to date with 5
        // shows "5 yeni", and up to date with 0 shows no tag.
        if (stale || count != 0) {
            auto *t = new AppTag(stale ? u"Güncelleyin"_s : QString::number(count) + u" yeni"_s, AppColors::alert,
                                 AppColors::dangerSoft, true);
            t->setObjectName(u"ofis.uyap.etiket"_s);
            tag = t;
        }
        QWidget *icon = stale ? new TintIcon(kOfficeSyncProblem, AppColors::alert, AppColors::dangerSoft, 34)
                              : tint(kOfficeCourt);
        row(u"ofis.uyap"_s, u"UYAP ve e-Tebligat"_s,
            stale ? u"Verinizi güncelleyin"_s : u"Otomatik aktarım, gelen hareketler"_s, icon,
            [this] { push(u"/uyap"_s); }, tag);
    }
    // A right of its own: a user with courtSync.manage but not courtSync.read gets this row
    // without the one above.
    if (auth.has(u"courtSync.manage"_s))
        row(u"ofis.uyapYukle"_s, u"UYAP listesi yükle"_s, u"Portaldan indirilen dosya listesini aktar"_s,
            tint(kOfficeUpload), [this] {
                if (m_import)
                    m_import(this);
            });
    if (auth.has(u"documents.read"_s))
        row(u"ofis.belgeler"_s, u"Belge arşivi"_s, u"Bütün belgeler, paylaşımlar"_s, tint(kOfficeArchive),
            [this] { push(u"/belgeler"_s); });
    if (auth.has(u"reports.read"_s))
        row(u"ofis.raporlar"_s, u"Raporlar"_s, u"İş yükü, dosya, süre — Excel/PDF"_s, tint(MaterialIcons::barChart),
            [this] { push(u"/raporlar"_s); });
    auto *group = new AppRowGroup(rows);
    group->setObjectName(u"ofis.satirlar"_s);
    // Remembered so the next rebuild can remove it.
    m_content = group;
    m_column->addWidget(group);
}

} // namespace kovnel
