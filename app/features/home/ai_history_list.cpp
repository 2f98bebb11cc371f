#include "app/features/home/ai_history_list.h"

#include "app/core/json.h"

#include "app/core/app_icon.h"
#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/data/ai_providers.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/offline_banner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace kovnel {

using namespace Qt::StringLiterals;

std::vector<AiConversationItem> filterAiHistory(const std::vector<AiConversationItem> &items, const QString &query,
                                                std::optional<qint64> caseId)
{
    const QString needle = Fmt::lowerTr(query.trimmed());
    std::vector<AiConversationItem> out;
    for (const auto &item : items) {
        if (caseId && item.caseId != caseId)
            continue;
        if (!needle.isEmpty() && !Fmt::lowerTr(item.title).contains(needle)
            && !Fmt::lowerTr(label(item.kind)).contains(needle)
            && !(item.caseFileNumber && item.caseFileNumber->toLower().contains(needle)))
            continue;
        out.push_back(item);
    }
    return out;
}

std::vector<AiHistoryDay> groupAiConversations(std::vector<AiConversationItem> items, const Clock &clock)
{
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        return a.updatedAt > b.updatedAt; // instants: the zone plays no part
    });
    // Calendar days of the local zone; a day later than today (a clock set wrong somewhere)
    // counts as this week.
    const QDate today = inLocalZone(clock.now()).date();
    const QString labels[] = {u"Bugün"_s, u"Dün"_s, u"Bu hafta"_s, u"Daha eski"_s};
    std::vector<AiConversationItem> groups[4];
    for (auto &item : items) {
        const QDate day = inLocalZone(item.updatedAt).date();
        const int group = day == today ? 0 : day == today.addDays(-1) ? 1 : day > today.addDays(-7) ? 2 : 3;
        groups[group].push_back(std::move(item));
    }
    std::vector<AiHistoryDay> out;
    for (int g = 0; g < 4; ++g)
        if (!groups[g].empty())
            out.push_back({Fmt::upperTr(labels[g]), std::move(groups[g])});
    return out;
}

QString aiHistoryEmptyText(const QString &query, std::optional<qint64> caseId)
{
    if (!query.trimmed().isEmpty())
        return u"Bu aramaya uyan çalışma yok."_s;
    return caseId ? u"Bu dosyada henüz AI çalışması yok."_s : u"Henüz AI çalışması yok."_s;
}

// ---- AiHistoryRow --------------------------------------------------------------------------

AiHistoryRow::AiHistoryRow(const AiConversationItem &item, bool selected, std::function<void()> onOpen,
                           std::function<void()> onDelete, QWidget *parent)
    : ShellRow(parent), m_item(item)
{
    setObjectName(u"ai.gecmis."_s + QString::number(item.id));
    setSelectable(true);
    setSelected(selected);
    setOnTap(std::move(onOpen));
    setAccessibleName(item.title);
    setToolTip(item.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 2, 6);
    row->setSpacing(4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *title = new KitText(item.title.isEmpty() ? u"Adsız çalışma"_s : item.title,
                              AppText::title.withSize(13).withWeight(selected ? 700 : 600), this);
    title->setSingleLine(true);
    texts->addWidget(title);
    QString sub = Fmt::time(inLocalZone(item.updatedAt));
    if (item.caseFileNumber && !item.caseFileNumber->isEmpty())
        sub = *item.caseFileNumber + u" · "_s + sub;
    auto *subtitle = new KitText(sub, AppText::caption, this);
    subtitle->setSingleLine(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    m_delete = new KitIconButton(AppIcons::deleteOutline, 17, u"Sil"_s, std::move(onDelete), this);
    m_delete->setObjectName(objectName() + u".sil"_s);
    row->addWidget(m_delete);
}

void AiHistoryRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRowBackground(p);
}

// ---- AiHistoryList -------------------------------------------------------------------------

AiHistoryList::AiHistoryList(ProviderContainer &container, Options options, QWidget *parent)
    : QWidget(parent), m_container(container), m_options(std::move(options))
{
    setObjectName(u"aiHistoryList"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_content = new QWidget;
    m_content->setObjectName(u"aiHistoryContent"_s);
    if (m_options.shrinkWrap) {
        m_content->setParent(this);
        outer->addWidget(m_content);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    } else {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(u"aiHistoryScroll"_s);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // the list lies on whatever surface holds it
        m_scroll->setStyleSheet(u"QScrollArea, QWidget#aiHistoryContent { background: transparent; }"_s);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setWidget(m_content);
        outer->addWidget(m_scroll);
    }
    container.watch(aiConversationsProvider, this, [this](const AsyncValue<std::vector<AiConversationItem>> &v) {
        m_value = v;
        rebuild();
    });
}

void AiHistoryList::setQuery(const QString &query)
{
    if (query == m_options.query)
        return;
    m_options.query = query;
    rebuild();
}

void AiHistoryList::setSelectedId(std::optional<qint64> id)
{
    if (id == m_options.selectedId)
        return;
    m_options.selectedId = id;
    rebuild();
}

QList<AiHistoryRow *> AiHistoryList::rows() const
{
    QList<AiHistoryRow *> out;
    for (auto *row : m_content->findChildren<AiHistoryRow *>())
        if (!row->isHidden())
            out << row;
    return out;
}

QStringList AiHistoryList::headings() const
{
    QStringList out;
    for (auto *text : m_content->findChildren<KitText *>())
        if (!text->isHidden() && text->objectName() == u"ai.gecmis.gun")
            out << text->text();
    return out;
}

QSize AiHistoryList::sizeHint() const
{
    const QSize content = m_content->sizeHint();
    return {240, m_options.shrinkWrap ? content.height() : std::max(content.height(), 120)};
}

void AiHistoryList::rebuild()
{
    // A tap on a row can lead here while the row is still handling it: let rows go later.
    const QObjectList children = m_content->children();
    for (QObject *child : children)
        if (auto *old = qobject_cast<QWidget *>(child)) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
    delete m_content->layout();
    m_emptyText.clear();

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(m_options.padding);
    column->setSpacing(2);

    if (!m_value.hasData()) {
        if (m_value.isError()) {
            auto *error = new ErrorView(m_value.errorMessage(), [this] { m_container.invalidate(aiConversationsProvider); },
                                        m_content);
            error->setObjectName(u"ai.gecmis.hata"_s);
            column->addWidget(error);
        } else {
            auto *spinner = new KitSpinner(22, 2.5, m_content);
            spinner->setObjectName(u"ai.gecmis.yukleniyor"_s);
            column->addWidget(spinner, 0, Qt::AlignHCenter);
        }
        if (!m_options.shrinkWrap)
            column->addStretch();
        updateGeometry();
        return;
    }

    const auto days =
        groupAiConversations(filterAiHistory(m_value.value(), m_options.query, m_options.caseId), Fmt::systemClock());
    if (days.empty()) {
        m_emptyText = aiHistoryEmptyText(m_options.query, m_options.caseId);
        auto *empty = new EmptyView(m_emptyText, AppIcons::search, std::nullopt, {}, m_content);
        empty->setObjectName(u"ai.gecmis.bos"_s);
        column->addWidget(empty);
    }
    for (const auto &day : days) {
        TextStyle style = AppText::overline;
        style.size = 10;
        style.letterSpacing = 0.9;
        auto *heading = new KitText(day.heading, style, m_content);
        heading->setObjectName(u"ai.gecmis.gun"_s);
        heading->setSingleLine(true);
        heading->setContentsMargins(10, 12, 0, 4);
        column->addWidget(heading);
        for (const auto &item : day.items) {
            auto *row = new AiHistoryRow(
                item, m_options.selectedId == item.id,
                [this, item] {
                    if (m_options.onOpen)
                        m_options.onOpen(item);
                },
                [this, item] { startDetached(deleteConversation(item), u"Çalışma silinemedi: "_s); }, m_content);
            column->addWidget(row);
        }
    }
    if (!m_options.shrinkWrap)
        column->addStretch();
    updateGeometry();
}

QCoro::Task<> AiHistoryList::deleteConversation(AiConversationItem item)
{
    QPointer<AiHistoryList> guard(this);
    const bool yes = co_await confirm(this, u"Çalışma silinsin mi?"_s,
                                      u"“"_s + item.title + u"” ve tüm mesajları kalıcı olarak silinecek."_s, u"Sil"_s,
                                      u"Vazgeç"_s, true);
    if (!yes || !guard)
        co_return;
    auto repository = m_container.read(aiRepositoryProvider);
    const qint64 id = item.id;
    std::function<QCoro::Task<>()> action = [repository, id] { return repository->delete_(id); };
    const bool deleted = co_await runGuarded(this, action);
    if (deleted && guard)
        m_container.invalidate(aiConversationsProvider);
}

} // namespace kovnel
