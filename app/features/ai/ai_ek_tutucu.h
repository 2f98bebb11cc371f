#pragma once

// The attachments of the next message, shared by every place that writes to the assistant:
// at most ten office documents, each picked and uploaded on the spot.

#include "app/core/provider.h"
#include "app/data/ai/ai_records.h"
#include "app/data/models/document_records.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace kovnel {

// Picks at most maxCount files, uploads them as documents of the case (or of no case) and
// answers the documents that uploaded, in order; empty when nothing was picked. It tells the
// user of its own failures.
using AiDocumentLoader =
    std::function<QCoro::Task<std::vector<DocumentItem>>(QWidget *context, ProviderContainer &container,
                                                         std::optional<qint64> caseId, int maxCount)>;
// The documents' batch upload for the chat; tests give another.
extern const Provider<AiDocumentLoader> aiBelgeYukleyiciProvider;

class AiEkTutucu : public QObject {
    Q_OBJECT
public:
    static constexpr int kSinir = 10;

    // host: the screen the picker belongs to; the holder lives as long as it does.
    AiEkTutucu(QWidget *host, ProviderContainer &container);

    const std::vector<AiEk> &ekler() const { return m_ekler; }
    bool yukleniyor() const { return m_yukleniyor; }

    // Picks and uploads documents for the room left; nothing while an upload runs or when ten
    // are held. A failure that escapes the uploader is passed on after the flag is cleared.
    QCoro::Task<> belgeEkle(std::optional<qint64> caseId);
    void ekKaldir(const AiEk &ek);
    // Answers the attachments and empties the list (no change signal: the caller redraws).
    std::vector<AiEk> ekleriAl();
    // Adds attachments that are not held yet, up to the limit (a launch's, or a failed send's
    // put back).
    void ekle(const std::vector<AiEk> &ekler);

Q_SIGNALS:
    void changed();

private:
    QWidget *m_host;
    ProviderContainer &m_container;
    std::vector<AiEk> m_ekler;
    bool m_yukleniyor = false;
};

} // namespace kovnel
