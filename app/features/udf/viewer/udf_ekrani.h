#pragma once

#include "app/features/udf/reader/udf_belgesi.h"
#include "app/features/udf/viewer/udf_icerik.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QTextCursor>

#include <memory>
#include <optional>

class QScrollArea;
class QTextDocument;

namespace kovnel {

class KitIconButton;
class KitSpinner;
class RouteRegistry;

// The user picks a .udf file and it is shown; completes when nothing was chosen, after an error
// message, or when the viewer has been closed.
QCoro::Task<> udfSecVeAc(QWidget *context);
// Shows bytes the caller already has; completes after the reader's error message or when the
// viewer has been closed. Through the context's router when it has one, else in a window.
QCoro::Task<> udfGoster(QWidget *context, QString dosyaAdi, QByteArray baytlar);

// "ad.udf" -> "ad.pdf" (any letter case); "belge.pdf" when nothing is left of the name.
QString udfPdfAdi(const QString &dosyaAdi);
// Writes the editor's copy of the bytes into `klasor` (created owner-only when missing) under
// the last component of the name ("belge.udf" for "", "." and ".."), through a temporary file
// renamed over the old copy, so a link planted under that name is replaced, never followed.
// Gives the copy's path; throws AppError on any failure.
QString udfEditorKopyasiYaz(const QString &klasor, const QString &dosyaAdi, const QByteArray &baytlar);

// The white sheet: the document laid out once at the page's width and drawn at any scale of
// that, so neither a zoom step nor the window's width lays it out again. Its text can be
// selected with the mouse and the keyboard and copied; black on white in every theme.
class UdfPaper : public QWidget {
    Q_OBJECT
public:
    explicit UdfPaper(QWidget *parent = nullptr);
    ~UdfPaper() override;

    // Takes a document already laid out at its text width (its whole layout done, so drawing
    // it never lays it out again).
    void goster(std::unique_ptr<QTextDocument> doc);
    // Drawn at `olcek` times the size it was laid out at; `genislik` is the page's width there
    // (the sheet has it while no document is there yet).
    void setOlcek(double olcek, double genislik);
    double olcek() const { return m_olcek; }
    QTextDocument *belge() const { return m_doc.get(); }
    // Painted at least once with its document.
    bool boyandi() const { return m_boyandi; }
    const QTextCursor &secim() const { return m_secim; }
    QString seciliMetin() const;
    void tumunuSec();
    void secileniKopyala() const;
    // Selects from `capa` to `konum` (document positions; the same for no selection, only the
    // cursor there), as the mouse and the keyboard do.
    void secimiAyarla(int capa, int konum);
    // The document's position under a point of the sheet; -1 without a document.
    int konumu(QPointF p) const;
    // A point of the sheet in the document's coordinates, and back.
    QPointF belgeNoktasi(QPointF p) const;
    QPointF kagitNoktasi(QPointF belgeNoktasi) const;
    double belgeY(double y) const;
    double kagitY(double belgeY) const;

Q_SIGNALS:
    void ilkBoyama();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;

private:
    void birincilSecim() const;
    void boyutla();
    void secimDegisti(const QTextCursor &eski);

    std::unique_ptr<QTextDocument> m_doc;
    QTextCursor m_secim;
    double m_olcek = 1;
    double m_genislik = 0;
    bool m_suruklenyor = false;
    bool m_boyandi = false;
};

// The viewer page.
class UdfEkrani : public QWidget {
    Q_OBJECT
public:
    UdfEkrani(QString dosyaAdi, UdfBelgesi belge, QByteArray baytlar, QWidget *parent = nullptr);

    static constexpr double ilkOlcek = 1.33;
    static constexpr double adim = 0.15;
    // The scale the document is laid out at, once; every other scale only draws it larger or
    // smaller.
    static constexpr double dizgiOlcegi = ilkOlcek;

    double olcek() const { return m_olcek; }
    bool pdfYaziliyor() const { return m_pdfYaziliyor; }
    // A worker is building the sheet (from the screen's first showing until the sheet is shown).
    bool diziliyor() const { return m_diziliyor; }
    // The scale the sheet is drawn at: the zoom scale, less on a window narrower than the page.
    double cizimOlcegi() const;
    UdfPaper *kagit() const { return m_kagit; }
    const QString &dosyaAdi() const { return m_dosyaAdi; }

    void kucult();
    void buyut();
    void kopyala();
    QCoro::Task<> pdfKaydet();
    QCoro::Task<> editordeAc();

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void olcekDegisti();
    int gorunenUst() const;
    // The document's line at the top of the view, in its own coordinates.
    std::optional<double> okumaYeri() const;
    void okumaYerineDon(double belgeY);
    void yerlestir();
    QCoro::Task<> arkadaDiz();
    void pdfDurumu(bool yaziliyor);

    QString m_dosyaAdi;
    UdfBelgesi m_belge;
    QByteArray m_baytlar;
    double m_olcek = ilkOlcek;
    bool m_pdfYaziliyor = false;
    UdfPageMetrics m_dizgiOlculeri;
    bool m_diziliyor = false;
    // Ctrl+wheel turns not yet worth a zoom step.
    int m_zoomWheelDelta = 0;

    QScrollArea *m_kaydirma;
    UdfPaper *m_kagit;
    KitIconButton *m_kucult;
    KitIconButton *m_buyut;
    KitIconButton *m_pdf;
    KitSpinner *m_pdfSpinner;
};

// The viewer page "/udf" (the document comes with the push).
void registerUdfRoutes(RouteRegistry &routes);

} // namespace kovnel
