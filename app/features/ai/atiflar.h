#pragma once

// Citations of an answer turned into links to law articles, and what a tap on an answer's link
// does.

#include "app/core/container_link.h"
#include "app/data/ai/ai_records.h"

#include <QCoroTask>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

class QWidget;

namespace kovnel {

class ProviderContainer;

// A law article a "mevzuat:" link points to.
struct LegislationLink {
    qint64 kanunNo = 0;
    QString madde;
    bool operator==(const LegislationLink &) const = default;
};

// Percent-encoding of one URI component: UTF-8; letters, digits and - _ . ! ~ * ' ( ) are kept,
// everything else ("/" and spaces included) becomes %XX.
QString uriBileseniKodla(QStringView text);
// The reverse; none when a "%" is not followed by two hex digits or the bytes are not UTF-8.
std::optional<QString> uriBileseniCoz(QStringView text);

// "mevzuat:" + law number + "/" + the article as a URI component.
QString mevzuatAdresi(qint64 kanunNo, const QString &madde);

// The text with every citation whose whole span lies inside it turned into a Markdown link to
// its article. Spans count UTF-16 code units of `text`. A span is left as it is when it is empty,
// reaches outside the text, splits a surrogate pair, overlaps a span already linked, lies inside
// inline code, or is already (part of) a link.
QString atiflariBagla(const QString &text, const std::vector<AiAtif> &atiflar);

// The article of a "mevzuat:" address; none for any other target, a malformed one included.
std::optional<LegislationLink> mevzuatBaglantisi(const std::optional<QString> &target);

// True for an address the browser may open: http or https, with a host.
bool webAdresiMi(const QString &address);

// Opens a web address in the browser when it is http or https; anything else is refused with
// "Bağlantı açılamadı." (so are addresses the desktop cannot open). Answers whether it opened.
bool webAdresiniAc(QWidget *context, const QString &address);

// The tap handler of answer links: a "mevzuat:" link shows its article, a web link opens the
// browser, anything else does nothing.
void baglantiyaDokunuldu(QWidget *context, ProviderContainer &container, const QString &text,
                         const std::optional<QString> &target);

// Shows the article window (a dialog on wide windows, a sheet from the bottom on narrow ones);
// completes when it is closed.
QCoro::Task<> mevzuatMaddesiniGoster(QWidget *context, ContainerLink container, QString baslik, qint64 kanunNo,
                                     QString madde);

} // namespace kovnel
