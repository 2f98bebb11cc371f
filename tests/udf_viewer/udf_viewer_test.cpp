#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/core/font_workers.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/file_dialogs.h"
#include "app/core/ui/files.h"
#include "app/data/document_repository.h"
#include "app/features/udf/viewer/udf_ekrani.h"
#include "app/features/udf/viewer/udf_icerik.h"
#include "app/features/udf/pdf/udf_pdf.h"
#include "app/widgets/kit_bars.h"
#include "tests/support/run_task.h"
#include "tests/udf/udf_fixture.h"
#include "tests/udf_viewer/sample_petition.h"
#include "testserver/demo_udf.h"

#include <QScopeGuard>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <iostream>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace kovnel;
using namespace kovnel::test;

namespace {

int pdfSayfaSayisi(const QByteArray &pdf)
{
    return int(QString::fromLatin1(pdf).count(QRegularExpression(u"/Type\\s*/Page(?![s\\w])"_s)));
}

KitIconButton *dugme(QWidget *ekran, const char *ad)
{
    auto *d = ekran->findChild<KitIconButton *>(QString::fromLatin1(ad));
    EXPECT_NE(d, nullptr) << ad;
    return d;
}

struct OpenedFile {
    QString yol, tur;
};

// Records what dosyayiAc was asked to open instead of starting the desktop's opener.
struct FakeOpener {
    QList<OpenedFile> acilanlar;
    FakeOpener()
    {
        setDosyaAciciSeam([this](const QString &y, const QString &t) { acilanlar.append({y, t}); });
    }
    ~FakeOpener() { setDosyaAciciSeam({}); }
};

class UdfViewer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

} // namespace

TEST_F(UdfViewer, ZoomStepsStopAtTheLimits)
{
    UdfEkrani ekran(u"a.udf"_s, UdfBelgesi::coz(dilekce(1)), {});
    auto *kucult = dugme(&ekran, "udf.kucult");
    auto *buyut = dugme(&ekran, "udf.buyut");
    EXPECT_DOUBLE_EQ(ekran.olcek(), 1.33);

    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(kucult->isEnabled());
        kucult->tap();
    }
    EXPECT_NEAR(ekran.olcek(), 0.73, 1e-9);
    EXPECT_FALSE(kucult->isEnabled());
    ekran.kucult(); // no further step below the limit
    EXPECT_NEAR(ekran.olcek(), 0.73, 1e-9);
    buyut->tap();
    EXPECT_TRUE(kucult->isEnabled());

    for (int i = 0; i < 11; ++i) // 0.88 up to 2.53
        buyut->tap();
    EXPECT_NEAR(ekran.olcek(), 2.53, 1e-9);
    EXPECT_FALSE(buyut->isEnabled());
    ekran.buyut();
    EXPECT_NEAR(ekran.olcek(), 2.53, 1e-9);
    kucult->tap();
    EXPECT_TRUE(buyut->isEnabled());
}

TEST_F(UdfViewer, SheetMeasures)
{
    struct Case {
        double sol, sag, olcek, kullanilabilir, genislik, bosluk;
    };
    const Case durumlar[] = {
        {42.52, 28.35, 1.33, 2000, 1.33 * 595.28, 42.52 * 1.33}, // wide window: the larger margin, scaled
        {42.52, 28.35, 1.33, 424, 400, 32},                      // narrow: available less 24; 8 % of it
        {42.52, 28.35, 2.53, 3000, 2.53 * 595.28, 64},           // at most 64
        {5, 5, 0.73, 2000, 0.73 * 595.28, 12},                   // at least 12
    };
    for (const Case &d : durumlar) {
        SCOPED_TRACE(d.kullanilabilir);
        UdfSayfa sayfa;
        sayfa.solKenar = d.sol;
        sayfa.sagKenar = d.sag;
        const UdfPageMetrics o = udfSayfaOlculeri(sayfa, d.olcek, d.kullanilabilir);
        EXPECT_NEAR(o.genislik, d.genislik, 1e-9);
        EXPECT_NEAR(o.yatayBosluk, d.bosluk, 1e-9);
    }

    // The drawn sheet follows the scale on a wide window and the window on a narrow one; the
    // document is laid out once, at the page's width, whatever the scale and the window.
    UdfEkrani ekran(u"a.udf"_s, UdfBelgesi::coz(dilekce(3)), {});
    ekran.resize(1400, 900);
    ekran.show();
    ASSERT_TRUE(waitUntil([&] { return ekran.kagit()->boyandi(); }));
    auto *alan = ekran.findChild<QScrollArea *>(u"udf.kaydirma"_s);
    ASSERT_NE(alan, nullptr);
    QTextDocument *doc = ekran.kagit()->belge();
    ASSERT_NE(doc, nullptr);
    const UdfPageMetrics dizgi = udfSayfaOlculeri({}, UdfEkrani::dizgiOlcegi, 1e9);
    EXPECT_NEAR(doc->textWidth(), dizgi.genislik, 1e-9);
    EXPECT_NEAR(doc->rootFrame()->frameFormat().leftMargin(), dizgi.yatayBosluk, 1e-9);
    EXPECT_DOUBLE_EQ(doc->rootFrame()->frameFormat().topMargin(), 28);
    const QSizeF boyut = doc->size();
    auto olculeriDogru = [&] {
        // At the opening scale the sheet takes the width the body offers (its one-pixel border
        // included) when the page is wider; every step scales from there.
        const double acilis = std::min(alan->viewport()->width() - 26.0, UdfEkrani::ilkOlcek * 595.28);
        const double genislik = acilis * ekran.olcek() / UdfEkrani::ilkOlcek;
        EXPECT_NEAR(ekran.cizimOlcegi(), genislik / 595.28, 1e-9);
        EXPECT_EQ(ekran.kagit()->width(), qCeil(genislik - 1e-6) + 2);
        const double k = ekran.cizimOlcegi() / UdfEkrani::dizgiOlcegi;
        EXPECT_EQ(ekran.kagit()->height(), qCeil(boyut.height() * k - 1e-6) + 2);
        // the same document, never laid out again
        EXPECT_EQ(ekran.kagit()->belge(), doc);
        EXPECT_NEAR(doc->textWidth(), dizgi.genislik, 1e-9);
        EXPECT_EQ(doc->size(), boyut);
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(ekran.olcek());
        QApplication::processEvents();
        olculeriDogru();
        ekran.buyut();
    }
    for (int genislik : {500, 900, 1400}) {
        SCOPED_TRACE(genislik);
        ekran.resize(genislik, 900);
        QApplication::processEvents();
        olculeriDogru();
    }
    // On a narrow window, at the opening scale, the sheet and its margins fill the body exactly:
    // nothing to scroll sideways. Each step still enlarges or shrinks it; grown past the body, it
    // scrolls sideways.
    ekran.resize(500, 900);
    while (ekran.olcek() > UdfEkrani::ilkOlcek + 1e-9)
        ekran.kucult();
    QApplication::processEvents();
    EXPECT_EQ(ekran.kagit()->width(), alan->viewport()->width() - 24);
    EXPECT_EQ(alan->horizontalScrollBar()->maximum(), 0);
    ekran.buyut();
    QApplication::processEvents();
    olculeriDogru();
    EXPECT_GT(ekran.kagit()->width(), alan->viewport()->width());
    EXPECT_GT(alan->horizontalScrollBar()->maximum(), 0);
    ekran.kucult();
    ekran.kucult();
    QApplication::processEvents();
    olculeriDogru();
    EXPECT_LT(ekran.kagit()->width(), alan->viewport()->width() - 24);
}

TEST_F(UdfViewer, ZoomKeepsTheParagraphAtTheTopOfTheView)
{
    UdfEkrani ekran(u"a.udf"_s, UdfBelgesi::coz(dilekce(30)), {});
    ekran.resize(1000, 700);
    ekran.show();
    auto *alan = ekran.findChild<QScrollArea *>(u"udf.kaydirma"_s);
    ASSERT_NE(alan, nullptr);
    QScrollBar *cubuk = alan->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return ekran.kagit()->boyandi() && cubuk->maximum() > 0; }));
    // The paragraph at the top edge of the view: the sheet draws the document at the drawing
    // scale over the one it was laid out at, inside a one-pixel border.
    auto ustteki = [&] {
        UdfPaper *kagit = ekran.kagit();
        QTextDocument *doc = kagit->belge();
        const double k = ekran.cizimOlcegi() / UdfEkrani::dizgiOlcegi;
        const double y = (kagit->mapFrom(alan->viewport(), QPoint(0, 2)).y() - 1) / k;
        const double sol = doc->rootFrame()->frameFormat().leftMargin() + 2;
        return doc->findBlock(doc->documentLayout()->hitTest(QPointF(sol, y), Qt::FuzzyHit)).blockNumber();
    };
    struct Case {
        const char *ne;
        double yer; // share of the scroll range
        std::function<void()> adim;
    };
    const Case durumlar[] = {
        {"zoom in, middle", 0.4, [&] { ekran.buyut(); }},
        {"zoom in twice, middle", 0.5, [&] { ekran.buyut(); ekran.buyut(); }},
        {"zoom out, middle", 0.3, [&] { ekran.kucult(); }},
        {"zoom out three times, near the end", 0.85, [&] { ekran.kucult(); ekran.kucult(); ekran.kucult(); }},
        {"zoom in, near the start", 0.1, [&] { ekran.buyut(); }},
    };
    for (const Case &d : durumlar) {
        SCOPED_TRACE(d.ne);
        cubuk->setValue(int(cubuk->maximum() * d.yer));
        QApplication::processEvents();
        const int paragraf = ustteki();
        ASSERT_GT(paragraf, 0);
        const double olcek = ekran.olcek();
        d.adim();
        ASSERT_NE(ekran.olcek(), olcek);
        EXPECT_EQ(ustteki(), paragraf);
        // and stays there once the events of the new layout have run
        flushQueued();
        EXPECT_EQ(ustteki(), paragraf);
    }
}

TEST_F(UdfViewer, CtrlWheelOverTheSheetZoomsAsTheButtonsDo)
{
    struct Case {
        const char *ne;
        int buyutmeler; // button steps before the wheel (8: the largest size)
        Qt::KeyboardModifiers tuslar;
        std::vector<int> donusler; // angle deltas, 120 a notch
        double olcek;
        bool kaydirir;
    };
    const Case durumlar[] = {
        {"a notch away zooms in", 0, Qt::ControlModifier, {120}, 1.48, false},
        {"a notch back zooms out", 0, Qt::ControlModifier, {-120}, 1.18, false},
        {"three notches, three steps", 0, Qt::ControlModifier, {360}, 1.78, false},
        {"half notches of a touchpad add up to a step", 0, Qt::ControlModifier, {60, 30, 30}, 1.48, false},
        {"half a notch is not a step yet", 0, Qt::ControlModifier, {60}, 1.33, false},
        {"at the largest size it neither grows nor scrolls", 8, Qt::ControlModifier, {120}, 2.53, false},
        {"at the smallest size it neither shrinks nor scrolls", -4, Qt::ControlModifier, {-120}, 0.73, false},
        {"a half notch without Ctrl between does not count", 0, Qt::ControlModifier, {60, 0, 60}, 1.33, true},
        {"without Ctrl the wheel scrolls", 0, Qt::NoModifier, {-120}, 1.33, true},
    };
    for (const Case &d : durumlar) {
        SCOPED_TRACE(d.ne);
        UdfEkrani ekran(u"a.udf"_s, UdfBelgesi::coz(dilekce(30)), {});
        ekran.resize(1000, 700);
        ekran.show();
        auto *alan = ekran.findChild<QScrollArea *>(u"udf.kaydirma"_s);
        ASSERT_NE(alan, nullptr);
        QScrollBar *cubuk = alan->verticalScrollBar();
        ASSERT_TRUE(waitUntil([&] { return ekran.kagit()->boyandi() && cubuk->maximum() > 0; }));
        for (int i = 0; i < d.buyutmeler; ++i)
            ekran.buyut();
        for (int i = 0; i > d.buyutmeler; --i)
            ekran.kucult();
        QApplication::processEvents();
        cubuk->setValue(cubuk->maximum() / 2);
        const int yer = cubuk->value();
        // In the middle of the view, over the sheet; a 0 is a turn without Ctrl. The sheet leaves
        // a turn of the wheel to the view it lies in; an event made here would not be passed on
        // from the sheet (Qt passes on only the window system's), so it goes to the view.
        QWidget *gorunum = alan->viewport();
        for (int donus : d.donusler) {
            const QPoint orta = gorunum->rect().center();
            const bool ctrl = donus != 0;
            QWheelEvent olay(orta, gorunum->mapToGlobal(orta), QPoint(), QPoint(0, ctrl ? donus : -120), Qt::NoButton,
                             ctrl ? d.tuslar : Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(gorunum, &olay);
        }
        EXPECT_NEAR(ekran.olcek(), d.olcek, 1e-9);
        EXPECT_EQ(dugme(&ekran, "udf.buyut")->isEnabled(), ekran.olcek() < 2.4);
        EXPECT_EQ(dugme(&ekran, "udf.kucult")->isEnabled(), ekran.olcek() > 0.8);
        // A zoom step moves the bar to keep the reading place; where the scale stays, so must the
        // bar, unless the wheel was meant to scroll.
        if (d.olcek == 1.33 || d.buyutmeler != 0) {
            EXPECT_EQ(cubuk->value() != yer, d.kaydirir) << cubuk->value() << " from " << yer;
        }
    }
}

TEST_F(UdfViewer, PaperStaysBlackOnWhiteAndRunsPickTheirFamily)
{
    const struct {
        std::optional<QString> aile;
        const char *beklenen;
    } aileler[] = {{u"Arial"_s, "Manrope"}, {u"SEGOE UI"_s, "Manrope"}, {u"Sans-Serif"_s, "Manrope"},
                   {u"Times New Roman"_s, "Tinos"}, {std::nullopt, "Tinos"}};
    for (const auto &a : aileler)
        EXPECT_EQ(udfAile(a.aile), QString::fromLatin1(a.beklenen)) << a.aile.value_or(u"-"_s).toStdString();

    AppTheme::applyMode(*qApp, true);
    {
        UdfEkrani ekran(u"a.udf"_s, UdfBelgesi::coz(dilekce(2)), {});
        ekran.resize(1000, 800);
        ekran.show();
        ASSERT_TRUE(waitUntil([&] { return ekran.kagit()->boyandi(); }));
        const QImage kagit = ekran.kagit()->grab().toImage();
        EXPECT_EQ(kagit.pixelColor(kagit.width() / 2, 5), QColor(Qt::white));
        // Some text is drawn, and it is dark.
        int koyu = 0;
        for (int y = 0; y < kagit.height(); y += 2)
            for (int x = 0; x < kagit.width(); x += 2)
                koyu += kagit.pixelColor(x, y).lightness() < 60;
        EXPECT_GT(koyu, 100);
    }
    AppTheme::applyMode(*qApp, false);
}

// Selecting on the drawn sheet picks the text under the pointer at every drawing scale, and
// copying gives what was selected.
TEST_F(UdfViewer, TextIsSelectedWhereItIsDrawnAndCopied)
{
    UdfEkrani ekran(u"a.udf"_s, UdfBelgesi::coz(dilekce(3)), {});
    ekran.resize(1000, 800);
    ekran.show();
    ASSERT_TRUE(waitUntil([&] { return ekran.kagit()->boyandi(); }));
    UdfPaper *kagit = ekran.kagit();
    QTextDocument *doc = kagit->belge();
    QTextBlock son;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.text() == u"SONSATIR")
            son = b;
    ASSERT_TRUE(son.isValid());
    // A point of the document where the sheet draws it now.
    auto cizildigiYer = [&](QPointF p) {
        const double k = ekran.cizimOlcegi() / UdfEkrani::dizgiOlcegi;
        return (p * k + QPointF(1, 1)).toPoint();
    };
    const QRectF r = doc->documentLayout()->blockBoundingRect(son);
    // between "SONS" and "ATIR"
    const QPointF kelimeOrtasi(r.left() + son.layout()->lineAt(0).cursorToX(4), r.center().y());

    struct Case {
        const char *ne;
        std::function<void()> hazirla;
    };
    const Case durumlar[] = {
        {"initial scale", [] {}},
        {"zoomed in twice", [&] { ekran.buyut(); ekran.buyut(); }},
        {"zoomed out", [&] { ekran.kucult(); ekran.kucult(); ekran.kucult(); }},
        {"window narrower than the page", [&] { ekran.resize(520, 800); }},
    };
    for (const Case &d : durumlar) {
        SCOPED_TRACE(d.ne);
        d.hazirla();
        QApplication::processEvents();
        // a double click selects the word under the pointer
        QTest::mouseDClick(kagit, Qt::LeftButton, {}, cizildigiYer(kelimeOrtasi));
        EXPECT_EQ(kagit->seciliMetin(), u"SONSATIR"_s);
        // dragging from the start of the line to its middle selects its first half
        const QPoint bas = cizildigiYer({r.left() + 0.5, r.center().y()});
        QTest::mousePress(kagit, Qt::LeftButton, {}, bas);
        QMouseEvent surukle(QEvent::MouseMove, cizildigiYer(kelimeOrtasi), kagit->mapToGlobal(cizildigiYer(kelimeOrtasi)),
                            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(kagit, &surukle);
        QTest::mouseRelease(kagit, Qt::LeftButton, {}, cizildigiYer(kelimeOrtasi));
        EXPECT_EQ(kagit->seciliMetin(), u"SONS"_s);
        // the keyboard extends it and copies it
        QTest::keyClick(kagit, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(kagit->seciliMetin(), u"SONSA"_s);
        QApplication::clipboard()->clear();
        QTest::keyClick(kagit, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), u"SONSA"_s);
    }
    // Everything, as plain text with line breaks between paragraphs.
    QTest::keyClick(kagit, Qt::Key_A, Qt::ControlModifier);
    const QString hepsi = kagit->seciliMetin();
    EXPECT_TRUE(hepsi.startsWith(u"ÜSTBİLGİ"_s)) << hepsi.left(40).toStdString();
    EXPECT_TRUE(hepsi.contains(u"\nSONSATIR\n"_s));
    for (const QChar ayirici : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator), QChar(0xFDD0), QChar(0xFDD1)})
        EXPECT_FALSE(hepsi.contains(ayirici)) << int(ayirici.unicode());
    // the table's cells, each on a line of its own
    EXPECT_TRUE(hepsi.contains(u"\nTaraf1\nAdres1\n"_s)) << hepsi.toStdString();
}

// A screen reader reads the sheet as a read-only text field: its text with the document's
// positions as offsets, the selection the mouse and the keyboard make, and the text at an offset
// by word, line and paragraph; a selection it sets is the sheet's.
TEST_F(UdfViewer, AScreenReaderReadsTheSheetAndFollowsItsSelection)
{
    UdfEkrani ekran(u"dilekce.udf"_s, UdfBelgesi::coz(dilekce(3)), {});
    ekran.resize(1000, 800);
    ekran.show();
    ASSERT_TRUE(waitUntil([&] { return ekran.kagit()->boyandi(); }));
    UdfPaper *kagit = ekran.kagit();
    QTextDocument *doc = kagit->belge();
    QAccessibleInterface *erisim = QAccessible::queryAccessibleInterface(kagit);
    ASSERT_NE(erisim, nullptr);
    EXPECT_EQ(erisim->role(), QAccessible::EditableText);
    EXPECT_TRUE(erisim->state().readOnly);
    EXPECT_TRUE(erisim->state().multiLine);
    EXPECT_EQ(erisim->text(QAccessible::Name), u"dilekce.udf"_s);
    QAccessibleTextInterface *metin = erisim->textInterface();
    ASSERT_NE(metin, nullptr);

    // The whole text, one character per position, separators read as line breaks.
    const int n = metin->characterCount();
    ASSERT_EQ(n, doc->characterCount() - 1);
    const QString hepsi = metin->text(0, n);
    ASSERT_EQ(hepsi.size(), n);
    for (int i = 0; i < n; ++i) {
        const QChar c = doc->characterAt(i);
        const bool ayirici = c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c.unicode() == 0xFDD0
                             || c.unicode() == 0xFDD1;
        ASSERT_EQ(hepsi.at(i), ayirici ? QChar(u'\n') : c == QChar::Nbsp ? QChar(u' ') : c) << i;
    }
    EXPECT_TRUE(hepsi.startsWith(u"ÜSTBİLGİ\n"_s));
    EXPECT_TRUE(hepsi.contains(u"\nSONSATIR\n"_s));
    const int sonSatir = int(hepsi.indexOf(u"SONSATIR"_s));
    const int govdeBasi = int(hepsi.indexOf(u"Davacı vekili"_s));
    ASSERT_GT(govdeBasi, 0);

    // The selection as the sheet has it, whichever way it was made.
    struct Case {
        const char *ne;
        std::function<void()> sec;
        QString secilen; // nothing: everything
    };
    const Case durumlar[] = {
        {"select all", [&] { QTest::keyClick(kagit, Qt::Key_A, Qt::ControlModifier); }, QString()},
        {"a word double-clicked",
         [&] {
             kagit->secimiAyarla(sonSatir + 2, sonSatir + 2);
             const QRect r = metin->characterRect(sonSatir + 2);
             QTest::mouseDClick(kagit, Qt::LeftButton, {}, kagit->mapFromGlobal(r.center()));
         },
         u"SONSATIR"_s},
        {"a click, then the keyboard",
         [&] {
             const QRect r = metin->characterRect(govdeBasi);
             QTest::mouseClick(kagit, Qt::LeftButton, {}, kagit->mapFromGlobal(QPoint(r.left() + 1, r.center().y())));
             for (int i = 0; i < 6; ++i)
                 QTest::keyClick(kagit, Qt::Key_Right, Qt::ShiftModifier);
         },
         u"Davacı"_s},
    };
    for (const Case &d : durumlar) {
        SCOPED_TRACE(d.ne);
        d.sec();
        ASSERT_EQ(metin->selectionCount(), 1);
        int bas = -1, son = -1;
        metin->selection(0, &bas, &son);
        if (d.secilen.isEmpty()) {
            EXPECT_EQ(bas, 0);
            EXPECT_EQ(son, n);
        } else {
            EXPECT_EQ(kagit->seciliMetin(), d.secilen);
        }
        EXPECT_EQ(bas, kagit->secim().selectionStart());
        EXPECT_EQ(son, kagit->secim().selectionEnd());
        EXPECT_EQ(metin->cursorPosition(), kagit->secim().position());
        EXPECT_EQ(metin->text(bas, son), kagit->seciliMetin());
    }

    // Set by the screen reader: the sheet selects it; removed: nothing is selected.
    metin->setSelection(0, sonSatir, sonSatir + 4);
    EXPECT_EQ(kagit->seciliMetin(), u"SONS"_s);
    metin->removeSelection(0);
    EXPECT_EQ(metin->selectionCount(), 0);
    EXPECT_FALSE(kagit->secim().hasSelection());
    metin->setCursorPosition(govdeBasi);
    EXPECT_EQ(kagit->secim().position(), govdeBasi);

    // The text around an offset.
    int bas = -1, son = -1;
    EXPECT_EQ(metin->textAtOffset(sonSatir + 3, QAccessible::WordBoundary, &bas, &son), u"SONSATIR"_s);
    EXPECT_EQ(bas, sonSatir);
    EXPECT_EQ(metin->textAtOffset(govdeBasi + 8, QAccessible::WordBoundary, &bas, &son), u"vekili"_s);
    EXPECT_EQ(metin->textAfterOffset(govdeBasi + 8, QAccessible::WordBoundary, &bas, &son), u" "_s);
    EXPECT_EQ(metin->textBeforeOffset(govdeBasi + 8, QAccessible::WordBoundary, &bas, &son), u" "_s);
    EXPECT_EQ(metin->textAtOffset(sonSatir, QAccessible::ParagraphBoundary, &bas, &son), u"SONSATIR\n"_s);
    EXPECT_TRUE(metin->textAtOffset(govdeBasi + 3, QAccessible::SentenceBoundary, &bas, &son)
                    .startsWith(u"Davacı vekili olarak müvekkilimiz adına"_s));
    // Lines are the sheet's: the body paragraph takes several, each one after the other.
    const QTextBlock govde = doc->findBlock(govdeBasi);
    ASSERT_GT(govde.layout()->lineCount(), 2);
    const QString ilkSatir = metin->textAtOffset(govdeBasi, QAccessible::LineBoundary, &bas, &son);
    EXPECT_EQ(bas, govdeBasi);
    EXPECT_EQ(son, govdeBasi + govde.layout()->lineAt(0).textLength());
    EXPECT_TRUE(ilkSatir.startsWith(u"Davacı vekili"_s));
    int ikinciBas = -1, ikinciSon = -1;
    metin->textAfterOffset(govdeBasi, QAccessible::LineBoundary, &ikinciBas, &ikinciSon);
    EXPECT_EQ(ikinciBas, son);
    EXPECT_EQ(ikinciSon, son + govde.layout()->lineAt(1).textLength());
    metin->textBeforeOffset(ikinciBas, QAccessible::LineBoundary, &bas, &son);
    EXPECT_EQ(bas, govdeBasi);
    EXPECT_EQ(metin->textAtOffset(3, QAccessible::CharBoundary, &bas, &son), hepsi.mid(3, 1));
    EXPECT_EQ(metin->textAtOffset(5, QAccessible::NoBoundary, &bas, &son), hepsi);

    // A point on the sheet and the character drawn there agree, at any scale.
    for (int adim = 0; adim < 2; ++adim) {
        SCOPED_TRACE(adim);
        const QRect r = metin->characterRect(sonSatir + 4);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(metin->offsetAtPoint(QPoint(r.left() + 1, r.center().y())), sonSatir + 4);
        ekran.buyut();
        QApplication::processEvents();
    }
}

// A word without end (a hostile file, or a pasted hash) breaks at the sheet's edge, costs the
// layout no more than its length, and is copied as it was.
TEST_F(UdfViewer, AnEndlessWordBreaksAtTheSheetsEdgeAndIsCopiedWhole)
{
    UdfWriter y;
    const QString kelime = u"abcdefghij"_s.repeated(500);
    // across two runs, so the stretch without a break carries over from one run to the next
    const UdfBelgesi belge = UdfBelgesi::coz(y.udf(y.paragraf({kelime.left(2345), kelime.mid(2345)})));
    UdfEkrani ekran(u"a.udf"_s, belge, {});
    ekran.resize(1000, 800);
    ekran.show();
    ASSERT_TRUE(waitUntil([&] { return ekran.kagit()->boyandi(); }));
    QTextDocument *doc = ekran.kagit()->belge();
    const QTextBlock blok = doc->begin();
    QString yazili = blok.text();
    const QStringList parcalar = yazili.split(QChar(0x200B));
    EXPECT_GT(parcalar.size(), 20);
    for (const QString &p : parcalar)
        EXPECT_LE(p.size(), 200);
    yazili.remove(QChar(0x200B));
    EXPECT_EQ(yazili, kelime);
    const double metinGenisligi = doc->textWidth() - 2 * doc->rootFrame()->frameFormat().leftMargin();
    ASSERT_GT(blok.layout()->lineCount(), 1);
    for (int i = 0; i < blok.layout()->lineCount(); ++i)
        EXPECT_LE(blok.layout()->lineAt(i).naturalTextWidth(), metinGenisligi + 0.5) << i;

    ekran.kagit()->tumunuSec();
    EXPECT_EQ(ekran.kagit()->seciliMetin(), kelime);
}

TEST_F(UdfViewer, MarkerColumnAndImageWidth)
{
    UdfWriter y;
    // A two-character marker ("1.") and a wide image: twice the text width.
    QString els = y.paragraf({u"Madde"_s}, u"Numbered=\"true\" ListId=\"1\""_s);
    els += u"<paragraph><image width=\"1000\" height=\"400\" imageData=\""_s
           + QString::fromLatin1(png(100, 40).toBase64()) + u"\"/></paragraph>"_s;
    const UdfBelgesi belge = UdfBelgesi::coz(y.udf(els));
    const double s = 1.0;
    const UdfPageMetrics o = udfSayfaOlculeri(belge.sayfa, s, 10000);
    std::unique_ptr<QTextDocument> doc(udfIcerikDokumani(belge, s, o, nullptr));
    QTextTable *isaretTablosu = nullptr;
    QTextImageFormat resim;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        if (!isaretTablosu)
            isaretTablosu = c.currentTable();
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                resim = it.fragment().charFormat().toImageFormat();
    }
    ASSERT_NE(isaretTablosu, nullptr);
    EXPECT_EQ(isaretTablosu->cellAt(0, 0).firstCursorPosition().block().text(), u"1."_s);
    EXPECT_NEAR(isaretTablosu->format().columnWidthConstraints().at(0).rawValue(), 1.5 * 12 * s, 1e-9);
    ASSERT_TRUE(resim.isValid());
    const double metin = o.metinGenisligi();
    EXPECT_NEAR(resim.width(), metin, 0.5);
    EXPECT_NEAR(resim.height(), 400 * metin / 1000, 0.5);
}

namespace {
struct DrawnPicture {
    QString ad;
    QSizeF kutu;  // where the sheet draws it
    QSize resim;  // what the document keeps
};

// The pictures the sheet of these image files (each in its own paragraph, `w` x `h` points)
// draws, with the budget given.
QList<DrawnPicture> cizilenResimler(const QList<QByteArray> &dosyalar, double w, double h, const UdfResimSiniri &sinir)
{
    UdfWriter y;
    QString els;
    for (const QByteArray &d : dosyalar)
        els += u"<paragraph><image width=\"%1\" height=\"%2\" imageData=\"%3\"/></paragraph>"_s.arg(w).arg(h).arg(
            QString::fromLatin1(d.toBase64()));
    const UdfBelgesi belge = UdfBelgesi::coz(y.udf(els));
    std::unique_ptr<QTextDocument> doc(
        udfIcerikDokumani(belge, 1.33, udfSayfaOlculeri(belge.sayfa, 1.33, 1e9), nullptr, sinir));
    QList<DrawnPicture> sonuc;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat()) {
                const QTextImageFormat r = f.toImageFormat();
                const QImage img = doc->resource(QTextDocument::ImageResource, QUrl(r.name())).value<QImage>();
                sonuc.append({r.name(), QSizeF(r.width(), r.height()), img.size()});
            }
    return sonuc;
}
} // namespace

TEST_F(UdfViewer, PicturesAreDecodedOnceNoLargerThanDrawnAndWithinABudget)
{
    // The same seal on every page: one picture.
    {
        const QList<DrawnPicture> r = cizilenResimler(QList<QByteArray>(20, png(60, 60)), 60, 60, {});
        ASSERT_EQ(r.size(), 20);
        for (const DrawnPicture &d : r) {
            EXPECT_EQ(d.ad, r.first().ad);
            EXPECT_EQ(d.resim, QSize(60, 60)); // smaller than its place: as it is
        }
    }
    // A large scan in a small place: kept at half again its place, enough for zooming in.
    {
        const QList<DrawnPicture> r = cizilenResimler({png(2000, 1000)}, 150, 75, {});
        ASSERT_EQ(r.size(), 1);
        EXPECT_NEAR(r.first().kutu.width(), 150 * 1.33, 0.01);
        EXPECT_NEAR(r.first().kutu.height(), 75 * 1.33, 0.01);
        EXPECT_NEAR(r.first().resim.width(), 1.5 * 150 * 1.33, 1);
        EXPECT_NEAR(r.first().resim.height(), 1.5 * 75 * 1.33, 1);
    }
    // Over a budget, the rest are left out; files that do not decode show nothing.
    QList<QByteArray> bes;
    for (int i = 0; i < 5; ++i)
        bes << png(100 + i, 100);
    struct Case {
        const char *ne;
        QList<QByteArray> dosyalar;
        UdfResimSiniri sinir;
        int gosterilen;
        double w = 120, h = 100; // points
    };
    const Case durumlar[] = {
        {"within every budget", bes, {}, 5},
        {"pixels decoded", bes, {64, 3 * 103 * 100, 1LL << 30}, 3},
        {"bytes kept", bes, {64, 1LL << 30, 2 * 102 * 100 * 4}, 2},
        // 4.8 MB, in a place that takes it whole (a file shown smaller is read scaled, row by row)
        {"one file too large to decode", {png(300, 4000)}, {4, 1LL << 30, 1LL << 30}, 0, 300, 4000},
        {"one file just within", {png(300, 3000)}, {4, 1LL << 30, 1LL << 30}, 1, 300, 3000},
        {"not a picture", {QByteArray("GIF89a bozuk"), QByteArray(500, 'x')}, {}, 0},
    };
    for (const Case &d : durumlar) {
        SCOPED_TRACE(d.ne);
        const QList<DrawnPicture> r = cizilenResimler(d.dosyalar, d.w, d.h, d.sinir);
        EXPECT_EQ(r.size(), d.gosterilen);
        for (const DrawnPicture &p : r)
            EXPECT_FALSE(p.resim.isEmpty());
    }
}

TEST_F(UdfViewer, TableLinesAreDrawnOnlyForBorderedTables)
{
    for (bool kenarli : {true, false}) {
        SCOPED_TRACE(kenarli);
        UdfWriter y;
        QString satirlar;
        for (int i = 0; i < 3; ++i)
            satirlar += u"<row><cell%1>"_s.arg(kenarli ? QString() : u" border=\"borderNone\""_s) +
                        y.paragraf({u"Taraf%1"_s.arg(i)}) + u"</cell><cell%1>"_s.arg(kenarli ? QString() : u" border=\"borderNone\""_s) +
                        y.paragraf({u"Adres%1"_s.arg(i)}) + u"</cell></row>"_s;
        const UdfBelgesi belge =
            UdfBelgesi::coz(y.udf(u"<table columnCount=\"2\" columnSpans=\"100,300\">"_s + satirlar + u"</table>"_s));
        const double s = 1.0;
        const UdfPageMetrics o = udfSayfaOlculeri(belge.sayfa, s, 10000);
        std::unique_ptr<QTextDocument> doc(udfIcerikDokumani(belge, s, o, nullptr));
        doc->setTextWidth(o.metinGenisligi());
        QImage img(doc->size().toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            doc->drawContents(&p);
        }
        // Rows of the picture that are mostly grey: the table's horizontal lines.
        int cizgiler = 0;
        for (int yy = 0; yy < img.height(); ++yy) {
            int gri = 0;
            for (int x = 0; x < img.width(); ++x) {
                // a 0.6 px line in #55595F is drawn softened, lighter than its colour
                const QColor c = img.pixelColor(x, yy);
                gri += c.lightness() < 235 && c.blue() >= c.red();
            }
            cizgiler += gri > img.width() / 2;
        }
        // one line above the first row and one under each of the three rows
        if (kenarli)
            EXPECT_GE(cizgiler, 4);
        else
            EXPECT_EQ(cizgiler, 0);
    }
}

TEST_F(UdfViewer, TableRowsShareOneGridWhoseColumnsLineUp)
{
    // A full row, a row whose one cell spans both columns, and a short row with a filler.
    UdfWriter y;
    const QString satirlar = u"<row><cell>"_s + y.paragraf({u"A"_s}) + u"</cell><cell>"_s + y.paragraf({u"B"_s}) +
                             u"</cell></row><row><cell colspan=\"2\">"_s + y.paragraf({u"GENIS"_s}) +
                             u"</cell></row><row><cell>"_s + y.paragraf({u"KISA"_s}) + u"</cell></row>"_s;
    const UdfBelgesi belge =
        UdfBelgesi::coz(y.udf(u"<table columnCount=\"2\" columnSpans=\"100,300\">"_s + satirlar + u"</table>"_s));
    const UdfPageMetrics o = udfSayfaOlculeri(belge.sayfa, 1.0, 10000);
    std::unique_ptr<QTextDocument> doc(udfIcerikDokumani(belge, 1.0, o, nullptr));
    QList<QTextTable *> tablolar;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (QTextTable *t = QTextCursor(b).currentTable(); t && !tablolar.contains(t))
            tablolar << t;
    ASSERT_EQ(tablolar.size(), 1);
    QTextTable *t = tablolar.first();
    EXPECT_EQ(t->rows(), 3);
    ASSERT_EQ(t->columns(), 2);
    const auto sutunlar = t->format().columnWidthConstraints();
    EXPECT_NEAR(sutunlar.at(0).rawValue(), 25, 1e-9);
    EXPECT_NEAR(sutunlar.at(1).rawValue(), 75, 1e-9);
    EXPECT_EQ(t->cellAt(0, 1).firstCursorPosition().block().text(), u"B");
    EXPECT_EQ(t->cellAt(1, 0).columnSpan(), 2);
    EXPECT_EQ(t->cellAt(1, 0).firstCursorPosition().block().text(), u"GENIS");
    // merging left no empty line behind in the wide cell
    EXPECT_EQ(t->cellAt(1, 0).lastCursorPosition().block(), t->cellAt(1, 0).firstCursorPosition().block());
    EXPECT_EQ(t->cellAt(2, 0).firstCursorPosition().block().text(), u"KISA");
    EXPECT_EQ(t->cellAt(2, 1).columnSpan(), 1); // the filler
    EXPECT_TRUE(t->cellAt(2, 1).firstCursorPosition().block().text().isEmpty());
    // the top line on the first row only
    EXPECT_GT(t->cellAt(0, 0).format().toTableCellFormat().topBorder(), 0);
    EXPECT_EQ(t->cellAt(1, 0).format().toTableCellFormat().topBorder(), 0);
}

TEST_F(UdfViewer, CopyPutsThePlainTextOnTheClipboard)
{
    ScriptedDialogs dialogs;
    const UdfBelgesi belge = UdfBelgesi::coz(dilekce(2));
    UdfEkrani ekran(u"a.udf"_s, belge, {});
    QApplication::clipboard()->clear();
    dugme(&ekran, "udf.kopyala")->tap();
    EXPECT_EQ(QApplication::clipboard()->text(), belge.duzMetin());
    EXPECT_TRUE(QApplication::clipboard()->text().contains(u"SONSATIR"_s));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.first(), (ScriptedDialogs::Message{u"Metin kopyalandı."_s, false}));
}

TEST_F(UdfViewer, SavesAPdfThenOpensIt)
{
    struct NamePair {
        QString udf, pdf;
    } adlar[] = {{u"Dilekce.UDF"_s, u"Dilekce.pdf"_s}, {u".udf"_s, u"belge.pdf"_s}, {u"karar.txt"_s, u"karar.txt.pdf"_s}};
    for (const NamePair &a : adlar)
        EXPECT_EQ(udfPdfAdi(a.udf), a.pdf);

    QTemporaryDir dir;
    const QString hedef = dir.filePath(u"cikti.pdf"_s);
    ScriptedDialogs dialogs;
    ScriptedFileDialogs secici;
    FakeOpener acici;
    UdfEkrani ekran(u"Dilekce.UDF"_s, UdfBelgesi::coz(dilekce(14)), {});
    secici.answer(QStringList{hedef}, [&] {
        // The dialog opens only once the PDF is made, while the action waits.
        EXPECT_TRUE(ekran.pdfYaziliyor());
        EXPECT_FALSE(dugme(&ekran, "udf.pdf")->isEnabled());
    });
    runTask(ekran.pdfKaydet());
    ASSERT_EQ(secici.requests.size(), 1);
    EXPECT_EQ(secici.requests.first().kind, FileDialogRequest::Kind::save);
    EXPECT_EQ(secici.requests.first().suggestedName, u"Dilekce.pdf"_s);
    EXPECT_EQ(secici.requests.first().extensions, QStringList{u"pdf"_s});
    QFile f(hedef);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(pdfSayfaSayisi(pdf), 2);
    ASSERT_EQ(acici.acilanlar.size(), 1);
    EXPECT_EQ(acici.acilanlar.first().yol, hedef);
    EXPECT_EQ(acici.acilanlar.first().tur, u"PDF"_s);
    EXPECT_FALSE(ekran.pdfYaziliyor());
    const QString kaydedildi = u"PDF kaydedildi: cikti.pdf ("_s + QDir::toNativeSeparators(dir.path()) + u")"_s;
    EXPECT_EQ(dialogs.messages, (QList<ScriptedDialogs::Message>{{kaydedildi, false}}));

    // Cancelled: no message, nothing opened, the action usable again.
    dialogs.messages.clear();
    secici.cancel();
    runTask(ekran.pdfKaydet());
    EXPECT_EQ(acici.acilanlar.size(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(ekran.pdfYaziliyor());
    EXPECT_TRUE(dugme(&ekran, "udf.pdf")->isEnabled());

    // A place that cannot be written: the error, and the viewer stays usable.
    secici.answer(QStringList{dir.filePath(u"yok/olmayan/klasor.pdf"_s)});
    runTask(ekran.pdfKaydet());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().isError);
    EXPECT_TRUE(dialogs.messages.first().text.startsWith(u"PDF hazırlanamadı: "_s));
    EXPECT_FALSE(ekran.pdfYaziliyor());
}

// The viewer closed while its PDF is being typeset: the export finishes on its worker and then
// asks nothing (no save dialog) and says nothing of a screen that is gone.
TEST_F(UdfViewer, ClosingTheViewerDuringAnExportLeavesNothingBehind)
{
    ScriptedDialogs dialogs;
    ScriptedFileDialogs secici;
    FakeOpener acici;
    // Never shown: the only work on the font workers is the export.
    auto *ekran = new UdfEkrani(u"a.udf"_s, UdfBelgesi::coz(dilekce(300)), {});
    startDetached(ekran->pdfKaydet(), u"PDF hazırlanamadı: "_s);
    ASSERT_TRUE(ekran->pdfYaziliyor());
    delete ekran;
    ASSERT_TRUE(waitUntil([] { return fontWorkers()->activeThreadCount() == 0; }));
    // The export's end is posted to this thread by now.
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_TRUE(secici.requests.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(acici.acilanlar.isEmpty());
}

// Saved, then no program to open it with: the save stands, and the failure to open is its own
// message rather than "PDF hazırlanamadı".
TEST_F(UdfViewer, ASavedPdfThatCannotBeOpenedIsStillSaved)
{
    QTemporaryDir dir, noPrograms;
    const QString hedef = dir.filePath(u"cikti.pdf"_s);
    ScriptedDialogs dialogs;
    ScriptedFileDialogs secici;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", noPrograms.path().toUtf8()); // no xdg-open to be found
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    UdfEkrani ekran(u"Dilekce.UDF"_s, UdfBelgesi::coz(dilekce(2)), {});
    secici.answer(QStringList{hedef});
    runTask(ekran.pdfKaydet());
    EXPECT_TRUE(QFileInfo::exists(hedef));
    const QString kaydedildi = u"PDF kaydedildi: cikti.pdf ("_s + QDir::toNativeSeparators(dir.path()) + u")"_s;
    EXPECT_EQ(dialogs.messages, (QList<ScriptedDialogs::Message>{
                                    {kaydedildi, false},
                                    {kaydedildi + u"\nDosya açılamadı: dosya açıcı (xdg-utils) kurulu değil."_s, true}}));
    EXPECT_FALSE(ekran.pdfYaziliyor());
}

TEST_F(UdfViewer, EditorCopyStaysInThePrivateFolderAndNeverFollowsALink)
{
    QTemporaryDir dir;
    const QString klasor = dir.filePath(u"belgeler"_s);
    const QString disari = dir.filePath(u"baskasinin.txt"_s);
    {
        QFile f(disari);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dokunulmamali");
    }
    ASSERT_TRUE(QDir().mkpath(klasor));
    ASSERT_TRUE(QFile::link(disari, klasor + u"/dava.udf"_s));

    const struct {
        QString ad, beklenen;
    } adlar[] = {{u"../../dava.udf"_s, u"dava.udf"_s}, {u"dava.udf"_s, u"dava.udf"_s}, {u""_s, u"belge.udf"_s},
                 {u"."_s, u"belge.udf"_s},           {u".."_s, u"belge.udf"_s},     {u"a/.."_s, u"belge.udf"_s},
                 {u"x\\y.udf"_s, u"y.udf"_s}};
    for (const auto &a : adlar) {
        SCOPED_TRACE(a.ad.toStdString());
        const QByteArray bayt = "UDF:" + a.ad.toUtf8();
        const QString yol = udfEditorKopyasiYaz(klasor, a.ad, bayt);
        EXPECT_EQ(yol, klasor + u'/' + a.beklenen);
        const QFileInfo bilgi(yol);
        EXPECT_FALSE(bilgi.isSymLink());
        QFile f(yol);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bayt);
        EXPECT_EQ(bilgi.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
    }
    QFile f(disari);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "dokunulmamali");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(klasor).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(klasor).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(u".udf-"_s), QStringList());

    // Through the screen: the document copies' folder, the bytes unchanged, opened as "UDF".
    ScriptedDialogs dialogs;
    FakeOpener acici;
    const QByteArray bayt = dilekce(1);
    UdfEkrani ekran(u"../Karar.udf"_s, UdfBelgesi::coz(bayt), bayt);
    runTask(ekran.editordeAc());
    ASSERT_EQ(acici.acilanlar.size(), 1);
    EXPECT_EQ(acici.acilanlar.first().yol, documentCopiesFolder() + u"/Karar.udf"_s);
    EXPECT_EQ(acici.acilanlar.first().tur, u"UDF"_s);
    QFile kopya(acici.acilanlar.first().yol);
    ASSERT_TRUE(kopya.open(QIODevice::ReadOnly));
    EXPECT_EQ(kopya.readAll(), bayt);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

namespace {
struct BrokenPicker : FileDialogSeam {
    BrokenPicker() { setFileDialogSeam(this); }
    ~BrokenPicker() override { setFileDialogSeam(nullptr); }
    QStringList answer(const FileDialogRequest &) override { throw AppError(u"portal yok"_s); }
};
} // namespace

TEST_F(UdfViewer, PickingAndShowing)
{
    QWidget cagiran;
    // A refused file: the reader's message only, no viewer.
    {
        ScriptedDialogs dialogs;
        runTask(udfGoster(&cagiran, u"x.udf"_s, QByteArray("bir UDF değil")));
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages.first(),
                  (ScriptedDialogs::Message{u"Bu dosya bir UDF belgesi değil ya da bozuk."_s, true}));
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<UdfEkrani *>(w), nullptr);
    }
    // A failing picker.
    {
        ScriptedDialogs dialogs;
        BrokenPicker bozuk;
        runTask(udfSecVeAc(&cagiran));
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages.first(), (ScriptedDialogs::Message{u"Dosya seçilemedi: portal yok"_s, true}));
    }
    // A picked file: shown under its name without the folder, until the viewer closes.
    {
        QTemporaryDir dir;
        const QString yol = dir.filePath(u"Bilirkişi Raporu.udf"_s);
        QFile f(yol);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dilekce(2));
        f.close();
        ScriptedFileDialogs secici;
        secici.answer(QStringList{yol});
        // The file is read on a worker: the viewer is closed as soon as it is there.
        QPointer<UdfEkrani> acilan;
        bool goruldu = false;
        QTimer bakici;
        bakici.setInterval(5);
        QObject::connect(&bakici, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *e = qobject_cast<UdfEkrani *>(w); e && e->isVisible())
                    acilan = e;
            if (acilan && !goruldu) {
                goruldu = true;
                bakici.stop();
                EXPECT_EQ(acilan->dosyaAdi(), u"Bilirkişi Raporu.udf"_s);
                acilan->close();
            }
        });
        bakici.start();
        runTask(udfSecVeAc(&cagiran));
        EXPECT_TRUE(goruldu);
        EXPECT_EQ(secici.requests.first().extensions, QStringList{u"udf"_s});
        EXPECT_TRUE(acilan.isNull()); // closed and deleted
        QApplication::processEvents();
    }
}

TEST_F(UdfViewer, FiftyPagesReachTheFirstPaintAndZoom)
{
    // How soon: bench_screens.
    const QByteArray bayt = dilekce(340); // about fifty A4 pages
    UdfEkrani ekran(u"uzun.udf"_s, UdfBelgesi::coz(bayt), bayt);
    ekran.resize(1280, 900);
    ekran.show();
    ASSERT_TRUE(waitUntil([&] { return ekran.kagit()->boyandi(); }));
    // A zoom step only draws it at another scale.
    ekran.buyut();
    EXPECT_DOUBLE_EQ(ekran.olcek(), UdfEkrani::ilkOlcek + UdfEkrani::adim);
}

// The sheet is built and laid out on a worker, once: zoom steps asked for meanwhile and
// afterwards only change how it is drawn, and a viewer closed during the build lets it go.
TEST_F(UdfViewer, TheSheetIsLaidOutOnceOnAWorker)
{
    UdfWriter y;
    QString els;
    const int satirlar = 2501;
    for (int i = 0; i < satirlar; ++i)
        els += y.paragraf({u"Satır %1"_s.arg(i)});
    const UdfBelgesi belge = UdfBelgesi::coz(y.udf(els));
    {
        UdfEkrani ekran(u"uzun.udf"_s, belge, {});
        ekran.resize(1280, 900);
        EXPECT_FALSE(ekran.diziliyor()); // nothing built for a screen never shown
        ekran.show();
        EXPECT_TRUE(ekran.diziliyor());
        EXPECT_EQ(ekran.kagit()->belge(), nullptr);
        ekran.buyut(); // asked for while the build runs
        ekran.buyut();
        ASSERT_TRUE(waitUntil([&] { return !ekran.diziliyor(); }, std::chrono::minutes(2)));
        QTextDocument *doc = ekran.kagit()->belge();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->thread(), ekran.thread());
        EXPECT_EQ(doc->defaultFont().pixelSize(), qRound(12 * UdfEkrani::dizgiOlcegi));
        EXPECT_TRUE(doc->toPlainText().contains(u"Satır %1"_s.arg(satirlar - 1)));
        // laid out to its end before it came: the window's thread draws it, never lays it out
        EXPECT_GT(doc->lastBlock().layout()->lineCount(), 0);
        const double k = ekran.cizimOlcegi() / UdfEkrani::dizgiOlcegi;
        EXPECT_NEAR(ekran.cizimOlcegi(), UdfEkrani::ilkOlcek + 2 * UdfEkrani::adim, 1e-9);
        EXPECT_EQ(ekran.kagit()->height(), qCeil(doc->size().height() * k - 1e-6) + 2);
        ekran.kucult();
        EXPECT_FALSE(ekran.diziliyor());
        EXPECT_EQ(ekran.kagit()->belge(), doc);
    }
    {
        UdfEkrani kapanan(u"uzun.udf"_s, belge, {});
        kapanan.show();
        EXPECT_TRUE(kapanan.diziliyor());
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

TEST_F(UdfViewer, DemoServerServesReadableUdfFiles)
{
    for (bool yatay : {false, true}) {
        SCOPED_TRACE(yatay);
        const std::string bayt = fake::demoUdf("Dava dilekçesi 2025-101.udf", yatay);
        const UdfBelgesi belge = UdfBelgesi::coz(QByteArray::fromStdString(bayt));
        EXPECT_EQ(belge.sayfa.yatay, yatay);
        EXPECT_TRUE(std::any_of(belge.govde.begin(), belge.govde.end(),
                                [](const UdfBlokPtr &b) { return b->tur() == UdfBlok::Kind::tablo; }));
        EXPECT_TRUE(belge.duzMetin().contains(yatay ? u"DURUŞMA TUTANAĞI"_s : u"SONUÇ VE İSTEM"_s));
    }
}

// Not a check: with KOVNEL_UDF_GORUNTU=<folder> it shows the demo documents at three scales in
// the current theme (KOVNEL_UDF_KOYU=1 for dark) and writes what the window shows.
TEST_F(UdfViewer, Goruntuler)
{
    const QString klasor = qEnvironmentVariable("KOVNEL_UDF_GORUNTU");
    if (klasor.isEmpty())
        GTEST_SKIP() << "KOVNEL_UDF_GORUNTU not set";
    const bool koyu = qEnvironmentVariableIntValue("KOVNEL_UDF_KOYU") == 1;
    AppTheme::applyMode(*qApp, koyu);
    const int genislik = qEnvironmentVariableIntValue("KOVNEL_UDF_GENISLIK") > 0
                             ? qEnvironmentVariableIntValue("KOVNEL_UDF_GENISLIK")
                             : 1280;
    for (bool yatay : {false, true}) {
        const std::string bayt = fake::demoUdf("Dava dilekçesi 2025-101.udf", yatay);
        UdfEkrani ekran(yatay ? u"Gerekçeli karar 2025-412.udf"_s : u"Dava dilekçesi 2025-101.udf"_s,
                        UdfBelgesi::coz(QByteArray::fromStdString(bayt)), QByteArray::fromStdString(bayt));
        ekran.resize(genislik, 860);
        ekran.show();
        ASSERT_TRUE(waitUntil([&] { return ekran.kagit()->boyandi(); }));
        // The PDF of the same document, to lay beside the sheet (at 96 dpi it matches scale 1.33).
        QFile pdf(u"%1/%2.pdf"_s.arg(klasor, yatay ? u"yatay"_s : u"dilekce"_s));
        if (pdf.open(QIODevice::WriteOnly))
            pdf.write(runTask(udfPdfUret(UdfBelgesi::coz(QByteArray::fromStdString(bayt)), u"deneme"_s)));
        pdf.close();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        ekran.kagit()->grab().save(u"%1/%2-kagit-%3.png"_s.arg(klasor, yatay ? u"yatay"_s : u"dilekce"_s,
                                                               koyu ? u"koyu"_s : u"acik"_s));
        for (int adim = 0; adim < 3; ++adim) {
            for (int i = 0; i < 20; ++i)
                QApplication::processEvents();
            const QString ad = u"%1/%2-%3-%4-%5.png"_s.arg(klasor, yatay ? u"yatay"_s : u"dilekce"_s,
                                                            koyu ? u"koyu"_s : u"acik"_s)
                                   .arg(genislik)
                                   .arg(qRound(ekran.olcek() * 100));
            ekran.grab().save(ad);
            if (adim == 0) {
                ekran.kucult();
                ekran.kucult();
                ekran.kucult();
            } else {
                for (int i = 0; i < 5; ++i)
                    ekran.buyut();
            }
        }
        // the text selected, as the sheet shows a selection
        ekran.kagit()->tumunuSec();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        ekran.grab().save(u"%1/%2-secili-%3.png"_s.arg(klasor, yatay ? u"yatay"_s : u"dilekce"_s, koyu ? u"koyu"_s : u"acik"_s));
    }
    AppTheme::applyMode(*qApp, false);
}
TEST_F(UdfViewer, TheSpaceAboveAParagraphAfterATableIsKept)
{
    // "AÇIKLAMALAR" (12 points above) follows the party table of the demo petition.
    const std::string bayt = fake::demoUdf("Dava dilekçesi 2025-101.udf", false);
    const UdfBelgesi belge = UdfBelgesi::coz(QByteArray::fromStdString(bayt));
    const double s = 1.33;
    const UdfPageMetrics o = udfSayfaOlculeri(belge.sayfa, s, 10000);
    std::unique_ptr<QTextDocument> doc(udfIcerikDokumani(belge, s, o, nullptr));
    doc->setTextWidth(o.genislik);
    double tabloSonu = -1, baslik = -1;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF r = doc->documentLayout()->blockBoundingRect(b);
        if (b.text() == u"KONU")
            tabloSonu = r.bottom();
        if (b.text() == u"AÇIKLAMALAR")
            baslik = r.top();
    }
    ASSERT_GT(tabloSonu, 0);
    ASSERT_GT(baslik, 0);
    EXPECT_GE(baslik - tabloSonu, 12 * s + 2 * s);
}
