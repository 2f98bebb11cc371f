#pragma once

#include "app/core/clock.h"
#include "app/core/provider.h"
#include "app/data/ai/ai_records.h"
#include "app/features/home/shell_row.h"

#include <QMargins>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;
class QScrollArea;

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

// A past conversation in the history list; the bin button asks before it deletes.
class AiHistoryRow : public ShellRow {
    Q_OBJECT
public:
    AiHistoryRow(const AiConversationItem &item, bool selected, std::function<void()> onOpen,
                 std::function<void()> onDelete, QWidget *parent = nullptr);
    const AiConversationItem &item() const { return m_item; }
    Tappable *deleteButton() const { return m_delete; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AiConversationItem m_item;
    Tappable *m_delete = nullptr;
};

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

private:
    void rebuild();
    QCoro::Task<> deleteConversation(AiConversationItem item);

    ProviderContainer &m_container;
    Options m_options;
    AsyncValue<std::vector<AiConversationItem>> m_value;
    QString m_emptyText;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace kovnel
