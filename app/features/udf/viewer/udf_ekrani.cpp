#include "app/features/udf/viewer/udf_ekrani.h"

#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/file_dialogs.h"
#include "app/core/ui/files.h"
#include "app/data/document_repository.h"
#include "app/features/udf/pdf/udf_pdf.h"
#include "app/routing/route_registry.h"
#include "app/routing/router.h"
#include "app/widgets/kit_bars.h"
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
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

// Blocks and runs of the model: what building the sheet costs grows with them.
qsizetype ogeSayisi(const UdfBloklar &bloklar)
{
    qsizetype n = 0;
    for (const UdfBlokPtr &b : bloklar) {
        ++n;
        if (b->tur() == UdfBlok::Kind::paragraf) {
            n += static_cast<const UdfParagraf &>(*b).parcalar.size();
        } else if (b->tur() == UdfBlok::Kind::tablo) {
            for (const UdfSatir &satir : static_cast<const UdfTablo &>(*b).satirlar)
                for (const UdfHucre &hucre : satir.hucreler)
                    n += ogeSayisi(hucre.bloklar);
        }
    }
    return n;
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

UdfPaper::UdfPaper(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"udf.kagit"_s);
    m_metin = new QTextEdit(this);
    m_metin->setObjectName(u"udf.metin"_s);
    m_metin->setReadOnly(true);
    m_metin->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_metin->setFrameShape(QFrame::NoFrame);
    m_metin->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_metin->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_metin->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_metin->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // The theme's style sheet would paint the edit dark; paper stays paper.
    m_metin->setStyleSheet(u"QTextEdit { background: white; color: black; border: none; "
                           "selection-background-color: #B4D5FE; selection-color: black; }"_s);
    // Paper stays paper: black on white whatever the theme; the window-text colour draws the
    // rules of page breaks and of the header and footer.
    QPalette pal = m_metin->palette();
    for (auto grup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(grup, QPalette::Base, Qt::white);
        pal.setColor(grup, QPalette::Text, Qt::black);
        pal.setColor(grup, QPalette::WindowText, QColor::fromRgba(0xFFD5D8DE));
        pal.setColor(grup, QPalette::Highlight, QColor(0xB4, 0xD5, 0xFE));
        pal.setColor(grup, QPalette::HighlightedText, Qt::black);
    }
    m_metin->setPalette(pal);
    m_metin->viewport()->setAutoFillBackground(true);
    m_metin->viewport()->setPalette(pal);
}

void UdfPaper::goster(QTextDocument *doc, const UdfPageMetrics &olculer)
{
    // The edit deletes a document it made itself; ours (children of the sheet) go here.
    QPointer<QTextDocument> eski = m_metin->document();
    doc->setTextWidth(olculer.genislik);
    m_metin->setDocument(doc);
    if (eski && eski != doc && eski->parent() == this)
        eski->deleteLater();
    const int w = qCeil(olculer.genislik);
    m_metin->setLineWrapColumnOrWidth(w);
    doc->setTextWidth(olculer.genislik);
    const int h = qCeil(doc->size().height());
    m_metin->setGeometry(1, 1, w, h);
    setFixedSize(w + 2, h + 2);
}

void UdfPaper::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor::fromRgba(0xFFC9CDD3));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!m_boyandi) {
        m_boyandi = true;
        Q_EMIT ilkBoyama();
    }
}

// ---- screen ---------------------------------------------------------------------------------

UdfEkrani::UdfEkrani(QString dosyaAdi, UdfBelgesi belge, QByteArray baytlar, QWidget *parent)
    : QWidget(parent), m_dosyaAdi(std::move(dosyaAdi)), m_belge(std::move(belge)), m_baytlar(std::move(baytlar))
{
    setObjectName(u"udf.ekran"_s);
    m_arkadaDiz = ogeSayisi(m_belge.ustBilgi) + ogeSayisi(m_belge.govde) + ogeSayisi(m_belge.altBilgi) > arkadaDizmeSiniri;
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
    auto *govde = new QWidget;
    govde->setObjectName(u"udf.govde"_s);
    auto *sutun = new QVBoxLayout(govde);
    sutun->setContentsMargins(12, 16, 12, 16);
    sutun->addWidget(m_kagit, 0, Qt::AlignHCenter | Qt::AlignTop);
    sutun->addStretch(1);

    m_kaydirma = new QScrollArea(this);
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
    const std::optional<OkumaYeri> yer = okumaYeri();
    yerlestir(true);
    if (yer)
        okumaYerineDon(*yer);
}

int UdfEkrani::gorunenUst() const
{
    // The sheet's text does not scroll by itself: its own coordinates are the document's.
    return -m_kagit->metin()->viewport()->mapTo(m_kaydirma->viewport(), QPoint(0, 0)).y();
}

std::optional<UdfEkrani::OkumaYeri> UdfEkrani::okumaYeri() const
{
    QTextEdit *metin = m_kagit->metin();
    const int ust = gorunenUst();
    if (!isVisible() || m_dizilenOlcek <= 0 || ust <= 0)
        return std::nullopt;
    const double sol = metin->document()->rootFrame()->frameFormat().leftMargin();
    const int konum = metin->document()->documentLayout()->hitTest(QPointF(sol + 1, ust), Qt::FuzzyHit);
    if (konum < 0)
        return std::nullopt;
    QTextCursor imlec(metin->document());
    imlec.setPosition(konum);
    return OkumaYeri{konum, (ust - metin->cursorRect(imlec).top()) / m_dizilenOlcek};
}

void UdfEkrani::okumaYerineDon(const OkumaYeri &yer)
{
    // The scroll area takes the sheet's new size now, not on a later turn, so the place can be
    // set within the new range.
    QEvent istek(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_kaydirma, &istek);
    QTextEdit *metin = m_kagit->metin();
    QTextCursor imlec(metin->document());
    imlec.setPosition(std::min(yer.konum, metin->document()->characterCount() - 1));
    const int hedef = metin->cursorRect(imlec).top() + qRound(yer.satirdaKayma * m_olcek);
    QScrollBar *cubuk = m_kaydirma->verticalScrollBar();
    cubuk->setValue(cubuk->value() + hedef - gorunenUst());
}

void UdfEkrani::yerlestir(bool yenidenDiz)
{
    // Laid out once the body has its real width.
    if (!isVisible())
        return;
    const double kullanilabilir = m_kaydirma->viewport()->width();
    const UdfPageMetrics olculer = udfSayfaOlculeri(m_belge.sayfa, m_olcek, kullanilabilir);
    if (!yenidenDiz && qFuzzyCompare(olculer.genislik + 1, m_dizilenGenislik + 1) && m_dizilenOlcek == m_olcek)
        return;
    m_dizilenGenislik = olculer.genislik;
    m_dizilenOlcek = m_olcek;
    if (!m_arkadaDiz) {
        m_kagit->goster(udfIcerikDokumani(m_belge, m_olcek, olculer, m_kagit), olculer);
        return;
    }
    // One build at a time: a window being resized asks for one at every step, and each holds
    // the document's size in memory again. What was asked meanwhile is built after it.
    m_istenenOlculer = olculer;
    m_yenidenDizilecek = true;
    if (!m_diziliyor)
        startDetached(arkadaDiz(), u"Belge gösterilemedi: "_s);
}

QCoro::Task<> UdfEkrani::arkadaDiz()
{
    QPointer<UdfEkrani> guard(this);
    m_diziliyor = true;
    try {
        while (m_yenidenDizilecek) {
            m_yenidenDizilecek = false;
            const UdfPageMetrics olculer = m_istenenOlculer;
            const double olcek = m_dizilenOlcek;
            QThread *pencereninki = thread();
            // Made on the worker without a parent and handed to the window's thread there: an
            // object is moved only by the thread it lives in. The future is made in its own
            // statement (g++ 12 destroys a lambda temporary inside a co_await expression twice).
            QFuture<QTextDocument *> is = QtConcurrent::run([belge = m_belge, olcek, olculer, pencereninki] {
                QTextDocument *doc = udfIcerikDokumani(belge, olcek, olculer, nullptr);
                doc->moveToThread(pencereninki);
                return doc;
            });
            std::unique_ptr<QTextDocument> doc(co_await is);
            if (!guard)
                co_return;
            if (m_yenidenDizilecek)
                continue; // measures changed while it was built
            doc->setParent(m_kagit);
            m_kagit->goster(doc.release(), olculer);
        }
    } catch (...) {
        if (guard)
            m_diziliyor = false;
        throw;
    }
    m_diziliyor = false;
}

bool UdfEkrani::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_kaydirma->viewport() && event->type() == QEvent::Resize)
        yerlestir(false);
    return QWidget::eventFilter(watched, event);
}

void UdfEkrani::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
}

void UdfEkrani::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    yerlestir(false);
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
        auto *ekran = new UdfEkrani((*veri)->dosyaAdi, (*veri)->belge, (*veri)->baytlar);
        ekran->setObjectName(u"page:/udf"_s);
        return frames.shell(QString(), ekran);
    });
}

} // namespace kovnel
