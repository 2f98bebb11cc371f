#pragma once

// The messages of a conversation: the user's bubbles, the assistant's answers with their
// actions, the server's tool steps folded into runs, saved documents, offered links, system
// notes and, while the server works, a thinking row.

#include "app/core/app_icon.h"
#include "app/data/ai/ai_records.h"
#include "app/widgets/kit_scroll.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kovnel {

class ProviderContainer;

// One entry of the list: a run of tool steps, or exactly one other message.
struct AiListItem {
    std::vector<AiMessage> messages;
    bool steps = false;
    bool operator==(const AiListItem &) const = default;
};

// Tool steps without a link or a document are gathered into runs; every other message is an
// entry of its own and ends the run before it.
std::vector<AiListItem> groupMessages(const std::vector<AiMessage> &messages);

QString stepLabel(const std::optional<QString> &toolName);
AppIcon stepIcon(const std::optional<QString> &toolName);
// The step's content after its first "→", trimmed; the whole content without one.
QString stepDetail(const QString &content);
// The title of a run: its step's label, or "N kaynağa bakıldı".
QString stepsTitle(const std::vector<AiMessage> &steps);
// The user's text without the "[belgeId=N]" markers that document tasks put in for the server.
QString userMessageText(const QString &content);
// What the thinking row says.
QString thinkingText(bool hasCase, const std::optional<QString> &sonArac);

// The thinking row's parameters.
struct AiThinkingState {
    bool hasCase = false;
    std::optional<QString> sonArac;
    bool operator==(const AiThinkingState &) const = default;
};

// The list. Rows are built when they come near the visible part, so a long conversation opens
// at once; rows whose messages did not change are kept when the messages are set again.
class AiMessageList : public KitScrollArea {
    Q_OBJECT
public:
    explicit AiMessageList(ProviderContainer &container, QWidget *parent = nullptr);

    // yeniler: the answers to reveal word by word (the chat decides which are new).
    void setMessages(std::vector<AiMessage> messages, std::optional<AiThinkingState> thinking = std::nullopt,
                     QSet<qint64> yeniler = {});

    int entryCount() const { return int(m_rows.size()); }
    // The row of an entry, built or not yet built.
    QWidget *entryRow(int index) const;
    // Builds the row of an entry at once (tests, and scrolling to it).
    QWidget *ensureBuilt(int index);
    int builtCount() const;
    // Shows the end of the conversation and keeps it in view until the user scrolls away.
    void scrollToEnd();
    // The messages' column is at most this wide (its padding included), centred; 0: no limit.
    void setMaxColumnWidth(int width);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    struct Row;
    void buildVisible();
    void fitColumn();
    void queueBuild();
    QWidget *buildEntry(const AiListItem &item, QWidget *parent);

    ProviderContainer &m_container;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_layout = nullptr;
    std::vector<Row *> m_rows;
    QPointer<QWidget> m_thinking;
    QSet<qint64> m_yeniler;
    // Which runs of steps are open, by the id of their first step.
    QHash<qint64, bool> m_expanded;
    bool m_buildQueued = false;
    // Keep the last message in view as rows are built and grow.
    bool m_stickToEnd = false;
    int m_maxColumnWidth = 0;
};

} // namespace kovnel
