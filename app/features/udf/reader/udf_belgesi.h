#pragma once

#include "app/core/app_error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace kovnel {

// The reader's only failure; the message is one of two fixed Turkish texts (see udf_belgesi.cpp).
class UdfHatasi : public AppError {
public:
    using AppError::AppError;
};

// Page setup; every length is in PDF points.
struct UdfSayfa {
    double solKenar = 42.52;
    double sagKenar = 28.35;
    double ustKenar = 14.17;
    double altKenar = 14.17;
    bool yatay = false;

    static const UdfSayfa &varsayilan();
};

enum class UdfHiza { sol, orta, sag, iki };

// ---- runs ---------------------------------------------------------------------------------

class UdfParca {
public:
    enum class Kind { metin, sekme, resim };
    virtual ~UdfParca() = default;
    Kind tur() const { return m_tur; }

protected:
    explicit UdfParca(Kind t) : m_tur(t) {}

private:
    Kind m_tur;
};
using UdfParcaPtr = std::shared_ptr<const UdfParca>;

class UdfMetin : public UdfParca {
public:
    UdfMetin() : UdfParca(Kind::metin) {}
    QString metin;
    bool kalin = false;
    bool italik = false;
    bool altiCizili = false;
    std::optional<double> boyut;
    std::optional<QString> aile;
    std::optional<quint32> renk;  // ARGB
    std::optional<quint32> zemin; // ARGB
};

// A tab; all tabs share one instance.
class UdfSekme : public UdfParca {
public:
    UdfSekme() : UdfParca(Kind::sekme) {}
    static const std::shared_ptr<const UdfSekme> &ornek();
};

class UdfResim : public UdfParca {
public:
    UdfResim() : UdfParca(Kind::resim) {}
    QByteArray veri; // the image file as stored, undecoded
    double genislik = 100;
    double yukseklik = 100;
};

// ---- blocks -------------------------------------------------------------------------------

class UdfBlok {
public:
    enum class Kind { paragraf, tablo, sayfaSonu };
    virtual ~UdfBlok() = default;
    Kind tur() const { return m_tur; }

protected:
    explicit UdfBlok(Kind t) : m_tur(t) {}

private:
    Kind m_tur;
};
using UdfBlokPtr = std::shared_ptr<const UdfBlok>;
using UdfBloklar = QList<UdfBlokPtr>;

class UdfParagraf : public UdfBlok {
public:
    UdfParagraf() : UdfBlok(Kind::paragraf) {}
    QList<UdfParcaPtr> parcalar;
    UdfHiza hiza = UdfHiza::sol;
    double solGirinti = 0;
    double sagGirinti = 0;
    double ilkSatirGirintisi = 0;
    double satirAraligi = 0; // extra spacing as a factor of the font size
    double ustBosluk = 0;
    double altBosluk = 0;
    std::optional<QString> isaret; // list marker, e.g. "•", "3." or "iv)"

    // Marker and one blank (when there is a marker), then the runs: text, "\t" for a tab,
    // nothing for an image.
    QString metin() const;
};

// A page break; all page breaks share one instance.
class UdfSayfaSonu : public UdfBlok {
public:
    UdfSayfaSonu() : UdfBlok(Kind::sayfaSonu) {}
    static const std::shared_ptr<const UdfSayfaSonu> &ornek();
};

struct UdfHucre {
    UdfBloklar bloklar;
    int yayilim = 1;               // columns spanned, stored as the file gives it (may be <= 0)
    std::optional<quint32> dolgu;  // ARGB fill
    int kenarlik = 15;             // border mask; only 0 versus anything else matters
};

struct UdfSatir {
    QList<UdfHucre> hucreler;
};

class UdfTablo : public UdfBlok {
public:
    UdfTablo() : UdfBlok(Kind::tablo) {}
    QList<double> sutunlar; // widths in the file's units; only ratios matter
    QList<UdfSatir> satirlar;

    // Sum of the effective widths of all columns (a width not above 0 counts as 1).
    double toplamGenislik() const;
    // Whether any cell has a border; decides the lines of the whole table.
    bool kenarli() const;
    // The row in column order: each shown cell with the summed width of the columns it covers,
    // and (cell == nullptr) one filler for the columns the row leaves empty. The widths add up
    // to toplamGenislik(). Pointers point into `satir`.
    QList<std::pair<const UdfHucre *, double>> satirDuzeni(const UdfSatir &satir) const;
};

// A parsed UDF document. Immutable and cheap to copy (the blocks are shared).
class UdfBelgesi {
public:
    UdfSayfa sayfa;
    UdfBloklar ustBilgi;
    UdfBloklar govde;
    UdfBloklar altBilgi;

    // Parses the whole file. Throws UdfHatasi for anything that is not a readable UDF document;
    // never returns a partial document.
    static UdfBelgesi coz(const QByteArray &baytlar);

    // Header, body and footer as plain text, trailing white space removed.
    QString duzMetin() const;
};

// Reading a long document and writing its PDF take and free buffers of megabytes over and over:
// the file's text, the pool, and for every page Qt's PDF writer a read buffer of 16 MB and zlib's
// state. With glibc's thresholds such a buffer is mapped and unmapped each time and what is written
// to it faults in anew (a fifth of the writing thread's time went to the kernel). The thresholds are
// set once, for the process, to the most glibc's own adjustment reaches after such a free (a mapping
// threshold of 32 MB, a heap's free top kept up to 64 MB), so that the memory stays in the heap.
// Trimming the heap after each document instead would walk every free block of the process:
// hundreds of milliseconds with a large document read.
void udfYiginEsikleri();

// Bounds that keep a hostile file from exhausting memory or the stack; a file beyond them is
// reported as unreadable.
namespace udf_sinirlar {
inline constexpr qint64 icerikBaytlari = 48LL * 1024 * 1024;  // uncompressed content.xml
inline constexpr int xmlDerinligi = 256;                      // element nesting
inline constexpr int tabloDerinligi = 32;                     // tables inside cells
inline constexpr qint64 sutunSayisi = 1024;                   // columnCount and |colspan|
// All texts the model holds: some 2,500 dense pages, several times what a file within the content
// limit holds when written by the editor, and as much as the viewer lays out within seconds.
inline constexpr qint64 metinKarakterleri = 8LL * 1024 * 1024;
inline constexpr qint64 elemanSayisi = 2'000'000;              // XML elements of content.xml
// What the viewer shows the PDF export writes too, and within a bearable time: the reader refuses
// a document beyond these bounds, saying which one it passes, and the export checks the same
// ones. A paragraph is laid out whole before it is paged, so it has bounds of its own.
inline constexpr qint64 parcaSayisi = 500'000;                 // runs of the whole document
inline constexpr qint64 paragraftakiParca = 20'000;            // runs of one paragraph
inline constexpr qint64 paragraftakiKarakter = 1'000'000;      // characters of one paragraph's text runs
inline constexpr qint64 sayfaSayisi = 2'000;                   // pages of the PDF
} // namespace udf_sinirlar

// The fewest pages the document's PDF can take, known without laying it out: one more than the
// page breaks of the body, and at least as many as the body's paragraphs fill with one line
// each (space above and below counts only where it is negative). The PDF never has fewer.
qint64 udfEnAzSayfa(const UdfBelgesi &belge);

// The words for a document beyond one of the bounds above (shown by the viewer when it refuses
// the file, and by the export for a document built some other way).
QString udfCokFazlaParcaMesaji();
QString udfParagrafCokFazlaParcaMesaji();
QString udfParagrafCokUzunMesaji();
QString udfCokUzunMesaji();

} // namespace kovnel
