#pragma once

// The fixed parts of the chat's screen, which hold no state of their own: the header, the
// empty chat with its case strip, suggestions and note, and the error strip. A tap only calls
// back.

#include "app/data/models/enums.h"
#include "app/features/ai/ai_tasks.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace kovnel {

class KitText;

struct AiChatHeaderOptions {
    QString title;
    AiConversationKind kind = AiConversationKind::genel;
    std::optional<QString> caseLabel;
    std::function<void()> onCase;
    std::function<void()> onBack;
    std::function<void()> onHistory;
    std::function<void()> onNewChat;
    // The window is wide (the new-chat action becomes a labelled button).
    bool wide = true;
};

class AiChatHeader : public QWidget {
    Q_OBJECT
public:
    explicit AiChatHeader(AiChatHeaderOptions options, QWidget *parent = nullptr);
    KitText *titleText() const { return m_title; }
    // The second line (kind and case), or nullptr when there is none.
    QWidget *subline() const { return m_subline; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    KitText *m_title = nullptr;
    QWidget *m_subline = nullptr;
};

// The second line of the header: "<kind> · <case>" with only the parts that apply.
QString aiHeaderSubline(AiConversationKind kind, const std::optional<QString> &caseLabel);

struct AiEmptyChatOptions {
    QString aiOffText;
    QWidget *caseHistory = nullptr;
    AiConversationKind kind = AiConversationKind::genel;
    std::optional<QString> caseLabel;
    bool aiOn = true;
    bool hasCase = false;
    std::function<void(const CaseAiAction &)> onCaseAction;
    std::function<void(const QString &)> onExample;
    std::function<void()> onPetition;
    std::function<void()> onPickCase;
    std::function<void()> onClearCase;
};

// The examples offered by kind (a case changes "ozetleme" only).
QStringList aiChatExamples(AiConversationKind kind, bool hasCase);
QString aiEmptyChatTitle(AiConversationKind kind, bool hasCase);
QString aiEmptyChatSubtitle(AiConversationKind kind, bool hasCase);

class AiEmptyChat : public QWidget {
    Q_OBJECT
public:
    explicit AiEmptyChat(AiEmptyChatOptions options, QWidget *parent = nullptr);
};

// Nothing at all without a pick or a clear action.
class AiCaseStrip : public QWidget {
    Q_OBJECT
public:
    AiCaseStrip(std::optional<QString> caseLabel, std::function<void()> onPick, std::function<void()> onClear,
                QWidget *parent = nullptr);
};

class AiNote : public QWidget {
    Q_OBJECT
public:
    explicit AiNote(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

class AiErrorStrip : public QWidget {
    Q_OBJECT
public:
    AiErrorStrip(const QString &text, std::function<void()> onClose, QWidget *parent = nullptr);
    KitText *text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    KitText *m_text;
};

} // namespace kovnel
