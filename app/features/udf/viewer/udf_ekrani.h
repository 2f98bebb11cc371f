#pragma once

#include "app/features/udf/reader/udf_belgesi.h"
#include "app/features/udf/viewer/udf_icerik.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;
class QTextEdit;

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

// The white sheet: the document laid out at the current scale, selectable, black on white in
// every theme.
class UdfPaper : public QWidget {
    Q_OBJECT
public:
    explicit UdfPaper(QWidget *parent = nullptr);
    void goster(QTextDocument *doc, const UdfPageMetrics &olculer);
    QTextEdit *metin() const { return m_metin; }
    bool boyandi() const { return m_boyandi; }

Q_SIGNALS:
    void ilkBoyama();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QTextEdit *m_metin;
    bool m_boyandi = false;
};

// The viewer page.
class UdfEkrani : public QWidget {
    Q_OBJECT
public:
    UdfEkrani(QString dosyaAdi, UdfBelgesi belge, QByteArray baytlar, QWidget *parent = nullptr);

    static constexpr double ilkOlcek = 1.33;
    static constexpr double adim = 0.15;
    // Blocks and runs above which the sheet is built on a worker (a long document takes a
    // good part of a second to build, at every zoom step and width).
    static constexpr qsizetype arkadaDizmeSiniri = 5000;

    double olcek() const { return m_olcek; }
    bool pdfYaziliyor() const { return m_pdfYaziliyor; }
    // A worker is building the sheet; the one shown is the previous build (or none yet).
    bool diziliyor() const { return m_diziliyor; }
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
    // The character at the top of the view and how far into its line the view begins, in
    // unscaled points.
    struct OkumaYeri {
        int konum = 0;
        double satirdaKayma = 0;
    };
    void olcekDegisti();
    int gorunenUst() const;
    std::optional<OkumaYeri> okumaYeri() const;
    void okumaYerineDon(const OkumaYeri &yer);
    void yerlestir(bool yenidenDiz);
    QCoro::Task<> arkadaDiz();
    void pdfDurumu(bool yaziliyor);

    QString m_dosyaAdi;
    UdfBelgesi m_belge;
    QByteArray m_baytlar;
    double m_olcek = ilkOlcek;
    bool m_pdfYaziliyor = false;
    double m_dizilenOlcek = -1;
    double m_dizilenGenislik = -1;
    bool m_arkadaDiz = false;
    bool m_diziliyor = false;
    bool m_yenidenDizilecek = false;
    UdfPageMetrics m_istenenOlculer;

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
