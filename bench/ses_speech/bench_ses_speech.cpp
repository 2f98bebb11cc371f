// Read-aloud on the real engine with the stand-in model (tones, not speech), the audio output
// replaced by a recorder. Measures, over repeated runs:
//   - from "Dinle" to the first synthesised chunk handed to the output (budget 300 ms), for the
//     first reading (worker start and model load included) and later ones;
//   - from a superseding "Dinle" to the old reading's output being silenced (budget 100 ms);
//   - the memory that a loaded engine holds (resident set before and after the start).
#include "app/core/async.h"
#include "app/features/ses/okuma/device_read_aloud.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

QElapsedTimer g_saat;
qint64 g_ilkParca = -1;   // ns since g_saat started, first chunk after the lead-in silence
qint64 g_susturuldu = -1; // ns, when an output was stopped

class Recorder final : public AudioOutput {
public:
    QCoro::Task<> baslat() override { co_return; }
    void ekle(std::span<const float> o) override
    {
        if (++m_parca == 2 && g_ilkParca < 0)
            g_ilkParca = g_saat.nsecsElapsed();
        m_toplam += qint64(o.size());
    }
    qint64 calinanMs() const override { return m_toplam * 1000 / 24000; }
    void veriBitti() override { m_son(true); }
    QCoro::Task<> sonunuBekle() override
    {
        const QFuture<bool> f = m_son.future();
        co_await f;
    }
    QCoro::Task<> durdur() override
    {
        if (g_susturuldu < 0)
            g_susturuldu = g_saat.nsecsElapsed();
        m_son(true);
        co_return;
    }

private:
    int m_parca = 0;
    qint64 m_toplam = 0;
    FirstOutcome<bool> m_son;
};

long rssKb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void bekle(const std::function<bool()> &kosul)
{
    QElapsedTimer t;
    t.start();
    while (!kosul() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QCoro::Task<QString> klasor() { co_return QStringLiteral(KOVNEL_STANDIN_MODEL_DIR); }
QCoro::Task<std::shared_ptr<SpeakingEngine>> motor(QString k)
{
    co_return co_await SesMotoru::baslat(k, sherpaMotoru());
}

double medyan(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString metin =
        u"Müvekkil 15.03.2024 tarihli sözleşmenin feshi üzerine dava açmak istemektedir. Yargıtay benzer bir "
        "olayda işçinin lehine karar vermiştir. Arabuluculuk zorunludur. Süre üç ile altı hafta arasıdır. "
        "Kıdem tazminatı talep edilecektir."_s;

    DeviceReadAloud::Pieces p;
    p.modelKlasoru = klasor;
    p.motorBaslat = motor;
    p.cikis = [] { return std::make_shared<Recorder>(); };
    auto okuma = std::make_shared<DeviceReadAloud>(std::move(p));

    const long once = rssKb();
    std::vector<double> ilk, sonraki, susma;
    for (int i = 0; i < 21; ++i) {
        g_ilkParca = -1;
        g_saat.start();
        startDetached(okuma->oku(u"ai-%1"_s.arg(i), metin), u"okunamadı: "_s);
        bekle([] { return g_ilkParca >= 0; });
        (i == 0 ? ilk : sonraki).push_back(double(g_ilkParca) / 1e6);
        if (i == 0)
            std::printf("resident memory: %ld kB before the first reading, %ld kB with the engine loaded (+%ld kB)\n",
                        once, rssKb(), rssKb() - once);

        // A new "Dinle" while this one plays: time until the old output is silenced.
        g_susturuldu = -1;
        g_saat.start();
        startDetached(okuma->oku(u"ogretici-%1"_s.arg(i), metin), u"okunamadı: "_s);
        bekle([] { return g_susturuldu >= 0; });
        susma.push_back(double(g_susturuldu) / 1e6);
        startDetached(okuma->durdur(), u"durdurulamadı: "_s);
        bekle([&] { return okuma->state() == SesBosta(); });
    }
    std::printf("Dinle -> first chunk, first reading (worker start + model load): %.2f ms (budget 300)\n", ilk[0]);
    std::printf("Dinle -> first chunk, later readings, median of %zu: %.2f ms, worst %.2f ms (budget 300)\n",
                sonraki.size(), medyan(sonraki), *std::max_element(sonraki.begin(), sonraki.end()));
    std::printf("superseding Dinle -> old reading silenced, median of %zu: %.3f ms, worst %.3f ms (budget 100)\n",
                susma.size(), medyan(susma), *std::max_element(susma.begin(), susma.end()));
    okuma->kapatilirken();
    return 0;
}
