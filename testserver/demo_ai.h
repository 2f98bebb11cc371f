#pragma once

#include "testserver/demo_office.h"

#include <chrono>
#include <string>
#include <vector>

namespace kovnel::fake {

// The AI side of the demo office: each user's conversations and a canned assistant that
// answers in the background, like the real one does.
struct AiDemo {
    struct Conversation {
        long long ownerId = 0;
        OJson json; // as the server answers it, "messages" and "isleniyor" included
        // While an answer is being produced: when it is ready.
        bool pending = false;
        std::chrono::steady_clock::time_point sentAt;
        std::chrono::steady_clock::time_point answerAt;
        // Tool steps of the coming answer already shown while it is being worked on.
        size_t stepsShown = 0;
    };
    struct Report {
        long long messageId = 0;
        long long userId = 0;
        std::string neden;
    };

    bool enabled = true;
    // How long the assistant "works" on an answer; a client polling every 2.5 s first sees it
    // working, then the answer.
    std::chrono::milliseconds answerDelay{4000};
    // The next this many reads of a conversation fail with 503, as an overloaded server does.
    int failingReads = 0;
    long long bugunIstek = 7;
    long long buAyIstek = 142;

    std::vector<Conversation> conversations; // oldest first
    std::vector<Report> reports;
    long long nextConversationId = 1;
    long long nextMessageId = 1;

    Conversation *find(long long id, long long ownerId);
    // Writes the answers whose time has come into their conversations; while an answer is
    // being worked on, its tool steps appear one by one as the time passes.
    void settle(DemoOffice &office);
    // The assistant's answer to the last user message of a conversation: its tool steps, an
    // answer with citations, a saved document for drafting work and a link to the case, appended
    // now.
    // saveDocument false (seeding): a saved draft refers to a document the office already has,
    // so the demo archive keeps its size.
    void answer(DemoOffice &office, Conversation &conversation, long long minutesAgo = 0, bool saveDocument = true);
    OJson message(const char *role, const std::string &content, long long minutesAgo);
};

std::shared_ptr<AiDemo> seedAi(DemoOffice &office);

// A law article the assistant can cite and the article call can answer; null when unknown.
OJson mevzuatMaddesi(long long kanunNo, const std::string &madde);

} // namespace kovnel::fake
