// Reading and typesetting a generated petition of about 50 pages: paragraphs, numbered lists
// and tables, with a header and a footer. Run with --benchmark_repetitions=N for a median.
#include "app/features/udf/pdf/udf_pdf.h"
#include "app/features/udf/reader/udf_belgesi.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <quazip.h>
#include <quazipfile.h>

using namespace Qt::StringLiterals;

namespace {

class Uretici {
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

QByteArray ellıSayfalikUdf()
{
    const QString cumle = u"Davacı vekili olarak müvekkilimiz adına işbu davayı açma zorunluluğu doğmuştur; "
                          "taraflar arasında imzalanan sözleşme gereğince ödenmesi gereken bedel süresinde "
                          "ödenmemiş, ihtarname gönderilmesine rağmen borç ifa edilmemiştir. "_s;
    Uretici u;
    QString els = u"<header>"_s + u.paragraf(u"T.C. İSTANBUL 3. ASLİYE HUKUK MAHKEMESİ"_s, u"Alignment=\"1\""_s)
                  + u"</header>"_s;
    for (int bolum = 0; bolum < 41; ++bolum) {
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
    QBuffer tampon;
    tampon.open(QIODevice::ReadWrite);
    QuaZip zip(&tampon);
    zip.open(QuaZip::mdCreate);
    QuaZipFile f(&zip);
    f.open(QIODevice::WriteOnly, QuaZipNewInfo(u"content.xml"_s));
    f.write(xml);
    f.close();
    zip.close();
    return tampon.data();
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

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
