/*
 * Runs a speech engine on a worker thread and hands its audio to coroutines on the UI thread. A
 * request gets a number, which goes into an atomic word and, together with the sentences, into a
 * locked queue; the worker synthesises sentence by sentence and posts numbered messages back
 * through the event loop. The UI side passes on only audio whose number is the current request's,
 * so late chunks of a stopped one are dropped. What both threads touch lives in a block they
 * co-own, so it outlasts whichever side ends first.
 */
#include "app/features/ses/speech/ses_motoru.h"

#include "app/core/async.h"

#include <QCoroFuture>
#include <QDebug>
#include <condition_variable>
#include <mutex>
#include <variant>

namespace kovnel {

using namespace Qt::StringLiterals;

// ---- the stream -----------------------------------------------------------------------------

QCoro::Task<std::optional<std::vector<float>>> AudioStream::sonraki()
{
    // Loops because a wake-up promises nothing: by the time the queued resume runs, iptal() may
    // have emptied the queue, so everything is checked afresh.
    for (;;) {
        if (!m_kuyruk.empty()) {
            std::vector<float> p = std::move(m_kuyruk.front());
            m_kuyruk.pop_front();
            co_return p;
        }
        // Checked after the queue, so chunks that arrived before the failure are still delivered
        // before the exception.
        if (m_hata)
            throw SesMotoruHatasi(*m_hata);
        if (m_bitti)
            co_return std::nullopt;
        struct Waiter {
            AudioStream *akis;
            bool await_ready() const noexcept { return !akis->m_kuyruk.empty() || akis->m_bitti; }
            // There is room for one handle, so at most one sonraki() may wait on a stream at a
            // time; a second would overwrite the first, which would then never resume.
            void await_suspend(std::coroutine_handle<> h) noexcept { akis->m_bekleyen = h; }
            void await_resume() const noexcept {}
        };
        co_await Waiter{this};
    }
}

void AudioStream::uyandir()
{
    if (!m_bekleyen)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Two chunks added before the event loop turns post two calls; the first takes the
            // handle and the second finds none.
            if (auto h = std::exchange(m_bekleyen, {}))
                h.resume();
        },
        Qt::QueuedConnection);
}

void AudioStream::iptal()
{
    m_kuyruk.clear();
    // Moved out before the call, because the callback can reach bitir() on this same stream, and
    // that clears m_iptalde while the function would still be running.
    if (auto f = std::exchange(m_iptalde, {}))
        f();
    bitir();
}

void AudioStream::ekle(std::vector<float> parca)
{
    if (m_bitti)
        return;
    m_kuyruk.push_back(std::move(parca));
    uyandir();
}

void AudioStream::bitir()
{
    if (m_bitti)
        return;
    m_bitti = true;
    // Dropped with the end, so a later iptal() no longer reaches the engine. Chunks already queued
    // stay readable.
    m_iptalde = {};
    uyandir();
}

void AudioStream::hataIle(QString mesaj)
{
    if (m_bitti)
        return;
    m_hata = std::move(mesaj);
    bitir();
}

// ---- messages -------------------------------------------------------------------------------

namespace {

struct ReadMessage {
    qint64 no;
    int ses;
    std::vector<std::pair<QString, int>> cumleler; // text, frames after the end of speech
};
struct CloseMessage {};
using ToWorkerMessage = std::variant<ReadMessage, CloseMessage>;

} // namespace

struct WorkerMessage {
    enum class Kind { hazir, yuklenemedi, parca, bitti, hata } tur;
    // 0 for the two start-up messages, which belong to no request; requests count from 1.
    qint64 no = 0;
    QString metin;
    std::vector<float> ornekler;
};

struct SesMotoru::Shared {
    // The number of the request wanted now, 0 for none. Relaxed order is enough, as the sentences
    // themselves travel under kilit.
    std::atomic<int32_t> istek{0};

    std::mutex kilit;
    std::condition_variable uyandir;
    std::deque<ToWorkerMessage> gelen;
    bool bitir = false;

    // The main side's receiver; cleared before it goes away, posts happen under the lock.
    std::mutex aliciKilidi;
    SesMotoru *alici = nullptr;

    void gonder(WorkerMessage m)
    {
        // Held across the post: the destructor clears alici under this lock, so the receiver
        // cannot go away between the check and invokeMethod.
        std::lock_guard lock(aliciKilidi);
        if (!alici)
            return;
        SesMotoru *a = alici;
        QMetaObject::invokeMethod(
            a, [a, m = std::move(m)] { a->al(m); }, Qt::QueuedConnection);
    }
    bool guncel(qint64 no) const { return istek.load(std::memory_order_relaxed) == int32_t(no); }
};

namespace {

void isciCalis(std::shared_ptr<SesMotoru::Shared> p, QString klasor, TtsEngineFactory fabrika)
{
    using Kind = WorkerMessage::Kind;
    std::unique_ptr<TtsEngine> motor;
    try {
        motor = fabrika(klasor);
        if (!motor)
            throw SesMotoruHatasi(u"Ses motoru oluşturulamadı"_s);
    } catch (const std::exception &e) {
        p->gonder({Kind::yuklenemedi, 0, QString::fromUtf8(e.what()), {}});
        return;
    } catch (...) {
        p->gonder({Kind::yuklenemedi, 0, u"Ses motoru oluşturulamadı"_s, {}});
        return;
    }
    p->gonder({Kind::hazir, 0, {}, {}});

    for (;;) {
        ToWorkerMessage m;
        {
            std::unique_lock lock(p->kilit);
            // The predicate is tested under the lock, so a message pushed before the wait begins
            // is not missed. bitir is looked at first and leaves requests still queued unread.
            p->uyandir.wait(lock, [&] { return p->bitir || !p->gelen.empty(); });
            if (p->bitir)
                break;
            m = std::move(p->gelen.front());
            p->gelen.pop_front();
        }
        if (std::holds_alternative<CloseMessage>(m))
            break;
        const auto &oku = std::get<ReadMessage>(m);
        const qint64 no = oku.no;
        try {
            for (const auto &[metin, bitisSonrasi] : oku.cumleler) {
                // A request overtaken while it was still queued falls out here at its first
                // sentence, without any synthesis.
                if (!p->guncel(no))
                    break;
                const std::vector<int> ids = motor->kodla(metin);
                motor->uret(ids, oku.ses, bitisSonrasi, [&](const float *s, int n) {
                    if (!p->guncel(no))
                        return false;
                    if (n > 0)
                        p->gonder({Kind::parca, no, {}, std::vector<float>(s, s + n)});
                    return true;
                });
                // The pause follows the last sentence too: 3600 zeros, and 3600 / 24000 Hz = 0.15
                // s.
                if (p->guncel(no))
                    p->gonder({Kind::parca, no, {}, std::vector<float>(SesMotoru::kCumleArasi, 0.0f)});
            }
            // Sent even for an overtaken request, since al() drops it by number. A failure below
            // likewise ends only its own request; the worker then waits for the next.
            p->gonder({Kind::bitti, no, {}, {}});
        } catch (const std::exception &e) {
            p->gonder({Kind::hata, no, QString::fromUtf8(e.what()), {}});
        } catch (...) {
            p->gonder({Kind::hata, no, u"Seslendirilemedi"_s, {}});
        }
    }
    // The engine is freed on the thread that made it.
    motor.reset();
}

} // namespace

// ---- the main side --------------------------------------------------------------------------

SesMotoru::SesMotoru() : m_paylasilan(std::make_shared<Shared>())
{
    m_paylasilan->alici = this;
}

SesMotoru::~SesMotoru()
{
    {
        std::lock_guard lock(m_paylasilan->aliciKilidi);
        // From here on the worker's messages are discarded, while the worker can go on using the
        // shared block, which it co-owns.
        m_paylasilan->alici = nullptr;
    }
    kapat();
    // The word is 0, so a sentence under way stops at its next chunk; an engine stuck inside a
    // call (a model load from a disk that hangs) is left to itself rather than waited for.
    if (!m_isci.endWithin(kThreadEndLimit))
        qWarning().noquote() << u"Ses motoru kapanırken yanıt vermedi; bırakıldı."_s;
}

QCoro::Task<std::shared_ptr<SesMotoru>> SesMotoru::baslat(QString klasor, TtsEngineFactory fabrika)
{
    std::shared_ptr<SesMotoru> motor(new SesMotoru());
    auto sonuc = std::make_shared<FirstOutcome<std::pair<bool, QString>>>();
    // al() takes this out and calls it on the first start-up message, which completes the future
    // awaited below.
    motor->m_baslangicBitti = [sonuc](bool hazir, QString hata) { (*sonuc)({hazir, std::move(hata)}); };
    motor->m_isci = LimitedThread([p = motor->m_paylasilan, klasor, fabrika = std::move(fabrika)]() mutable {
        isciCalis(std::move(p), std::move(klasor), std::move(fabrika));
    });
    const QFuture<std::pair<bool, QString>> f = sonuc->future();
    co_await f;
    const auto [hazir, hata] = f.result();
    if (!hazir) {
        // Marked closed so that kapat() in the destructor queues nothing for a worker that has
        // already left.
        motor->m_kapandi = true;
        // The worker said so as its last step: it is returning.
        motor->m_isci.endWithin(kThreadEndLimit);
        throw SesMotoruHatasi(hata);
    }
    co_return motor;
}

void SesMotoru::al(const WorkerMessage &m)
{
    using Kind = WorkerMessage::Kind;
    switch (m.tur) {
    case Kind::hazir:
    case Kind::yuklenemedi:
        if (auto f = std::exchange(m_baslangicBitti, {}))
            f(m.tur == Kind::hazir, m.metin);
        return;
    case Kind::parca:
        // Example: request 4 is replaced by 5 while a chunk of 4 still waits in the event loop;
        // the numbers differ, so the chunk is dropped.
        if (m_simdiki && m_simdiki->first == m.no)
            m_simdiki->second->ekle(m.ornekler);
        return;
    case Kind::bitti:
        if (m_simdiki && m_simdiki->first == m.no) {
            auto akis = std::exchange(m_simdiki, std::nullopt)->second;
            akis->bitir();
        }
        return;
    case Kind::hata:
        if (m_simdiki && m_simdiki->first == m.no) {
            auto akis = std::exchange(m_simdiki, std::nullopt)->second;
            akis->hataIle(m.metin);
        }
        return;
    }
}

std::shared_ptr<AudioStream> SesMotoru::oku(QList<ReadingSentence> cumleler, int ses)
{
    if (m_simdiki)
        std::exchange(m_simdiki, std::nullopt)->second->bitir();
    const qint64 no = ++m_sayac;
    // Written before the message is queued; otherwise the worker could take the message, still see
    // the old number and skip its sentences.
    m_paylasilan->istek.store(int32_t(no & 0xffffffff), std::memory_order_relaxed);
    // The stream may outlive the engine, hence the guarded pointer. The number check keeps the
    // cancelling of an old stream from stopping its successor.
    QPointer<SesMotoru> self(this);
    auto akis = std::make_shared<AudioStream>([self, no] {
        if (self && self->m_simdiki && self->m_simdiki->first == no)
            self->durdur();
    });
    m_simdiki = std::make_pair(no, akis);
    // A closed engine answers with a stream that has already failed, so the caller meets the error
    // in sonraki() and not here.
    if (m_kapandi) {
        akis->hataIle(u"Ses motoru kapalı"_s);
        m_simdiki.reset();
        return akis;
    }
    ReadMessage mesaj{no, ses, {}};
    mesaj.cumleler.reserve(size_t(cumleler.size()));
    for (const ReadingSentence &c : cumleler)
        mesaj.cumleler.emplace_back(c.metin, c.bitisSonrasi);
    {
        std::lock_guard lock(m_paylasilan->kilit);
        m_paylasilan->gelen.push_back(std::move(mesaj));
    }
    m_paylasilan->uyandir.notify_one();
    return akis;
}

void SesMotoru::durdur()
{
    // Requests count from 1, so 0 makes guncel() false for the one under way and its next chunk is
    // refused.
    m_paylasilan->istek.store(0, std::memory_order_relaxed);
    if (m_simdiki)
        std::exchange(m_simdiki, std::nullopt)->second->bitir();
}

void SesMotoru::kapat()
{
    durdur();
    if (m_kapandi)
        return;
    m_kapandi = true;
    {
        std::lock_guard lock(m_paylasilan->kilit);
        m_paylasilan->gelen.push_back(CloseMessage{});
        // Set under the lock that the worker's wait uses, so the wake-up cannot be lost.
        m_paylasilan->bitir = true;
    }
    m_paylasilan->uyandir.notify_one();
}

} // namespace kovnel
