/*
 * Fetches one law article and shows it in a sheet. mevzuatMaddesiniGoster builds the sheet and
 * puts a MevzuatMaddesiPenceresi in it, whose constructor starts getir. getir records the outcome
 * in m_durum, m_maddesi and m_hata, and render rebuilds the column from these three, so a change
 * of state has to be followed by a call to render. Each render ends with contentChanged, which
 * makes the sheet place itself again.
 */
#include "app/features/ai/mevzuat_maddesi_penceresi.h"

#include "app/core/async.h"
#include "app/core/ui/app_layout.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/sheet.h"
#include "app/data/ai/ai_repository.h"
#include "app/data/ai_providers.h"
#include "app/features/ai/atiflar.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/offline_banner.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {


} // namespace

// The title label is created once and stays; only m_column below it is emptied and refilled by
// render. Both must exist before render runs, and the container is kept by reference, so it has to
// outlive the window.
MevzuatMaddesiPenceresi::MevzuatMaddesiPenceresi(ProviderContainer &container, qint64 kanunNo, QString madde,
                                                 QString baslik, QWidget *parent)
    : QWidget(parent), m_container(container), m_kanunNo(kanunNo), m_madde(std::move(madde)), m_baslik(std::move(baslik))
{
    setObjectName(u"mevzuatMaddesi"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    TextStyle titleStyle = AppText::heading;
    titleStyle.size = 19;
    titleStyle.weight = 700;
    m_title = new KitText(m_baslik, titleStyle, this);
    m_title->setObjectName(u"mevzuat.baslik"_s);
    m_title->setMaxLines(3);
    outer->addWidget(m_title);
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    outer->addLayout(m_column, 1);
    render();
    startDetached(getir(), u"Madde metni alınamadı: "_s);
}

QString MevzuatMaddesiPenceresi::kaynakSunucusu() { return u"mevzuat.gov.tr"_s; }

// Runs once from the constructor and again for each press of "Tekrar dene". The result is held in
// locals until the wait is over, so the members change only if the window still exists and no
// newer fetch has started.
QCoro::Task<> MevzuatMaddesiPenceresi::getir()
{
    QPointer<MevzuatMaddesiPenceresi> guard(this);
    // Each fetch takes its own number. If a second one starts while the first is waiting,
    // m_generation is 2 and the first, holding 1, drops its result.
    const quint64 generation = ++m_generation;
    m_durum = State::yukleniyor;
    render();
    std::optional<MevzuatMaddesi> maddesi;
    QString hata;
    try {
        auto repo = m_container.read(aiRepositoryProvider);
        maddesi = co_await repo->mevzuatMaddesi(m_kanunNo, m_madde);
    } catch (const ApiException &e) {
        // A failure reported by the API shows its own message; any other exception gets a fixed
        // sentence, so every failed fetch ends in the error state with its retry button.
        hata = e.message();
    } catch (...) {
        hata = u"Madde metni alınamadı."_s;
    }
    // The guard has to be tested first, because m_generation belongs to the window and cannot be
    // read once that is gone.
    if (!guard || generation != m_generation)
        co_return;
    m_maddesi = maddesi;
    m_hata = hata;
    m_durum = maddesi ? State::hazir : State::hata;
    render();
}

// Builds the widgets for one of three states: the article, the error with a retry button, or the
// spinner. Nothing in the column is kept between calls, so no pointer to its widgets may be stored
// elsewhere.
void MevzuatMaddesiPenceresi::render()
{
    clearLayout(m_column);
    // While loading and after an error there is no article, so the title falls back to the text of
    // the tapped link.
    m_title->setText(m_maddesi ? m_maddesi->etiket : m_baslik);
    if (m_durum == State::hazir && m_maddesi) {
        const MevzuatMaddesi &m = *m_maddesi;
        m_column->addSpacing(6);
        if (m.baslik && !m.baslik->isEmpty()) {
            auto *heading = new KitText(*m.baslik, AppText::title.withSize(14), this);
            heading->setObjectName(u"mevzuat.maddeBasligi"_s);
            heading->setMaxLines(3);
            m_column->addWidget(heading);
        }
        auto *law = new KitText(m.kanunAdi, AppText::small, this);
        law->setObjectName(u"mevzuat.kanun"_s);
        law->setMaxLines(2);
        m_column->addWidget(law);
        m_column->addSpacing(12);
        // The article's length is set by the source, so it is limited before it reaches the label,
        // which lays out its whole text at once.
        const QString metin = kit::capped(m.metin, kit::maxTextChars);
        auto *text = new QLabel(metin, this);
        text->setObjectName(u"mevzuat.metin"_s);
        // Without this QLabel guesses the format, and a text that looks like HTML would be
        // rendered as markup.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        text->setStyleSheet(u"QLabel { %1 color: %2; background: transparent; }"_s.arg(
            cssFont(AppText::body.withSize(14).withWeight(400)), cssColor(AppColors::ink)));
        // Line height 1.6 as in answers.
        text->setText(metin);
        auto *scroll = new KitScrollArea(this);
        scroll->setObjectName(u"mevzuat.kaydirma"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        // The label follows the width of the viewport, which makes its word wrap work; with the
        // horizontal bar off, longer text can only grow downwards.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
        scroll->setWidget(text);
        // The stretch gives spare height to the text, so in a sheet of limited height the article
        // scrolls while the title and footer stay visible.
        m_column->addWidget(scroll, 1);
        m_column->addSpacing(14);
        auto *footer = new QHBoxLayout;
        footer->setSpacing(12);
        QString source = u"Kaynak: "_s + kaynakSunucusu();
        if (m.kunye && !m.kunye->isEmpty())
            source += u" · "_s + *m.kunye;
        auto *line = new KitText(source, AppText::caption, this);
        line->setObjectName(u"mevzuat.kaynak"_s);
        line->setMaxLines(3);
        footer->addWidget(line, 1);
        auto *open = new QPushButton(u"Tam metni aç"_s, this);
        open->setObjectName(u"mevzuat.tamMetin"_s);
        open->setProperty("kind", u"outlined"_s);
        // Copied because m refers into m_maddesi, which a later fetch replaces, while the click
        // handler keeps its own address.
        const QString adres = m.adres;
        // webAdresiniAc checks the address that came with the article, and shows a message if it
        // is not a web address or cannot be opened.
        connect(open, &QPushButton::clicked, this, [this, adres] { webAdresiniAc(this, adres); });
        footer->addWidget(open, 0, Qt::AlignVCenter);
        m_column->addLayout(footer);
    } else if (m_durum == State::hata) {
        m_column->addSpacing(14);
        auto *error = new KitText(m_hata, AppText::body.withColor(AppColors::alert), this);
        error->setObjectName(u"mevzuat.hata"_s);
        error->setMaxLines(6);
        m_column->addWidget(error);
        m_column->addSpacing(10);
        auto *retry = new QPushButton(u"Tekrar dene"_s, this);
        retry->setObjectName(u"mevzuat.tekrar"_s);
        retry->setProperty("kind", u"outlined"_s);
        connect(retry, &QPushButton::clicked, this, [this] { startDetached(getir(), u"Madde metni alınamadı: "_s); });
        m_column->addWidget(retry, 0, Qt::AlignLeft);
    } else {
        m_column->addSpacing(24);
        auto *spinner = new KitSpinner(26, 2.5, this);
        spinner->setObjectName(u"mevzuat.yukleniyor"_s);
        spinner->setColor(AppColors::accent);
        m_column->addWidget(spinner, 0, Qt::AlignHCenter);
        m_column->addSpacing(24);
    }
    Q_EMIT contentChanged();
}

// The parameters are taken by value because the coroutine goes on after its caller has returned.
// It completes when the sheet closes, not when the article arrives.
QCoro::Task<> mevzuatMaddesiniGoster(QWidget *context, ContainerLink link, QString baslik, qint64 kanunNo,
                                     QString madde)
{
    // A missing context counts as narrow and gets the bottom placement.
    const bool wide = context && AppLayout::hasSidebar(context);
    Sheet::Options options;
    options.placement = wide ? Sheet::Placement::centre : Sheet::Placement::bottom;
    options.border = true;
    options.closeButton = true; // the article has nothing to confirm or cancel
    options.maxHeightShare = 0.8;
    ProviderContainer *container = link.get();
    // The link may no longer lead to a container; the call then ends before any window is built.
    if (!container)
        co_return;
    QPointer<Sheet> dialog = new Sheet(context, wide ? u"mevzuat.pencere"_s : u"mevzuat.sayfa"_s, options);
    dialog->column()->setContentsMargins(24, wide ? 28 : 14, 24, 20);
    auto *body = new MevzuatMaddesiPenceresi(*container, kanunNo, std::move(madde), std::move(baslik), dialog->panel());
    dialog->column()->addWidget(body, 1);
    // The window takes the height it needs, within the room it is given.
    QObject::connect(body, &MevzuatMaddesiPenceresi::contentChanged, dialog.data(), [d = dialog.data()] {
        QTimer::singleShot(0, d, [d] { d->place(); });
    });
    co_await openAndWait(dialog);
    // The sheet may have been destroyed together with its parent during the wait. Deleting it also
    // deletes the body, and a fetch still running then stops at its guard.
    if (dialog)
        dialog->deleteLater();
}

} // namespace kovnel
