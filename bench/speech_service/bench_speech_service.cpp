// Read-aloud through the desktop speech service when the voice model is absent: a private
// speech-dispatcher with espeak-ng's Turkish voice, its audio sent to libao's null output.
// Measures, for a 100-word Turkish text:
//   - from "Dinle" to the first sound (the service reporting that it speaks; budget 300 ms) for the
//     first reading of a run, on fresh controllers: pressed once the controller had got ready after
//     its button appeared (connected to the service ahead), pressed the moment the button appeared,
//     and pressed on a controller never made ready (connecting at the press);
//   - the same for later readings;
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

QCoro::Task<std::shared_ptr<SpeakingEngine>> noEngine(QString)
{
    throw SesMotoruHatasi(u"model yok"_s);
    co_return std::shared_ptr<SpeakingEngine>();
}

// The desktop service's start, noting when it has settled.
QCoro::Task<std::shared_ptr<SpeechService>> notedStart(SpeechServiceStarter inner, std::shared_ptr<bool> settled)
{
    try {
        auto task = inner();
        std::shared_ptr<SpeechService> s = co_await std::move(task);
        *settled = true;
        co_return s;
    } catch (...) {
        *settled = true;
        throw;
    }
}

struct Controller {
    std::shared_ptr<DeviceReadAloud> okuma;
    std::shared_ptr<bool> serviceSettled;
};

Controller freshController()
{
    Controller c{nullptr, std::make_shared<bool>(false)};
    DeviceReadAloud::Pieces p;
    p.modelKlasoru = noModel;
    p.motorBaslat = noEngine;
    p.cikis = [] { return std::shared_ptr<AudioOutput>(); };
    p.secilenSes = [] { return OkumaSesi::zeynep; };
    const SpeechServiceStarter desktop = desktopSpeechService();
    auto settled = c.serviceSettled;
    p.speechService = [desktop, settled] { return notedStart(desktop, settled); };
    c.okuma = std::make_shared<DeviceReadAloud>(std::move(p));
    return c;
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

    QElapsedTimer clock;
    // Starts a reading; the time to its first sound, or -1 when it never spoke.
    auto pressAndTime = [&clock](const std::shared_ptr<DeviceReadAloud> &okuma, const QString &id) {
        clock.start();
        startDetached(okuma->oku(id, kText), u"okunamadı: "_s);
        if (!waitFor([&] { return okuma->state() == SesOkuyor(id); }))
            return -1.0;
        return double(clock.nsecsElapsed()) / 1e6;
    };
    auto stop = [](const std::shared_ptr<DeviceReadAloud> &okuma) {
        startDetached(okuma->durdur(), u"durdurulamadı: "_s);
        waitFor([&] { return okuma->state() == SesBosta(); });
    };

    // First readings, each on a controller of its own with a connection of its own.
    enum Kind { afterReady, atOnce, unprepared };
    constexpr int kRuns = 5;
    std::vector<double> first[3];
    for (int run = 0; run < kRuns; ++run) {
        for (Kind kind : {afterReady, atOnce, unprepared}) {
            Controller fresh = freshController();
            if (kind != unprepared)
                fresh.okuma->prepare();
            if (kind == afterReady && !waitFor([&] { return *fresh.serviceSettled; })) {
                std::printf("the service never connected\n");
                return 1;
            }
            const double ms = pressAndTime(fresh.okuma, u"ai-first-%1-%2"_s.arg(run).arg(int(kind)));
            if (ms < 0) {
                std::printf("a first reading never began to speak (state %d)\n", int(fresh.okuma->state().tur));
                return 1;
            }
            first[kind].push_back(ms);
            stop(fresh.okuma);
            fresh.okuma->kapatilirken();
        }
    }

    Controller one = freshController();
    auto okuma = one.okuma;
    okuma->prepare();
    std::vector<double> later, superseded, stopped;
    for (int i = 0; i < 21; ++i) {
        const double ms = pressAndTime(okuma, u"ai-%1"_s.arg(i));
        if (ms < 0) {
            std::printf("reading %d never began to speak (state %d)\n", i, int(okuma->state().tur));
            return 1;
        }
        if (i > 0)
            later.push_back(ms);

        // A second "Dinle" while the first speaks: the new text is heard once the old is cancelled.
        const double nextMs = pressAndTime(okuma, u"ogretici-%1"_s.arg(i));
        if (nextMs < 0) {
            std::printf("superseding reading %d never began to speak\n", i);
            return 1;
        }
        superseded.push_back(nextMs);

        clock.start();
        stop(okuma);
        stopped.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    auto line = [](const char *what, const std::vector<double> &v) {
        std::printf("%s, median of %zu: %.1f ms, best %.1f ms, worst %.1f ms\n", what, v.size(), median(v),
                    *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    };
    line("Dinle -> first sound, first reading, pressed once the controller was ready (budget 300)",
         first[afterReady]);
    line("Dinle -> first sound, first reading, pressed the moment its button appeared", first[atOnce]);
    line("Dinle -> first sound, first reading, controller never made ready", first[unprepared]);
    line("Dinle -> first sound, later readings (budget 300)", later);
    line("superseding Dinle -> its first sound", superseded);
    line("Durdur -> idle", stopped);
    okuma->kapatilirken();
    return 0;
}
