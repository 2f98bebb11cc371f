// The viewer on the long document (about 400 pages): from the file's bytes to the first painted
// sheet, and from a zoom step or a window resize to the sheet painted again. What counts for
// the user is the longest stretch the window's thread is busy without returning to its event
// loop ("en_uzun_adim_ms", thread CPU time; a frame is 16 ms); "duvar_ms" is the whole wait.
// Run with --benchmark_repetitions=N for medians; run alone (--benchmark_filter) for "tepe_MB".
#include "app/features/udf/reader/udf_belgesi.h"
#include "app/features/udf/viewer/udf_ekrani.h"
#include "bench/udf/uzun_dilekce.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace kovnel;
using bench::tepeMB;
using bench::tepeyiSifirla;

namespace {

double islemciMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Counts the sheet's paints.
class BoyamaSayaci : public QObject {
public:
    int boyamalar = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++boyamalar;
        return false;
    }
};

struct Olcum {
    double enUzunAdimMs = 0;
    double duvarMs = 0;
};

// Runs the event loop until `bitti`, measuring each turn of it; `adim` (timed as a turn too)
// starts what is waited for.
Olcum olc(const std::function<void()> &adim, const std::function<bool()> &bitti)
{
    Olcum o;
    QElapsedTimer duvar;
    duvar.start();
    double bas = islemciMs();
    adim();
    o.enUzunAdimMs = islemciMs() - bas;
    // wakes the loop when nothing else does
    QTimer uyandirici;
    uyandirici.start(5);
    while (!bitti() && duvar.elapsed() < 120000) {
        bas = islemciMs();
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        o.enUzunAdimMs = std::max(o.enUzunAdimMs, islemciMs() - bas);
    }
    o.duvarMs = double(duvar.nsecsElapsed()) / 1e6;
    return o;
}

// Painted after the last build of the sheet finished.
struct Boyandi {
    Boyandi(UdfEkrani *e, BoyamaSayaci *s) : ekran(e), sayac(s), bitinceki(e->diziliyor() ? -1 : s->boyamalar) {}
    UdfEkrani *ekran;
    BoyamaSayaci *sayac;
    int bitinceki;
    bool operator()()
    {
        if (ekran->diziliyor()) {
            bitinceki = -1;
            return false;
        }
        if (bitinceki < 0)
            bitinceki = sayac->boyamalar;
        return sayac->boyamalar > bitinceki;
    }
};

struct AcikEkran {
    std::unique_ptr<UdfEkrani> ekran;
    BoyamaSayaci sayac;
    bool reddedildi = false;
};

// Runs just under the reader's bound for the whole document, bold and plain by turns (so no
// two neighbours share a format), in paragraphs of one unbreakable word each.
const QByteArray &enCokParca()
{
    static const QByteArray u = [] {
        QByteArray xml = "<template><content><![CDATA[x]]></content><elements>";
        const qsizetype paragraflar = 25;
        const qsizetype paragraftaki = (udf_sinirlar::parcaSayisi - 1) / paragraflar;
        for (qsizetype p = 0; p < paragraflar; ++p) {
            xml += "<paragraph>";
            for (qsizetype i = 0; i < paragraftaki; ++i)
                xml += i % 2 ? "<content bold=\"true\" startOffset=\"0\" length=\"1\"/>"
                             : "<content startOffset=\"0\" length=\"1\"/>";
            xml += "</paragraph>";
        }
        xml += "</elements></template>";
        return bench::zipla(xml);
    }();
    return u;
}

// As much text as the reader takes, in ordinary words: runs that all point at one stretch of
// the pool, a hundred to a paragraph.
const QByteArray &enCokMetin()
{
    static const QByteArray u = [] {
        const QByteArray cumle = "Davacı vekili olarak müvekkilimiz adına işbu davayı açma zorunluluğu doğmuştur; "
                                 "taraflar arasındaki sözleşme gereğince ödenmesi gereken ";
        const qsizetype uzunluk = QString::fromUtf8(cumle).size();
        const qsizetype parcalar = std::min(udf_sinirlar::parcaSayisi, udf_sinirlar::metinKarakterleri / uzunluk) - 1;
        const QByteArray parca = "<content startOffset=\"0\" length=\"" + QByteArray::number(uzunluk) + "\"/>";
        QByteArray xml = "<template><content><![CDATA[" + cumle + "]]></content><elements>";
        for (qsizetype i = 0; i < parcalar; ++i) {
            if (i % 100 == 0)
                xml += i ? "</paragraph><paragraph>" : "<paragraph>";
            xml += parca;
        }
        xml += "</paragraph></elements></template>";
        return bench::zipla(xml);
    }();
    return u;
}

// Sixty distinct scans of 2,000 x 2,000 pixels, each a page wide (the file stays small: they
// are plain colours).
const QByteArray &buyukResimler()
{
    static const QByteArray u = [] {
        QByteArray xml = "<template><content><![CDATA[x]]></content><elements>";
        for (int i = 0; i < 60; ++i) {
            QImage resim(2000, 2000, QImage::Format_RGB32);
            resim.fill(QColor(i * 4, 0, 0));
            QByteArray png;
            QBuffer tampon(&png);
            tampon.open(QIODevice::WriteOnly);
            resim.save(&tampon, "PNG", 50);
            xml += "<paragraph><image width=\"500\" height=\"500\" imageData=\"" + png.toBase64() + "\"/></paragraph>";
        }
        xml += "</elements></template>";
        return bench::zipla(xml);
    }();
    return u;
}

// The file's bytes to the sheet's first paint with its content, read on a worker as the app does.
Olcum ac(AcikEkran &a, const QByteArray &bayt = bench::uzunDilekce())
{
    std::optional<QFuture<std::optional<UdfBelgesi>>> okuma;
    bool kuruldu = false;
    return olc(
        [&] {
            okuma = QtConcurrent::run([bayt]() -> std::optional<UdfBelgesi> {
                try {
                    return UdfBelgesi::coz(bayt);
                } catch (const UdfHatasi &) {
                    return std::nullopt; // refused: the viewer shows the reader's message
                }
            });
        },
        [&, boyandi = std::optional<Boyandi>()]() mutable {
            if (!kuruldu) {
                if (!okuma->isFinished())
                    return false;
                std::optional<UdfBelgesi> belge = okuma->takeResult();
                a.reddedildi = !belge;
                if (!belge)
                    return true;
                a.ekran = std::make_unique<UdfEkrani>(u"uzun.udf"_s, std::move(*belge), bayt);
                a.ekran->kagit()->installEventFilter(&a.sayac);
                a.ekran->resize(1280, 900);
                a.ekran->show();
                kuruldu = true;
                boyandi = Boyandi{a.ekran.get(), &a.sayac};
                return false;
            }
            return (*boyandi)();
        });
}

void BM_UzunBelgeAcilis(benchmark::State &state)
{
    (void)bench::uzunDilekce();
    tepeyiSifirla();
    Olcum o;
    for (auto _ : state) {
        AcikEkran a;
        o = ac(a);
    }
    state.counters["en_uzun_adim_ms"] = o.enUzunAdimMs;
    state.counters["duvar_ms"] = o.duvarMs;
    state.counters["tepe_MB"] = tepeMB();
}
BENCHMARK(BM_UzunBelgeAcilis)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_DusmancaEnCokParcaAcilis(benchmark::State &state)
{
    (void)enCokParca();
    tepeyiSifirla();
    Olcum o;
    bool reddedildi = false;
    for (auto _ : state) {
        AcikEkran a;
        o = ac(a, enCokParca());
        reddedildi = a.reddedildi;
    }
    state.counters["reddedildi"] = reddedildi;
    state.counters["en_uzun_adim_ms"] = o.enUzunAdimMs;
    state.counters["duvar_ms"] = o.duvarMs;
    state.counters["tepe_MB"] = tepeMB();
}
BENCHMARK(BM_DusmancaEnCokParcaAcilis)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_DusmancaEnCokMetinAcilis(benchmark::State &state)
{
    (void)enCokMetin();
    tepeyiSifirla();
    Olcum o;
    bool reddedildi = false;
    for (auto _ : state) {
        AcikEkran a;
        o = ac(a, enCokMetin());
        reddedildi = a.reddedildi;
    }
    state.counters["reddedildi"] = reddedildi;
    state.counters["en_uzun_adim_ms"] = o.enUzunAdimMs;
    state.counters["duvar_ms"] = o.duvarMs;
    state.counters["tepe_MB"] = tepeMB();
}
BENCHMARK(BM_DusmancaEnCokMetinAcilis)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_DusmancaBuyukResimlerAcilis(benchmark::State &state)
{
    (void)buyukResimler();
    tepeyiSifirla();
    Olcum o;
    bool reddedildi = false;
    for (auto _ : state) {
        AcikEkran a;
        o = ac(a, buyukResimler());
        reddedildi = a.reddedildi;
    }
    state.counters["reddedildi"] = reddedildi;
    state.counters["dosya_kB"] = double(buyukResimler().size()) / 1024;
    state.counters["en_uzun_adim_ms"] = o.enUzunAdimMs;
    state.counters["duvar_ms"] = o.duvarMs;
    state.counters["tepe_MB"] = tepeMB();
}
BENCHMARK(BM_DusmancaBuyukResimlerAcilis)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Zoom in twice and out twice, then a narrower window and back: the longest turn of each.
void BM_UzunBelgeYakinlastirmaVeBoyut(benchmark::State &state)
{
    AcikEkran a;
    ac(a);
    UdfEkrani &e = *a.ekran;
    // somewhere in the middle, as a reader would be
    QScrollBar *cubuk = e.findChild<QScrollArea *>(u"udf.kaydirma"_s)->verticalScrollBar();
    cubuk->setValue(cubuk->maximum() / 2);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const auto adimlar = std::vector<std::pair<const char *, std::function<void()>>>{
        {"buyut", [&] { e.buyut(); }},
        {"buyut", [&] { e.buyut(); }},
        {"kucult", [&] { e.kucult(); }},
        {"kucult", [&] { e.kucult(); }},
        {"dar", [&] { e.resize(700, 900); }},
        {"genis", [&] { e.resize(1280, 900); }},
    };
    double zoomEnUzun = 0, zoomDuvar = 0, boyutEnUzun = 0, boyutDuvar = 0;
    for (auto _ : state) {
        for (const auto &[ad, adim] : adimlar) {
            Boyandi boyandi{&e, &a.sayac};
            const Olcum o = olc(adim, boyandi);
            const bool zoom = QByteArray(ad).startsWith("b") || QByteArray(ad).startsWith("k");
            (zoom ? zoomEnUzun : boyutEnUzun) = std::max(zoom ? zoomEnUzun : boyutEnUzun, o.enUzunAdimMs);
            (zoom ? zoomDuvar : boyutDuvar) = std::max(zoom ? zoomDuvar : boyutDuvar, o.duvarMs);
        }
    }
    // Everything selected and copied, as Ctrl+A and Ctrl+C do, to the next paint.
    const Olcum kopya = olc(
        [&] {
            e.kagit()->tumunuSec();
            e.kagit()->secileniKopyala();
        },
        Boyandi{&e, &a.sayac});
    state.counters["tumu_kopya_en_uzun_adim_ms"] = kopya.enUzunAdimMs;
    state.counters["zoom_en_uzun_adim_ms"] = zoomEnUzun;
    state.counters["zoom_duvar_ms"] = zoomDuvar;
    state.counters["boyut_en_uzun_adim_ms"] = boyutEnUzun;
    state.counters["boyut_duvar_ms"] = boyutDuvar;
}
BENCHMARK(BM_UzunBelgeYakinlastirmaVeBoyut)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
