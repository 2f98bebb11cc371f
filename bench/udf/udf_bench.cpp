// Reading and typesetting a generated petition of about 50 pages: paragraphs, numbered lists
// and tables, with a header and a footer. Run with --benchmark_repetitions=N for a median.
// The "Dusmanca" cases are files made to exhaust the reader, the viewer's model and the export,
// and a long document written the way the editor writes (every attribute on every run); run
// each alone (--benchmark_filter) for its peak memory ("tepe_MB", the process's high-water mark).
#include "app/features/udf/pdf/udf_pdf.h"
#include "app/features/udf/reader/udf_belgesi.h"
#include "app/features/udf/viewer/udf_icerik.h"
#include "bench/udf/uzun_dilekce.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <quazip.h>
#include <quazipfile.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using kovnel::bench::tepeMB;
using kovnel::bench::tepeyiSifirla;
using kovnel::bench::zipla;

namespace {

class Generator {
public:
    QString parca(const QString &m)
    {
        const QString s = u"startOffset=\"%1\" length=\"%2\""_s.arg(havuz.size()).arg(m.size());
        havuz += m;
        return s;
    }
    QString paragraf(const QString &m, const QString &nit = QString())
    {
        return u"<paragraph "_s + nit + u"><content "_s + parca(m) + u"/></paragraph>"_s;
    }
    QString havuz;
};

// Reads a file; true when it was refused with the reader's error.
bool oku(const QByteArray &dosya, std::optional<kovnel::UdfBelgesi> *belge = nullptr)
{
    try {
        auto b = kovnel::UdfBelgesi::coz(dosya);
        if (belge)
            *belge = std::move(b);
        return false;
    } catch (const kovnel::UdfHatasi &) {
        return true;
    }
}

// A petition of `bolumler` sections (41 make about 50 pages, one about 1.2).
QByteArray ellıSayfalikUdf(int bolumler = 41)
{
    const QString cumle = u"Davacı vekili olarak müvekkilimiz adına işbu davayı açma zorunluluğu doğmuştur; "
                          "taraflar arasında imzalanan sözleşme gereğince ödenmesi gereken bedel süresinde "
                          "ödenmemiş, ihtarname gönderilmesine rağmen borç ifa edilmemiştir. "_s;
    Generator u;
    QString els = u"<header>"_s + u.paragraf(u"T.C. İSTANBUL 3. ASLİYE HUKUK MAHKEMESİ"_s, u"Alignment=\"1\""_s)
                  + u"</header>"_s;
    for (int bolum = 0; bolum < bolumler; ++bolum) {
        els += u.paragraf(u"%1. BÖLÜM"_s.arg(bolum + 1), u"Alignment=\"1\" SpaceBelow=\"6\""_s);
        for (int i = 0; i < 4; ++i)
            els += u"<paragraph Alignment=\"3\" FirstLineIndent=\"28\" SpaceBelow=\"4\"><content "_s
                   + u.parca(cumle.repeated(3)) + u"/><content bold=\"true\" "_s + u.parca(u"Sonuç olarak"_s)
                   + u"/><space/><content italic=\"true\" "_s + u.parca(cumle) + u"/></paragraph>"_s;
        for (int i = 0; i < 5; ++i)
            els += u.paragraf(u"Talep maddesi %1: "_s.arg(i + 1) + cumle,
                              u"Numbered=\"true\" ListId=\"%1\" ListLevel=\"%2\" LeftIndent=\"20\""_s.arg(bolum).arg(i % 2));
        QString satirlar;
        for (int r = 0; r < 6; ++r)
            satirlar += u"<row><cell>"_s + u.paragraf(u"Taraf %1"_s.arg(r)) + u"</cell><cell fillColor=\"-3355444\">"_s
                        + u.paragraf(u"Ad Soyad %1"_s.arg(r)) + u"</cell><cell>"_s
                        + u.paragraf(u"Adres: Bağdat Caddesi No: %1 Kadıköy / İstanbul"_s.arg(r)) + u"</cell></row>"_s;
        els += u"<table columnCount=\"3\" columnSpans=\"100,150,250\">"_s + satirlar + u"</table>"_s;
    }
    els += u"<footer>"_s + u.paragraf(u"Bu belge UYAP Doküman Editörü ile hazırlanmıştır."_s, u"Alignment=\"2\""_s)
           + u"</footer>"_s;
    const QByteArray xml = (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><template><content><![CDATA["_s + u.havuz
                            + u"]]></content><elements>"_s + els + u"</elements></template>"_s)
                               .toUtf8();
    return zipla(xml);
}

const QByteArray &udf()
{
    static const QByteArray u = ellıSayfalikUdf();
    return u;
}

int sayfalar(const QByteArray &pdf)
{
    return int(QString::fromLatin1(pdf).count(QRegularExpression(u"/Type /Page\\b(?!s)"_s)));
}

void BM_UdfOku(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kovnel::UdfBelgesi::coz(udf()));
}
BENCHMARK(BM_UdfOku)->Unit(benchmark::kMillisecond);

void BM_UdfPdfDizgi(benchmark::State &state)
{
    const kovnel::UdfBelgesi belge = kovnel::UdfBelgesi::coz(udf());
    kovnel::udfTinosYukle();
    QByteArray pdf;
    for (auto _ : state)
        pdf = kovnel::udfPdfBaytlari(belge, u"x.pdf"_s);
    state.counters["sayfa"] = sayfalar(pdf);
    state.counters["pdf_kB"] = double(pdf.size()) / 1024;
}
BENCHMARK(BM_UdfPdfDizgi)->Unit(benchmark::kMillisecond);

// What the user waits for: the file's bytes to the PDF's bytes.
void BM_UdfdenPdfe(benchmark::State &state)
{
    kovnel::udfTinosYukle();
    QByteArray pdf;
    for (auto _ : state)
        pdf = kovnel::udfPdfBaytlari(kovnel::UdfBelgesi::coz(udf()), u"x.pdf"_s);
    state.counters["sayfa"] = sayfalar(pdf);
}
BENCHMARK(BM_UdfdenPdfe)->Unit(benchmark::kMillisecond);

// The whole export by length, the file's bytes to the PDF's: the cost of a page ("ms_sayfa")
// should stay flat from a few pages to a thousand, and so should the memory beyond the output
// ("tepe_MB" is the process's high-water mark; run one size alone to read it).
void BM_UdfPdfUzunluk(benchmark::State &state)
{
    const QByteArray dosya = ellıSayfalikUdf(int(state.range(0)));
    kovnel::udfTinosYukle();
    tepeyiSifirla();
    QByteArray pdf;
    qint64 ns = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        pdf = kovnel::udfPdfBaytlari(kovnel::UdfBelgesi::coz(dosya), u"x.pdf"_s);
        ns += t.nsecsElapsed();
    }
    state.counters["tepe_MB"] = tepeMB();
    const int n = sayfalar(pdf);
    state.counters["sayfa"] = n;
    state.counters["ms_sayfa"] = double(ns) / 1e6 / double(state.iterations()) / std::max(n, 1);
}
// 4, 40, 328, 651 and 1,013 pages
BENCHMARK(BM_UdfPdfUzunluk)->Arg(3)->Arg(33)->Arg(271)->Arg(538)->Arg(838)->Unit(benchmark::kMillisecond);

// One paragraph of a million one-character runs: about 100 KB on disk.
const QByteArray &milyonParcali()
{
    static const QByteArray u = [] {
        QByteArray xml = "<template><content><![CDATA[x]]></content><elements><paragraph>";
        const QByteArray parca = "<content startOffset=\"0\" length=\"1\"/>";
        xml.reserve(xml.size() + parca.size() * 1000000 + 64);
        for (int i = 0; i < 1000000; ++i)
            xml += parca;
        xml += "</paragraph></elements></template>";
        return zipla(xml);
    }();
    return u;
}

// Every element the smallest there is, up to the content limit.
const QByteArray &enKucukElemanlar()
{
    static const QByteArray u = [] {
        QByteArray xml = "<template><elements><paragraph>";
        const qsizetype n = (kovnel::udf_sinirlar::icerikBaytlari - 128) / 8;
        xml.reserve(kovnel::udf_sinirlar::icerikBaytlari);
        for (qsizetype i = 0; i < n; ++i)
            xml += "<space/>";
        xml += "</paragraph></elements></template>";
        return zipla(xml);
    }();
    return u;
}

using kovnel::bench::uzunDilekce;

// Forty paragraphs of runs just under the typesetter's bound per paragraph, in one unbreakable
// word.
const QByteArray &kirkKirilmazParagraf()
{
    static const QByteArray u = [] {
        QByteArray xml = "<template><content><![CDATA[x]]></content><elements>";
        const QByteArray parca = "<content startOffset=\"0\" length=\"1\"/>";
        for (int p = 0; p < 40; ++p) {
            xml += "<paragraph>";
            for (int i = 0; i < 19999; ++i)
                xml += parca;
            xml += "</paragraph>";
        }
        xml += "</elements></template>";
        return zipla(xml);
    }();
    return u;
}

void dusmancaOku(benchmark::State &state, const QByteArray &dosya)
{
    tepeyiSifirla();
    bool reddedildi = false;
    for (auto _ : state)
        reddedildi = oku(dosya);
    state.counters["reddedildi"] = reddedildi;
    state.counters["dosya_kB"] = double(dosya.size()) / 1024;
    state.counters["tepe_MB"] = tepeMB();
}

void BM_DusmancaMilyonParca(benchmark::State &state) { dusmancaOku(state, milyonParcali()); }
BENCHMARK(BM_DusmancaMilyonParca)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DusmancaEnKucukElemanlar(benchmark::State &state) { dusmancaOku(state, enKucukElemanlar()); }
BENCHMARK(BM_DusmancaEnKucukElemanlar)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DusmancaUzunDilekceOku(benchmark::State &state) { dusmancaOku(state, uzunDilekce()); }
BENCHMARK(BM_DusmancaUzunDilekceOku)->Unit(benchmark::kMillisecond)->Iterations(1);

// The export as the viewer starts it: reading, then the PDF.
void dusmancaPdf(benchmark::State &state, const QByteArray &dosya)
{
    kovnel::udfTinosYukle();
    tepeyiSifirla();
    bool reddedildi = false;
    QByteArray pdf;
    for (auto _ : state) {
        std::optional<kovnel::UdfBelgesi> belge;
        reddedildi = oku(dosya, &belge);
        if (reddedildi)
            continue;
        try {
            pdf = kovnel::udfPdfBaytlari(*belge, u"x.pdf"_s);
        } catch (const kovnel::UdfHatasi &) {
            reddedildi = true;
        } catch (const kovnel::UdfPdfError &) {
            reddedildi = true;
        }
    }
    state.counters["tepe_MB"] = tepeMB();
    state.counters["reddedildi"] = reddedildi;
    // Counted outside the timing: a search through a thousand pages of PDF is not the export's.
    state.counters["sayfa"] = sayfalar(pdf);
}

void BM_DusmancaKirkKirilmazParagrafPdf(benchmark::State &state) { dusmancaPdf(state, kirkKirilmazParagraf()); }
BENCHMARK(BM_DusmancaKirkKirilmazParagrafPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DusmancaUzunDilekcePdf(benchmark::State &state) { dusmancaPdf(state, uzunDilekce()); }
BENCHMARK(BM_DusmancaUzunDilekcePdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// The export alone, of the long document already read.
void BM_UzunDilekcePdfDizgi(benchmark::State &state)
{
    const kovnel::UdfBelgesi belge = kovnel::UdfBelgesi::coz(uzunDilekce());
    kovnel::udfTinosYukle();
    QByteArray pdf;
    for (auto _ : state)
        pdf = kovnel::udfPdfBaytlari(belge, u"x.pdf"_s);
    state.counters["sayfa"] = sayfalar(pdf);
}
BENCHMARK(BM_UzunDilekcePdfDizgi)->Unit(benchmark::kMillisecond)->Iterations(1);

// The viewer's sheet for a document already read: the text document built and laid out, as
// the viewer does once (on a worker for a long document) when it opens.
void gorunumDokumani(benchmark::State &state, const QByteArray &dosya)
{
    const kovnel::UdfBelgesi belge = kovnel::UdfBelgesi::coz(dosya);
    const kovnel::UdfPageMetrics olculer = kovnel::udfSayfaOlculeri(belge.sayfa, 1.0, 1200);
    tepeyiSifirla();
    double yukseklik = 0;
    double kurulumMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<QTextDocument> doc(kovnel::udfIcerikDokumani(belge, 1.0, olculer, nullptr));
        kurulumMs += double(t.nsecsElapsed()) / 1e6;
        yukseklik = doc->size().height();
    }
    // the share of building the document; the rest is laying it out
    state.counters["kurulum_ms"] = kurulumMs / double(state.iterations());
    state.counters["yukseklik_px"] = yukseklik;
    state.counters["tepe_MB"] = tepeMB();
}

void BM_UdfGorunumElliSayfa(benchmark::State &state) { gorunumDokumani(state, udf()); }
BENCHMARK(BM_UdfGorunumElliSayfa)->Unit(benchmark::kMillisecond);

void BM_DusmancaUzunDilekceGorunum(benchmark::State &state) { gorunumDokumani(state, uzunDilekce()); }
BENCHMARK(BM_DusmancaUzunDilekceGorunum)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts need it
    // --yaz=DIR writes the documents measured by length and their PDFs, to look at them or to
    // compare the pages before and after a change, and stops there.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!arg.startsWith(u"--yaz="_s))
            continue;
        const QString dizin = arg.mid(6);
        kovnel::udfTinosYukle();
        for (const int bolumler : {3, 33, 271, 538}) {
            const QByteArray dosya = ellıSayfalikUdf(bolumler);
            QFile udf(u"%1/uzunluk-%2.udf"_s.arg(dizin).arg(bolumler));
            QFile pdf(u"%1/uzunluk-%2.pdf"_s.arg(dizin).arg(bolumler));
            if (!udf.open(QIODevice::WriteOnly) || !pdf.open(QIODevice::WriteOnly))
                return 1;
            udf.write(dosya);
            pdf.write(kovnel::udfPdfBaytlari(kovnel::UdfBelgesi::coz(dosya), u"x.pdf"_s));
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
