#pragma once

#include "app/core/app_icon.h"
#include "app/core/clock.h"
#include "app/core/container_link.h"
#include "app/core/provider.h"
#include "app/data/ai/ai_records.h"
#include "app/features/home/shell_row.h"

#include <QMargins>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QContextMenuEvent;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace kovnel {

// One group of past conversations by their local day, newest first.
struct AiHistoryDay {
    QString heading; // in capitals: "BUGÜN", "DÜN", "BU HAFTA", "DAHA ESKİ"
    std::vector<AiConversationItem> items;
};

// The conversations of a case (when given) whose title or kind, ignoring case the Turkish way,
// or case number holds the query.
std::vector<AiConversationItem> filterAiHistory(const std::vector<AiConversationItem> &items, const QString &query,
                                                std::optional<qint64> caseId);
// "Bugün", "Dün", "Bu hafta" (the six days before yesterday and any later day) and "Daha eski",
// in that order, without empty groups, each keeping its conversations newest first.
std::vector<AiHistoryDay> groupAiConversations(std::vector<AiConversationItem> items, const Clock &clock);
// What an empty list says.
QString aiHistoryEmptyText(const QString &query, std::optional<qint64> caseId);

// The icon of a conversation's kind.
AppIcon aiConversationKindIcon(AiConversationKind kind);
// The row's second line: the kind ("Sohbet" for a plain chat), the case number when there is
// one and how long ago it changed, joined with " · ".
QString aiHistoryMeta(const AiConversationItem &item, const Clock &clock);

// One past conversation: the kind's icon, the title and the meta line. With onDelete the
// "Diğer" button offers "Geçmişten kaldır" (a right click asks the same); without, the row only
// opens. The caller's onDelete decides what removing means (usually
// confirmDeleteAiConversation).
class AiHistoryRow : public ShellRow {
    Q_OBJECT
public:
    struct Options {
        bool selected = false;
        std::function<void()> onTap;
        std::function<void()> onDelete;
    };
    AiHistoryRow(const AiConversationItem &item, Options options, QWidget *parent = nullptr);
    AiHistoryRow(const AiConversationItem &item, bool selected, std::function<void()> onTap,
                 std::function<void()> onDelete, QWidget *parent = nullptr);

    const AiConversationItem &item() const { return m_item; }
    // The "Diğer" button; nullptr on rows without removal.
    Tappable *menuButton() const { return m_menuButton; }
    // Opens the "Diğer" menu (as the button does) and gives it; nullptr on rows without removal.
    QMenu *openMenu();
    QString metaText() const;
    // Says again how long ago the conversation changed, as of now.
    void refreshMeta();
    QColor titleColor() const;
    QColor iconColor() const;

Q_SIGNALS:
    // The user asked to remove the conversation (menu entry or right click).
    void removeRequested();

protected:
    void paintEvent(QPaintEvent *) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    AiConversationItem m_item;
    Options m_options;
    KitText *m_meta = nullptr;
    Tappable *m_menuButton = nullptr;
};

// Asks "Çalışmayı kaldır", deletes the conversation, refreshes the history whatever came of it
// and, when the AI tab shows that conversation, returns the tab to the AI home. When the tab's
// chat holds a question not sent, the one question says that it goes too.
QCoro::Task<> confirmDeleteAiConversation(QWidget *context, ContainerLink container, AiConversationItem item);

// The past AI conversations of the signed-in user, grouped by day, with search, case filter,
// the open one highlighted and deletion after a question.
class AiHistoryList : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString query;
        std::function<void(const AiConversationItem &)> onOpen;
        std::optional<qint64> selectedId;
        std::optional<qint64> caseId;
        // Natural height, no scrolling of its own (inside another scrolling column).
        bool shrinkWrap = false;
        QMargins padding;
    };
    AiHistoryList(ProviderContainer &container, Options options, QWidget *parent = nullptr);

    void setQuery(const QString &query);
    void setSelectedId(std::optional<qint64> id);
    QString query() const { return m_options.query; }
    std::optional<qint64> selectedId() const { return m_options.selectedId; }

    // The rows shown, top to bottom.
    QList<AiHistoryRow *> rows() const;
    // The day headings shown, top to bottom.
    QStringList headings() const;
    // The empty text shown, or empty when the list is not empty.
    QString emptyText() const { return m_emptyText; }

    QSize sizeHint() const override;

    // The rows say again how long ago each conversation changed, as of now: a list that is kept
    // while pages come and go would otherwise keep the times of when it was made.
    void refreshTimes();

private:
    void rebuild();
    void showRowsNow();

    ProviderContainer &m_container;
    Options m_options;
    AsyncValue<std::vector<AiConversationItem>> m_value;
    QString m_emptyText;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace kovnel
