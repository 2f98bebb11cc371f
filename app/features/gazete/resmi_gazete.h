#pragma once

#include "app/core/clock.h"
#include "app/core/provider.h"
#include "app/data/models/search_records.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QScrollArea>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace kovnel {

// One issue per chosen day (none: the issue the server calls current) and one text per item
// address. The screens drop their entry when they start watching it, so a day or item seen
// again is fetched again: the server's answers are never kept.
extern const FutureFamily<ResmiGazete, std::optional<QDate>> resmiGazeteProvider;
extern const FutureFamily<ResmiGazeteMetni, QString> resmiGazeteMetniProvider;

// Turkish lower case with a capital first letter; with `kelimeKelime` every word but "ve" is
// capitalised. Words are split at single blanks, so runs of blanks survive.
QString gazeteDuzYazi(const QString &text, bool kelimeKelime = false);
// A section's label: without a final "BÖLÜMÜ", every word capitalised ("Yürütme ve İdare").
QString gazeteBolumAdi(const QString &bolum);
// The items grouped by section in the order each section first occurs, the notice sections
// ("İLAN…") last; the section names as the server gives them.
std::vector<std::pair<QString, std::vector<ResmiGazeteKalem>>> gazeteBolumleri(const std::vector<ResmiGazeteKalem> &kalemler);
// "Çarşamba · Sayı 33154 · 7 düzenleme": the day name and the facts there are.
QString gazeteKapakAltYazisi(const ResmiGazete &gazete);
// The subtitle of an item's row, or none.
std::optional<QString> gazeteKalemAltYazisi(const ResmiGazeteKalem &kalem);
bool gazetePdfMi(const ResmiGazeteKalem &kalem);
QString gazeteOzetIstegi(const QDate &day);
QString gazeteKalemIstegi(const ResmiGazeteKalem &kalem);

// The day's issue: a cover with day stepping and the date picker, then the items by section.
class ResmiGazeteScreen : public QWidget {
    Q_OBJECT
public:
    explicit ResmiGazeteScreen(ProviderContainer &container, const Clock *clock = nullptr, QWidget *parent = nullptr);

    // The chosen day; none for the current issue.
    std::optional<QDate> chosenDay() const { return m_gun; }
    // Fetches the shown day's issue again; the issue stays on screen until the answer.
    QCoro::Task<> refresh();
    // Goes to a day: a day before today is chosen, today or later means the current issue.
    void git(const QDate &day);

private:
    QDate bugun() const;
    void izle();
    void render();
    void tarihSec();
    QWidget *kapak(const ResmiGazete &gazete);
    QWidget *bolumler(const ResmiGazete &gazete);

    ProviderContainer &m_container;
    const Clock *m_clock;
    std::optional<QDate> m_gun;
    QPointer<QObject> m_izleyici;
    QVBoxLayout *m_body = nullptr;
    QPointer<QScrollArea> m_scroll;
};

// The text of one item, pushed from the issue.
class ResmiGazeteMetinScreen : public QWidget {
    Q_OBJECT
public:
    ResmiGazeteMetinScreen(ProviderContainer &container, ResmiGazeteKalem kalem, QWidget *parent = nullptr);
    const ResmiGazeteKalem &kalem() const { return m_kalem; }

private:
    void render();
    void sitedeAc();

    ProviderContainer &m_container;
    ResmiGazeteKalem m_kalem;
    QVBoxLayout *m_body = nullptr;
};

} // namespace kovnel
