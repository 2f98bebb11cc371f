// Read-aloud through the desktop speech service when the voice model is absent: a private
// speech-dispatcher with espeak-ng's Turkish voice, its audio sent to libao's null output.
// Measures, for a 100-word Turkish text:
//   - from "Dinle" to the first sound (the service reporting that it speaks; budget 300 ms), for the
//     first reading of a run (connecting to the service included) and for later ones;
//   - from a superseding "Dinle" to the old text's speech reported cancelled;
//   - from "Durdur" to the idle state.
#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/features/ses/okuma/device_read_aloud.h"
#include "tests/support/private_speechd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<QString> noModel()
{
    throw AppError(u"assets/ses/manifest.json okunamadı"_s);
    co_return QString();
}

QCoro::Task<std::shared_ptr<KonusmaMotoru>> noEngine(QString)
{
    throw SesMotoruHatasi(u"model yok"_s);
    co_return std::shared_ptr<KonusmaMotoru>();
}

bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// 100 words of the kind a lawyer has read aloud.
const QString kText =
    u"Müvekkilimiz, davalı şirkette on iki yıl boyunca muhasebe müdürü olarak çalışmıştır. İş sözleşmesi, "
    "geçerli bir neden gösterilmeden ve yazılı bildirim yapılmadan feshedilmiştir. Bu nedenle kıdem ve ihbar "
    "tazminatı ile işe iade talebiyle arabulucuya başvurulmuş, ancak taraflar anlaşamamıştır. Arabuluculuk "
    "son tutanağı dilekçemize eklenmiştir. Davalı işveren, fesih bildiriminde performans düşüklüğünü ileri "
    "sürmüş, fakat bu iddiayı destekleyen hiçbir belge sunmamıştır. Yargıtay, benzer olaylarda işverenin "
    "feshin geçerli nedene dayandığını somut ve inandırıcı delillerle ispatlaması gerektiğini kabul "
    "etmektedir. Tanık beyanları ve bordro kayıtları, müvekkilimizin görevini özenle yerine getirdiğini "
    "açıkça göstermektedir. Mahkemeden, feshin geçersizliğine ve müvekkilimizin işe iadesine karar "
    "verilmesini, yargılama giderleri ile vekalet ücretinin davalıya yükletilmesini saygıyla talep ederiz."_s;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("text: %lld words\n", qlonglong(kText.split(u' ', Qt::SkipEmptyParts).size()));

    kovnel::test::PrivateSpeechd server;
    const QString why = server.start();
    if (!why.isEmpty()) {
        std::printf("speech-dispatcher could not start, nothing measured: %s\n", qPrintable(why));
        return 1;
    }

    DeviceReadAloud::Parcalar p;
    p.modelKlasoru = noModel;
    p.motorBaslat = noEngine;
    p.cikis = [] { return std::shared_ptr<SesCikisi>(); };
    p.secilenSes = [] { return OkumaSesi::zeynep; };
    p.speechService = desktopSpeechService();
    auto okuma = std::make_shared<DeviceReadAloud>(std::move(p));

    auto speaking = [&](const QString &id) { return [&okuma, id] { return okuma->state() == SesOkuyor(id); }; };
    QElapsedTimer clock;
    std::vector<double> first, later, superseded, stopped;
    for (int i = 0; i < 21; ++i) {
        const QString id = u"ai-%1"_s.arg(i);
        clock.start();
        startDetached(okuma->oku(id, kText), u"okunamadı: "_s);
        if (!waitFor(speaking(id))) {
            std::printf("reading %d never began to speak (state %d)\n", i, int(okuma->state().tur));
            return 1;
        }
        (i == 0 ? first : later).push_back(double(clock.nsecsElapsed()) / 1e6);

        // A second "Dinle" while the first speaks: the new text is heard once the old is cancelled.
        const QString next = u"ogretici-%1"_s.arg(i);
        clock.start();
        startDetached(okuma->oku(next, kText), u"okunamadı: "_s);
        if (!waitFor(speaking(next))) {
            std::printf("superseding reading %d never began to speak\n", i);
            return 1;
        }
        superseded.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.start();
        startDetached(okuma->durdur(), u"durdurulamadı: "_s);
        waitFor([&] { return okuma->state() == SesBosta(); });
        stopped.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("Dinle -> first sound, first reading (connecting to the service): %.1f ms (budget 300)\n", first[0]);
    std::printf("Dinle -> first sound, later readings, median of %zu: %.1f ms, worst %.1f ms (budget 300)\n",
                later.size(), median(later), *std::max_element(later.begin(), later.end()));
    std::printf("superseding Dinle -> its first sound, median of %zu: %.1f ms, worst %.1f ms\n", superseded.size(),
                median(superseded), *std::max_element(superseded.begin(), superseded.end()));
    std::printf("Durdur -> idle, median of %zu: %.2f ms, worst %.2f ms\n", stopped.size(), median(stopped),
                *std::max_element(stopped.begin(), stopped.end()));
    okuma->kapatilirken();
    return 0;
}
