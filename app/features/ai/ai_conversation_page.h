#pragma once

#include "app/data/ai/ai_launch.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>
#include <chrono>
#include <optional>

class QPlainTextEdit;

namespace kovnel {

class AiComposer;
class AiMessageList;
class KitText;
class ProviderContainer;

// The page of the AI routes: one conversation's messages above the composer. It opens the
// launch's conversation or starts a new one with the launch's case, kind, message and
// attachments, and follows the server while it works on an answer.
class AiConversationPage : public QWidget {
    Q_OBJECT
public:
    AiConversationPage(ProviderContainer &container, AiLaunch launch, QWidget *parent = nullptr);

    const AiLaunch &launch() const { return m_launch; }
    AiMessageList *list() const { return m_list; }
    AiComposer *composer() const { return m_composer; }
    // How long to wait between two reads while the server works (2.5 s; shorter in tests).
    static inline std::chrono::milliseconds pollInterval{2500};

private:
    QCoro::Task<> load(qint64 id);
    QCoro::Task<> send();
    QCoro::Task<> follow(qint64 id);
    void show(const AiConversation &conversation);
    void showError(const QString &message);

    ProviderContainer &m_container;
    AiLaunch m_launch;
    std::optional<AiConversation> m_conversation;
    std::vector<AiEk> m_ekler;
    QSet<qint64> m_known;
    QSet<qint64> m_yeniler;
    bool m_busy = false;
    quint64 m_generation = 0;

    KitText *m_status = nullptr;
    AiMessageList *m_list = nullptr;
    QPlainTextEdit *m_text = nullptr;
    AiComposer *m_composer = nullptr;
};

} // namespace kovnel
