#pragma once

// The global search and the Official Gazette (Resmî Gazete).

#include "app/core/json.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kovnel {

struct SearchHit {
    // The kind of hit as the server names it.
    QString tur;
    // The id of the thing found; hits without one have none.
    std::optional<qint64> id;
    QString baslik;
    QString altBaslik;

    static SearchHit fromJson(const Json &json);
    bool operator==(const SearchHit &) const = default;
};

struct SearchResults {
    std::vector<SearchHit> dosyalar;
    std::vector<SearchHit> muvekkiller;
    std::vector<SearchHit> belgeler;
    std::vector<SearchHit> isler;
    std::vector<SearchHit> mevzuat;

    static SearchResults fromJson(const Json &json);
    bool isEmpty() const;
    bool operator==(const SearchResults &) const = default;
};

// One item of a gazette issue.
struct ResmiGazeteKalem {
    QString bolum;
    QString tur;
    QString baslik;
    // Passed back to fetch the item's text.
    QString adres;
    // The item belongs to a repeated (supplementary) issue.
    bool mukerrer = false;

    static ResmiGazeteKalem fromJson(const Json &json);
    bool operator==(const ResmiGazeteKalem &) const = default;
};

// One issue of the Official Gazette.
struct ResmiGazete {
    // The date as written: a plain date is local midnight of that day, and a text with
    // an offset stays in UTC rather than moving to the local day.
    QDateTime tarih;
    std::optional<qint64> sayi;
    // An issue exists for the date asked.
    bool bulundu = false;
    std::vector<ResmiGazeteKalem> kalemler;

    static ResmiGazete fromJson(const Json &json);
    bool operator==(const ResmiGazete &) const = default;
};

// The plain text of one gazette item.
struct ResmiGazeteMetni {
    QString metin;
    // False when the item is a scanned image whose text cannot be read.
    bool okunabilir = true;

    static ResmiGazeteMetni fromJson(const Json &json);
    bool operator==(const ResmiGazeteMetni &) const = default;
};

} // namespace kovnel
