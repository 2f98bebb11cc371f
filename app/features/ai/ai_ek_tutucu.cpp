/*
 * Keeps the attachments of the message being written in the order they came, without duplicates
 * and never more than kSinir. Fresh uploads enter through belgeEkle and existing attachments
 * through ekle, both under the same two checks, until ekleriAl hands over the whole list.
 */
#include "app/features/ai/ai_ek_tutucu.h"

#include "app/features/documents/upload/document_actions.h"

#include <QPointer>
#include <QWidget>

namespace kovnel {

const Provider<AiDocumentLoader> aiBelgeYukleyiciProvider{"aiBelgeYukleyici", [](Ref) -> AiDocumentLoader {
                                                              return sohbeteBelgeYukle;
                                                          }};

AiEkTutucu::AiEkTutucu(QWidget *host, ProviderContainer &container) : QObject(host), m_host(host), m_container(container) {}

QCoro::Task<> AiEkTutucu::belgeEkle(std::optional<qint64> caseId)
{
    if (m_yukleniyor || int(m_ekler.size()) >= kSinir)
        co_return;
    // The holder may be destroyed while the upload is awaited, so no member may be touched
    // afterwards until this pointer has been checked.
    QPointer<AiEkTutucu> guard(this);
    m_yukleniyor = true;
    Q_EMIT changed();
    const int room = kSinir - int(m_ekler.size());
    const AiDocumentLoader yukle = m_container.read(aiBelgeYukleyiciProvider);
    std::exception_ptr failure;
    std::vector<DocumentItem> uploaded;
    try {
        uploaded = co_await yukle(m_host, m_container, caseId, room);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (!failure) {
        std::vector<AiEk> added;
        for (const DocumentItem &d : uploaded)
            added.push_back(AiEk{d.id, d.fileName});
        // The limit is tested again because ekle can fill places during the upload: with 7 held,
        // room was 3, but if 2 arrived meanwhile only the first new document of the batch fits.
        for (const AiEk &ek : added)
            if (int(m_ekler.size()) < kSinir && std::find(m_ekler.begin(), m_ekler.end(), ek) == m_ekler.end())
                m_ekler.push_back(ek);
    }
    m_yukleniyor = false;
    Q_EMIT changed();
    if (failure)
        std::rethrow_exception(failure);
}

void AiEkTutucu::ekKaldir(const AiEk &ek)
{
    // Comparing sizes shows whether ek was held at all; removing an unknown one emits nothing.
    const auto before = m_ekler.size();
    std::erase(m_ekler, ek);
    if (m_ekler.size() != before)
        Q_EMIT changed();
}

std::vector<AiEk> AiEkTutucu::ekleriAl()
{
    std::vector<AiEk> out = m_ekler;
    m_ekler.clear();
    return out;
}

void AiEkTutucu::ekle(const std::vector<AiEk> &ekler)
{
    bool any = false;
    for (const AiEk &ek : ekler)
        if (int(m_ekler.size()) < kSinir && std::find(m_ekler.begin(), m_ekler.end(), ek) == m_ekler.end()) {
            m_ekler.push_back(ek);
            any = true;
        }
    if (any)
        Q_EMIT changed();
}

} // namespace kovnel
