#include "app/features/udf/viewer/udf_ekrani.h"

#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/core/font_workers.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/file_dialogs.h"
#include "app/core/ui/files.h"
#include "app/data/document_repository.h"
#include "app/features/udf/pdf/udf_pdf.h"
#include "app/features/udf/viewer/udf_paper_accessible.h"
#include "app/routing/route_registry.h"
#include "app/routing/router.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/offline_banner.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QFuture>
#include <QtMath>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

constexpr AppIcon kEditorIcon{0xe3c9, "edit"};
constexpr AppIcon kKucultIcon{0xe900, "zoom_out"};
constexpr AppIcon kBuyutIcon{0xe8ff, "zoom_in"};
constexpr AppIcon kKopyalaIcon{0xe14d, "content_copy"};
constexpr AppIcon kPdfIcon{0xe415, "picture_as_pdf"};

const QString kRota = u"/udf"_s;

// What a push of the viewer page carries.
struct UdfPageData {
    QString dosyaAdi;
    UdfBelgesi belge;
    QByteArray baytlar;
};

QString hataMetni(const std::exception &e)
{
    if (const auto *a = dynamic_cast<const AppError *>(&e))
        return a->message();
    return QString::fromUtf8(e.what());
}

// Completes when the widget is gone.
QCoro::Task<> kapanmasiniBekle(QWidget *widget)
{
    if (!widget)
        co_return;
    const FirstOutcome<bool> settle;
    QFuture<bool> future = settle.future();
    QObject::connect(widget, &QObject::destroyed, [settle] { settle(true); });
    co_await future;
}

} // namespace

QString udfPdfAdi(const QString &dosyaAdi)
{
    QString ad = dosyaAdi;
    if (ad.endsWith(u".udf"_s, Qt::CaseInsensitive))
        ad.chop(4);
    if (ad.isEmpty())
        ad = u"belge"_s;
    return ad + u".pdf"_s;
}

QString udfEditorKopyasiYaz(const QString &klasor, const QString &dosyaAdi, const QByteArray &baytlar)
{
    QString ad = QString(dosyaAdi).replace(u'\\', u'/').section(u'/', -1);
    if (ad.isEmpty() || ad == u"."_s || ad == u".."_s)
        ad = u"belge.udf"_s;
    if (QFileInfo(klasor).isSymLink())
        throw AppError(u"Belge klasörü bir bağlantı; kullanılmadı."_s);
    if (!QDir().mkpath(klasor))
        throw AppError(u"Belge klasörü oluşturulamadı."_s);
    QFile::setPermissions(klasor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString hedef = QDir(klasor).filePath(ad);

    QTemporaryFile gecici(QDir(klasor).filePath(u".udf-XXXXXX"_s));
    if (!gecici.open())
        throw AppError(u"Geçici dosya oluşturulamadı: "_s + gecici.errorString());
    if (gecici.write(baytlar) != baytlar.size() || !gecici.flush() || ::fsync(gecici.handle()) != 0)
        throw AppError(u"Dosya yazılamadı: "_s + gecici.errorString());
    // rename() replaces whatever stands under the name (a link included) without following it.
    if (std::rename(QFile::encodeName(gecici.fileName()).constData(), QFile::encodeName(hedef).constData()) != 0)
        throw AppError(u"Dosya yazılamadı: "_s + QString::fromLocal8Bit(std::strerror(errno)));
    gecici.setAutoRemove(false);
    return hedef;
}

// ---- sheet ----------------------------------------------------------------------------------

namespace {

constexpr int kKenar = 1; // the sheet's border, around the text

// Paper stays paper: black on white whatever the theme; the window-text colour draws the rules
// of page breaks and of the header and footer.
QPalette kagitPaleti()
{
    QPalette pal;
    for (auto grup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(grup, QPalette::Base, Qt::white);
        pal.setColor(grup, QPalette::Text, Qt::black);
        pal.setColor(grup, QPalette::WindowText, QColor::fromRgba(0xFFD5D8DE));
        pal.setColor(grup, QPalette::Highlight, QColor(0xB4, 0xD5, 0xFE));
        pal.setColor(grup, QPalette::HighlightedText, Qt::black);
    }
    return pal;
}

} // namespace

UdfPaper::UdfPaper(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"udf.kagit"_s);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setFixedSize(2 * kKenar, 2 * kKenar);
    installUdfPaperAccessible();
}

UdfPaper::~UdfPaper() = default;

void UdfPaper::goster(std::unique_ptr<QTextDocument> doc)
{
    m_secim = QTextCursor();
    m_doc = std::move(doc);
    m_doc->setParent(nullptr);
    m_boyandi = false;
    boyutla();
    update();
}

void UdfPaper::setOlcek(double olcek, double genislik)
{
    if (olcek == m_olcek && genislik == m_genislik)
        return;
    m_olcek = olcek;
    m_genislik = genislik;
    boyutla();
    update();
}

void UdfPaper::boyutla()
{
    // As wide as the page, whatever its lines reach.
    const QSizeF boyut(m_genislik, m_doc ? m_doc->size().height() : 0);
    // Less a hair: a width the window gives must not come out one pixel wider through rounding.
    setFixedSize(qCeil(boyut.width() * m_olcek - 1e-6) + 2 * kKenar, qCeil(boyut.height() * m_olcek - 1e-6) + 2 * kKenar);
}

QPointF UdfPaper::belgeNoktasi(QPointF p) const
{
    return (p - QPointF(kKenar, kKenar)) / m_olcek;
}

QPointF UdfPaper::kagitNoktasi(QPointF belgeNoktasi) const
{
    return belgeNoktasi * m_olcek + QPointF(kKenar, kKenar);
}

double UdfPaper::belgeY(double y) const
{
    return (y - kKenar) / m_olcek;
}

double UdfPaper::kagitY(double belgeY) const
{
    return belgeY * m_olcek + kKenar;
}

int UdfPaper::konumu(QPointF p) const
{
    if (!m_doc)
        return -1;
    return m_doc->documentLayout()->hitTest(belgeNoktasi(p), Qt::FuzzyHit);
}

QString UdfPaper::seciliMetin() const
{
    // The text as it stands in the document, without copying its formats (a whole long
    // document selected is megabytes of them); its separators become line breaks, and the
    // break opportunities the sheet put into endless words go (the reader drops any the file had).
    QString metin = m_secim.selectedText();
    metin.removeIf([](QChar c) { return c.unicode() == 0x200B; });
    for (QChar &c : metin) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0: // a table or cell begins
        case 0xFDD1: // it ends
            c = u'\n';
            break;
        case QChar::Nbsp:
            c = u' ';
            break;
        default:
            break;
        }
    }
    return metin;
}

void UdfPaper::birincilSecim() const
{
    // Where the desktop has a selection buffer (middle-click pasting), it holds what was
    // selected once the selecting ends, not at every move of the pointer.
    QClipboard *pano = QGuiApplication::clipboard();
    if (m_secim.hasSelection() && pano->supportsSelection())
        pano->setText(seciliMetin(), QClipboard::Selection);
}

void UdfPaper::tumunuSec()
{
    if (!m_doc)
        return;
    const QTextCursor eski = m_secim;
    m_secim = QTextCursor(m_doc.get());
    m_secim.select(QTextCursor::Document);
    secimDegisti(eski);
    birincilSecim();
}

void UdfPaper::secimiAyarla(int capa, int konum)
{
    if (!m_doc)
        return;
    const int son = m_doc->characterCount() - 1;
    const QTextCursor eski = m_secim;
    if (m_secim.isNull())
        m_secim = QTextCursor(m_doc.get());
    m_secim.setPosition(std::clamp(capa, 0, son));
    m_secim.setPosition(std::clamp(konum, 0, son), QTextCursor::KeepAnchor);
    secimDegisti(eski);
    birincilSecim();
}

void UdfPaper::secileniKopyala() const
{
    if (m_secim.hasSelection())
        QGuiApplication::clipboard()->setText(seciliMetin());
}

void UdfPaper::secimDegisti(const QTextCursor &eski)
{
    if (!m_doc)
        return;
    udfPaperSelectionChanged(this, eski);
    // Only what the selection covered before and covers now is drawn again.
    int bas = m_secim.isNull() ? 0 : m_secim.selectionStart();
    int son = m_secim.isNull() ? 0 : m_secim.selectionEnd();
    if (!eski.isNull() && eski.hasSelection()) {
        bas = m_secim.hasSelection() ? std::min(bas, eski.selectionStart()) : eski.selectionStart();
        son = m_secim.hasSelection() ? std::max(son, eski.selectionEnd()) : eski.selectionEnd();
    }
    if (bas == son)
        return;
    QAbstractTextDocumentLayout *dizgi = m_doc->documentLayout();
    const QRectF ilk = dizgi->blockBoundingRect(m_doc->findBlock(bas));
    const QRectF sonBlok = dizgi->blockBoundingRect(m_doc->findBlock(son));
    if (!ilk.isValid() || !sonBlok.isValid() || m_doc->frameAt(bas) != m_doc->rootFrame()
        || m_doc->frameAt(son) != m_doc->rootFrame()) {
        update(); // a selection in a table may cover whole cells beside it: the visible part is drawn
        return;
    }
    const double ust = kagitY(ilk.top()) - 2, alt = kagitY(sonBlok.bottom()) + 2;
    update(QRect(0, qFloor(ust), width(), qCeil(alt - ust)));
}

void UdfPaper::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    const QRect alan = e->rect();
    p.fillRect(alan, Qt::white);
    p.setPen(QColor::fromRgba(0xFFC9CDD3));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!m_doc)
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(kKenar, kKenar);
    p.scale(m_olcek, m_olcek);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = kagitPaleti();
    // The layout draws only the lines that meet the clip.
    ctx.clip = QRectF(belgeNoktasi(alan.topLeft()), QSizeF(alan.size()) / m_olcek).adjusted(-2, -2, 2, 2);
    if (m_secim.hasSelection()) {
        QAbstractTextDocumentLayout::Selection secim;
        secim.cursor = m_secim;
        secim.format.setBackground(ctx.palette.color(QPalette::Highlight));
        secim.format.setForeground(ctx.palette.color(QPalette::HighlightedText));
        ctx.selections.append(secim);
    }
    m_doc->documentLayout()->draw(&p, ctx);
    if (!m_boyandi) {
        m_boyandi = true;
        Q_EMIT ilkBoyama();
    }
}

void UdfPaper::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_doc) {
        QWidget::mousePressEvent(e);
        return;
    }
    const int konum = konumu(e->position());
    if (konum < 0)
        return;
    const QTextCursor eski = m_secim;
    if (m_secim.isNull())
        m_secim = QTextCursor(m_doc.get());
    m_secim.setPosition(konum, e->modifiers().testFlag(Qt::ShiftModifier) ? QTextCursor::KeepAnchor
                                                                           : QTextCursor::MoveAnchor);
    m_suruklenyor = true;
    secimDegisti(eski);
}

void UdfPaper::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_suruklenyor || !(e->buttons() & Qt::LeftButton))
        return;
    const int konum = konumu(e->position());
    if (konum < 0 || konum == m_secim.position())
        return;
    const QTextCursor eski = m_secim;
    m_secim.setPosition(konum, QTextCursor::KeepAnchor);
    secimDegisti(eski);
}

void UdfPaper::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && m_suruklenyor) {
        m_suruklenyor = false;
        birincilSecim();
    }
    QWidget::mouseReleaseEvent(e);
}

void UdfPaper::mouseDoubleClickEvent(QMouseEvent *e)
{
    const int konum = konumu(e->position());
    if (e->button() != Qt::LeftButton || konum < 0)
        return;
    const QTextCursor eski = m_secim;
    m_secim = QTextCursor(m_doc.get());
    m_secim.setPosition(konum);
    m_secim.select(QTextCursor::WordUnderCursor);
    secimDegisti(eski);
    birincilSecim();
}

void UdfPaper::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Copy)) {
        secileniKopyala();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        tumunuSec();
        return;
    }
    // Extending the selection from where it ends, as a text field does.
    static const struct {
        QKeySequence::StandardKey tus;
        QTextCursor::MoveOperation hareket;
    } uzatmalar[] = {
        {QKeySequence::SelectNextChar, QTextCursor::Right},
        {QKeySequence::SelectPreviousChar, QTextCursor::Left},
        {QKeySequence::SelectNextWord, QTextCursor::NextWord},
        {QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord},
        {QKeySequence::SelectNextLine, QTextCursor::Down},
        {QKeySequence::SelectPreviousLine, QTextCursor::Up},
        {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine},
        {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine},
        {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock},
        {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock},
    };
    if (m_doc && !m_secim.isNull()) {
        for (const auto &u : uzatmalar) {
            if (e->matches(u.tus)) {
                const QTextCursor eski = m_secim;
                m_secim.movePosition(u.hareket, QTextCursor::KeepAnchor);
                secimDegisti(eski);
                birincilSecim();
                return;
            }
        }
    }
    QWidget::keyPressEvent(e);
}

void UdfPaper::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu menu(this);
    QAction *kopya = menu.addAction(u"Kopyala"_s, this, &UdfPaper::secileniKopyala);
    kopya->setShortcut(QKeySequence::Copy);
    kopya->setEnabled(m_secim.hasSelection());
    QAction *hepsi = menu.addAction(u"Tümünü seç"_s, this, &UdfPaper::tumunuSec);
    hepsi->setShortcut(QKeySequence::SelectAll);
    hepsi->setEnabled(m_doc != nullptr);
    menu.exec(e->globalPos());
}

// ---- screen ---------------------------------------------------------------------------------

UdfEkrani::UdfEkrani(QString dosyaAdi, UdfBelgesi belge, QByteArray baytlar, QWidget *parent)
    : QWidget(parent), m_dosyaAdi(std::move(dosyaAdi)), m_belge(std::move(belge)), m_baytlar(std::move(baytlar))
{
    setObjectName(u"udf.ekran"_s);
    m_dizgiOlculeri = udfSayfaOlculeri(m_belge.sayfa, dizgiOlcegi, std::numeric_limits<double>::infinity());
    try {
        udfTinosYukle();
    } catch (const UdfPdfError &) {
        // Without the embedded faces the sheet falls back to the system's serif.
    }

    auto *editor = new KitIconButton(kEditorIcon, 22, u"UYAP Editör'de aç (düzenle, imzala)"_s,
                                     [this] { startDetached(editordeAc(), u"Belge açılamadı: "_s); });
    editor->setObjectName(u"udf.editor"_s);
    m_kucult = new KitIconButton(kKucultIcon, 22, u"Yazıyı küçült"_s, [this] { kucult(); });
    m_kucult->setObjectName(u"udf.kucult"_s);
    m_buyut = new KitIconButton(kBuyutIcon, 22, u"Yazıyı büyüt"_s, [this] { buyut(); });
    m_buyut->setObjectName(u"udf.buyut"_s);
    auto *kopya = new KitIconButton(kKopyalaIcon, 22, u"Metni kopyala"_s, [this] { kopyala(); });
    kopya->setObjectName(u"udf.kopyala"_s);
    auto *pdfKutusu = new QWidget;
    auto *pdfSira = new QHBoxLayout(pdfKutusu);
    pdfSira->setContentsMargins(0, 0, 0, 0);
    m_pdf = new KitIconButton(kPdfIcon, 22, u"PDF olarak kaydet"_s,
                              [this] { startDetached(pdfKaydet(), u"PDF hazırlanamadı: "_s); });
    m_pdf->setObjectName(u"udf.pdf"_s);
    m_pdfSpinner = new KitSpinner(20, 2.5);
    m_pdfSpinner->setObjectName(u"udf.pdfHazirlaniyor"_s);
    m_pdfSpinner->setFixedSize(40, 40);
    m_pdfSpinner->hide();
    pdfSira->addWidget(m_pdf);
    pdfSira->addWidget(m_pdfSpinner);

    auto geri = [this] {
        if (Router *router = Router::of(this); router && router->canPop())
            router->pop();
        else
            window()->close();
    };
    auto *bar = new WideTopBar(m_dosyaAdi, std::nullopt, {}, geri, {editor, m_kucult, m_buyut, kopya, pdfKutusu}, this);
    bar->setObjectName(u"topBar"_s);
    bar->titleText()->setObjectName(u"pageTitle"_s);
    bar->titleText()->setMaxLines(1);

    m_kagit = new UdfPaper;
    m_kagit->setAccessibleName(m_dosyaAdi);
    auto *govde = new QWidget;
    govde->setObjectName(u"udf.govde"_s);
    auto *sutun = new QVBoxLayout(govde);
    sutun->setContentsMargins(12, 16, 12, 16);
    sutun->addWidget(m_kagit, 0, Qt::AlignHCenter | Qt::AlignTop);
    sutun->addStretch(1);

    m_kaydirma = new KitScrollArea(this);
    m_kaydirma->setObjectName(u"udf.kaydirma"_s);
    m_kaydirma->setFrameShape(QFrame::NoFrame);
    m_kaydirma->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_kaydirma->setWidgetResizable(true);
    m_kaydirma->setWidget(govde);
    m_kaydirma->viewport()->installEventFilter(this);

    auto *kolon = new QVBoxLayout(this);
    kolon->setContentsMargins(0, 0, 0, 0);
    kolon->setSpacing(0);
    kolon->addWidget(bar);
    kolon->addWidget(m_kaydirma, 1);
    olcekDegisti();
}

void UdfEkrani::kucult()
{
    if (m_olcek <= 0.8)
        return;
    m_olcek -= adim;
    olcekDegisti();
}

void UdfEkrani::buyut()
{
    if (m_olcek >= 2.4)
        return;
    m_olcek += adim;
    olcekDegisti();
}

void UdfEkrani::olcekDegisti()
{
    m_kucult->setEnabled(m_olcek > 0.8);
    m_buyut->setEnabled(m_olcek < 2.4);
    yerlestir();
}

double UdfEkrani::cizimOlcegi() const
{
    // At the opening scale the sheet takes the width the body offers when that is less than the
    // page (its border too, or the body would scroll sideways by two pixels). Every step scales
    // from there: the lines keep the page's breaks, so a sheet held to the body's width would not
    // grow at all on a narrow window; grown past the body, it scrolls sideways.
    const UdfPageMetrics acilis = udfSayfaOlculeri(m_belge.sayfa, ilkOlcek, m_kaydirma->viewport()->width() - 2);
    return m_olcek * std::min(1.0, acilis.genislik / 595.28 / ilkOlcek);
}

int UdfEkrani::gorunenUst() const
{
    return -m_kagit->mapTo(m_kaydirma->viewport(), QPoint(0, 0)).y();
}

std::optional<double> UdfEkrani::okumaYeri() const
{
    const int ust = gorunenUst();
    if (!isVisible() || !m_kagit->belge() || ust <= 0)
        return std::nullopt;
    return m_kagit->belgeY(ust);
}

void UdfEkrani::okumaYerineDon(double belgeY)
{
    // The scroll area takes the sheet's new size now, not on a later turn, so the place can be
    // set within the new range.
    QEvent istek(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_kaydirma, &istek);
    QScrollBar *cubuk = m_kaydirma->verticalScrollBar();
    cubuk->setValue(cubuk->value() + qRound(m_kagit->kagitY(belgeY)) - gorunenUst());
}

void UdfEkrani::yerlestir()
{
    // Sized once the body has its real width.
    if (!isVisible())
        return;
    const double cizim = cizimOlcegi() / dizgiOlcegi;
    if (cizim == m_kagit->olcek() && m_kagit->width() > 2)
        return;
    const std::optional<double> yer = okumaYeri();
    m_kagit->setOlcek(cizim, m_dizgiOlculeri.genislik);
    if (yer)
        okumaYerineDon(*yer);
}

QCoro::Task<> UdfEkrani::arkadaDiz()
{
    QPointer<UdfEkrani> guard(this);
    m_diziliyor = true;
    QThread *pencereninki = thread();
    // Built and laid out on the worker without a parent, and handed to the window's thread
    // there: an object is moved only by the thread it lives in. The future is made in its own
    // statement (g++ 12 destroys a lambda temporary inside a co_await expression twice).
    QFuture<QTextDocument *> is =
        QtConcurrent::run(fontWorkers(), [belge = m_belge, olculer = m_dizgiOlculeri, pencereninki] {
            QTextDocument *doc = udfDizilmisDokuman(belge, dizgiOlcegi, olculer).release();
            doc->moveToThread(pencereninki);
            return doc;
        });
    std::unique_ptr<QTextDocument> doc;
    try {
        doc.reset(co_await is);
    } catch (...) {
        if (guard)
            m_diziliyor = false;
        throw;
    }
    if (!guard)
        co_return;
    m_diziliyor = false;
    m_kagit->goster(std::move(doc));
    yerlestir();
}

bool UdfEkrani::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_kaydirma->viewport() && event->type() == QEvent::Resize)
        yerlestir();
    if (watched == m_kaydirma->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier)) {
            m_zoomWheelDelta = 0;
            return QWidget::eventFilter(watched, event);
        }
        // Ctrl+wheel zooms as the two buttons do, one step per notch (120); a touchpad's small
        // deltas add up to a notch. The scroll area would otherwise turn it into a page scroll.
        m_zoomWheelDelta += wheel->angleDelta().y();
        for (; m_zoomWheelDelta >= 120; m_zoomWheelDelta -= 120)
            buyut();
        for (; m_zoomWheelDelta <= -120; m_zoomWheelDelta += 120)
            kucult();
        wheel->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UdfEkrani::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
}

void UdfEkrani::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Laid out once, at the page's width, on a worker, when first shown: neither the window's
    // width nor the scale changes it, and what it costs (long texts, pictures to decode) never
    // holds the window.
    if (!m_kagit->belge() && !m_diziliyor)
        startDetached(arkadaDiz(), u"Belge gösterilemedi: "_s);
    yerlestir();
}

void UdfEkrani::kopyala()
{
    QGuiApplication::clipboard()->setText(m_belge.duzMetin());
    showMessage(this, u"Metin kopyalandı."_s);
}

void UdfEkrani::pdfDurumu(bool yaziliyor)
{
    m_pdfYaziliyor = yaziliyor;
    m_pdf->setEnabled(!yaziliyor);
    m_pdf->setVisible(!yaziliyor);
    m_pdfSpinner->setVisible(yaziliyor);
}

QCoro::Task<> UdfEkrani::pdfKaydet()
{
    if (m_pdfYaziliyor)
        co_return;
    QPointer<UdfEkrani> guard(this);
    pdfDurumu(true);
    std::optional<QString> hata;
    QString kaydedilen;
    try {
        const QString ad = udfPdfAdi(m_dosyaAdi);
        const QByteArray pdf = co_await udfPdfUret(m_belge, ad);
        if (!guard)
            co_return;
        const QStringList uzantilar{u"pdf"_s};
        const std::optional<QString> yer = co_await dosyaKaydet(this, ad, uzantilar, pdf);
        if (!guard)
            co_return;
        if (yer)
            kaydedilen = *yer;
    } catch (const std::exception &e) {
        hata = hataMetni(e);
    }
    if (!guard)
        co_return;
    pdfDurumu(false);
    if (hata) {
        showMessage(this, u"PDF hazırlanamadı: "_s + *hata, true);
        co_return;
    }
    if (kaydedilen.isEmpty())
        co_return; // the save dialog was cancelled
    // Saved: that stands, whatever becomes of opening the file afterwards.
    const QString kaydedildi = u"PDF kaydedildi: "_s + savedFileText(kaydedilen);
    showMessage(this, kaydedildi);
    std::optional<QString> acilmadi;
    try {
        co_await dosyayiAc(this, kaydedilen, u"PDF"_s);
    } catch (const std::exception &e) {
        acilmadi = hataMetni(e);
    }
    if (guard && acilmadi)
        showMessage(this, kaydedildi + u"\n"_s + *acilmadi, true);
}

QCoro::Task<> UdfEkrani::editordeAc()
{
    QPointer<UdfEkrani> guard(this);
    std::optional<QString> hata;
    try {
        const QString yol = udfEditorKopyasiYaz(documentCopiesFolder(), m_dosyaAdi, m_baytlar);
        co_await dosyayiAc(this, yol, u"UDF"_s);
    } catch (const std::exception &e) {
        hata = hataMetni(e);
    }
    if (guard && hata)
        showMessage(this, u"Belge açılamadı: "_s + *hata, true);
}

// ---- entry points ---------------------------------------------------------------------------

namespace {

// Reads on a worker: a file up to the reader's limits takes seconds, which the window must not
// stand still for.
QCoro::Task<UdfBelgesi> arkadaOku(QByteArray baytlar)
{
    struct Result {
        std::optional<UdfBelgesi> belge;
        std::exception_ptr hata;
    };
    // The future is made in its own statement: g++ 12 destroys a lambda temporary inside a
    // co_await expression twice.
    QFuture<Result> is = QtConcurrent::run([baytlar] {
        Result s;
        try {
            s.belge = UdfBelgesi::coz(baytlar);
        } catch (...) {
            s.hata = std::current_exception();
        }
        return s;
    });
    Result sonuc = co_await is;
    if (sonuc.hata)
        std::rethrow_exception(sonuc.hata);
    co_return std::move(*sonuc.belge);
}

} // namespace

QCoro::Task<> udfGoster(QWidget *context, QString dosyaAdi, QByteArray baytlar)
{
    QPointer<QWidget> guard(context);
    const bool baglamli = context != nullptr;
    std::optional<UdfBelgesi> belge;
    try {
        belge = co_await arkadaOku(baytlar);
    } catch (const UdfHatasi &e) {
        if (guard)
            showMessage(guard, e.message(), true);
        co_return;
    }
    if (baglamli && !guard)
        co_return;
    if (Router *router = guard ? Router::of(guard) : nullptr) {
        router->push(kRota, std::make_shared<UdfPageData>(UdfPageData{dosyaAdi, *belge, baytlar}));
        QPointer<QWidget> sayfa = router->currentPage();
        co_await kapanmasiniBekle(sayfa);
        co_return;
    }
    // No router (a window of its own, e.g. a dialog): the viewer opens as a window.
    auto *ekran = new UdfEkrani(dosyaAdi, std::move(*belge), baytlar);
    ekran->setAttribute(Qt::WA_DeleteOnClose);
    ekran->setWindowTitle(dosyaAdi);
    ekran->resize(960, 860);
    ekran->show();
    co_await kapanmasiniBekle(ekran);
}

QCoro::Task<> udfSecVeAc(QWidget *context)
{
    QPointer<QWidget> guard(context);
    std::optional<QString> yol;
    std::optional<QString> hata;
    try {
        const QStringList uzantilar{u"udf"_s};
        yol = co_await dosyaSec(context, uzantilar);
    } catch (const std::exception &e) {
        hata = hataMetni(e);
    }
    if (hata) {
        if (guard)
            showMessage(guard, u"Dosya seçilemedi: "_s + *hata, true);
        co_return;
    }
    if (!yol || !guard)
        co_return;
    QFile dosya(*yol);
    if (!dosya.open(QIODevice::ReadOnly))
        throw AppError(u"Dosya okunamadı: "_s + dosya.errorString());
    const QByteArray baytlar = dosya.readAll();
    if (guard)
        co_await udfGoster(guard, QFileInfo(*yol).fileName(), baytlar);
}

void registerUdfRoutes(RouteRegistry &routes)
{
    const PageFrames frames = routes.frames();
    routes.add(kRota, [frames](const RouteState &state) -> QWidget * {
        const auto *veri = state.extraAs<std::shared_ptr<UdfPageData>>();
        if (!veri || !*veri)
            throw AppError(u"Gösterilecek UDF belgesi yok."_s);
        const UdfPageData &sayfa = **veri;
        return frames.shellOn(state, QString(), [&](QWidget *parent) {
            auto *ekran = new UdfEkrani(sayfa.dosyaAdi, sayfa.belge, sayfa.baytlar, parent);
            ekran->setObjectName(u"page:/udf"_s);
            return ekran;
        });
    });
}

} // namespace kovnel
