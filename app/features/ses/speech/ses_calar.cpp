#include "app/features/ses/speech/ses_calar.h"

namespace kovnel {

QCoro::Task<> SesCalar::baslat()
{
    auto cikis = m_fabrika();
    m_cikis = cikis;
    co_await cikis->baslat();
}

void SesCalar::ekle(std::span<const float> ornekler)
{
    if (!m_cikis || ornekler.empty())
        return;
    m_cikis->ekle(ornekler);
    m_eklenen += qint64(ornekler.size());
}

QCoro::Task<> SesCalar::sonunuBekle()
{
    // Held here so that a stop meanwhile cannot free it under the wait.
    auto cikis = m_cikis;
    if (!cikis)
        co_return;
    cikis->veriBitti();
    co_await cikis->sonunuBekle();
}

QCoro::Task<> SesCalar::durdur()
{
    auto cikis = std::exchange(m_cikis, nullptr);
    if (cikis)
        co_await cikis->durdur();
}

} // namespace kovnel
