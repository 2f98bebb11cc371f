/*
 * Lists the reports on offer as cards, keeps one date range for all of them, and downloads a
 * report as Excel or PDF. The list comes from a watched provider, and each change rebuilds the
 * page below the bar. The range and the set of running downloads therefore live in the screen and
 * not in the cards, so that a rebuilt card comes up in the right state. Picking a range,
 * downloading and showing a folder are coroutines that may outlast the screen, so each checks a
 * guarded pointer after waiting before it touches the screen again.
 */
#include "app/features/reports/reports_screen.h"

#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/day_picker.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/files.h"
#include "app/core/ui/themed_style.h"
#include "app/data/api/api_client.h"
#include "app/data/report_providers.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/screen_refresh.h"

#include <QBoxLayout>
#include <QDir>
#include <QPushButton>
#include <QResizeEvent>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kReportCalendar{0xe935, "calendar_today"};
constexpr AppIcon kReportEdit{0xe3c9, "edit"};
constexpr AppIcon kReportEmpty{0xe85c, "assessment"};
// The card width, in pixels, from which the buttons stand beside the texts.
constexpr int kReportWideCard = 560;

QPushButton *reportButton(const QString &text, const AppIcon &icon, bool filled, const QString &name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    if (!filled)
        b->setProperty("kind", u"outlined"_s);
    setThemedIcon(b, icon, filled ? AppColors::onPrimary : AppColors::primary, 18);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// ---- one report

ReportCard::ReportCard(const ReportDefinition &definition, bool busy, std::function<void(ReportFormat)> download,
                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"rapor:"_s + definition.id);
    auto *inner = new QWidget;
    // A QBoxLayout rather than a QHBoxLayout, because resizeEvent turns its direction on narrow
    // cards.
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, inner);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(14);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    TextStyle nameStyle = AppText::title;
    nameStyle.size = 15;
    auto *name = new KitText(definition.name, nameStyle);
    name->setObjectName(u"rapor.ad"_s);
    name->setMaxLines(2);
    head->addWidget(name, 0);
    if (definition.usesDateRange) {
        auto *chip = new StatusChip(u"tarihli"_s, AppColors::accent, kReportCalendar);
        chip->setObjectName(u"rapor.tarihli"_s);
        head->addWidget(chip, 0, Qt::AlignVCenter);
    }
    head->addStretch(1);
    texts->addLayout(head);
    // An empty description gets no label, since even an empty one would add its spacing under the
    // name.
    if (!definition.description.isEmpty()) {
        auto *description = new KitText(definition.description, AppText::small);
        description->setObjectName(u"rapor.aciklama"_s);
        description->setMaxLines(4);
        texts->addWidget(description);
    }
    m_row->addLayout(texts, 1);

    m_buttons = new QWidget;
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    auto *excel = reportButton(reportFormatLabel(ReportFormat::xlsx), AppIcons::tableChartOutlined, true, u"rapor.excel"_s);
    auto *pdf = reportButton(reportFormatLabel(ReportFormat::pdf), AppIcons::descriptionOutlined, false, u"rapor.pdf"_s);
    // Each handler keeps its own copy of the callback, as the constructor's parameter is gone by
    // the time of a click.
    connect(excel, &QPushButton::clicked, this, [download] { download(ReportFormat::xlsx); });
    connect(pdf, &QPushButton::clicked, this, [download] { download(ReportFormat::pdf); });
    buttons->addWidget(excel);
    buttons->addWidget(pdf);
    buttons->addStretch(1);

    m_spinner = new QWidget;
    m_spinner->setObjectName(u"rapor.hazirlaniyor"_s);
    auto *spin = new QHBoxLayout(m_spinner);
    spin->setContentsMargins(0, 0, 0, 0);
    spin->setSpacing(8);
    auto *circle = new KitSpinner(18, 2.2);
    circle->setColor(kit::scheme().primary);
    spin->addWidget(circle);
    auto *preparing = new KitText(u"Hazırlanıyor…"_s, AppText::small);
    preparing->setSingleLine(true);
    spin->addWidget(preparing);
    spin->addStretch(1);

    auto *actions = new QWidget;
    auto *stack = new QVBoxLayout(actions);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_buttons);
    stack->addWidget(m_spinner);
    // The card keeps its height while the spinner stands in for the buttons.
    actions->setMinimumHeight(m_buttons->sizeHint().height());
    m_row->addWidget(actions, 0, Qt::AlignVCenter);

    auto *card = new AppCard(inner, AppCardOptions{.padding = QMargins(18, 16, 18, 16)});
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    // Comes last because both widgets have a parent only now. Showing a parentless widget would
    // open it as a window of its own.
    setBusy(busy);
}

// Exactly one of the buttons and the spinner is visible at a time. With the buttons hidden, the
// card offers no way to start a second download of the same report.
void ReportCard::setBusy(bool busy)
{
    m_busy = busy;
    m_buttons->setVisible(!busy);
    m_spinner->setVisible(busy);
}

bool ReportCard::actionsBeside() const { return m_row->direction() == QBoxLayout::LeftToRight; }

void ReportCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width is that of the whole card: at 560 the buttons are beside the texts, at 559 under
    // them.
    const auto direction = event->size().width() >= kReportWideCard ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_row->direction() != direction)
        m_row->setDirection(direction);
}

// ---- the screen

ReportsScreen::ReportsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"reportsScreen"_s);
    m_to = QDateTime::currentDateTime();
    // The period starts as the last 30 days, counted once when the screen is built: opened on 31
    // March, it begins on 1 March. It does not move on while the screen stays open.
    m_from = m_to.addDays(-30);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    root->addWidget(page);
    auto *reload = new ScreenRefresh(container, this, [this] { return refresh(); }, u"Raporlar yenilenemedi: "_s);
    m_column = openedPageColumn(page, u"Raporlar"_s, {reload->createButton(u"raporlar.yenile"_s)});
    if (auto *bar = page->findChild<WideTopBar *>())
        bar->titleText()->setObjectName(u"pageTitle"_s);
    m_column->setContentsMargins(16, 16, 16, 32);
    // The value handed over is ignored, because render reads the provider itself.
    container.watch(reportListProvider, this, [this](const auto &) { render(); });
}

// Finishes only once the reloaded list has arrived or failed, so whoever awaits it knows when the
// reload is over.
QCoro::Task<> ReportsScreen::refresh()
{
    ProviderContainer *c = &m_container;
    c->invalidate(reportListProvider);
    try {
        co_await c->future(reportListProvider);
    } catch (...) {
        // the page shows the failure itself
    }
}

void ReportsScreen::render()
{
    const auto reports = m_container.read(reportListProvider);
    // The old content may hold the retry button that led here, so it is hidden now and deleted
    // later.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // The old cards live on until the deferred deletion, so their guarded pointers are not null
    // yet. Clearing the map and the range label keeps a download or a range pick that ends
    // meanwhile from writing to widgets on their way out.
    m_cards.clear();
    m_rangeText = nullptr;
    m_content = new QWidget(m_column->parentWidget());
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    m_column->addWidget(m_content, 1);
    // The skeleton is only for a load with nothing to show yet. While a list is being reloaded,
    // the earlier one stays on the page.
    if (reports.isLoading() && !reports.hasData()) {
        auto *skeleton = new SkeletonList(5);
        skeleton->setObjectName(u"raporlar.yukleniyor"_s);
        col->addWidget(skeleton);
        col->addStretch(1);
        return;
    }
    if (reports.isError()) {
        auto *e = new ErrorView(reports.errorMessage(), [this] { m_container.invalidate(reportListProvider); });
        e->setObjectName(u"raporlar.hata"_s);
        col->addWidget(e, 1);
        return;
    }

    {
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new KitIcon(kReportCalendar, 22, AppColors::accent));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new KitText(u"Tarih aralığı"_s, AppText::title));
        m_rangeText = new KitText(QString(), AppText::body);
        m_rangeText->setObjectName(u"raporlar.aralik"_s);
        texts->addWidget(m_rangeText);
        row->addLayout(texts, 1);
        row->addWidget(new KitIcon(kReportEdit, 20, AppColors::faint));
        AppCardOptions options;
        options.padding = QMargins(18, 14, 18, 14);
        options.onTap = [this] { startDetached(pickRange(), u"Tarih aralığı seçilemedi: "_s); };
        auto *card = new AppCard(inner, options);
        card->setObjectName(u"raporlar.aralikKarti"_s);
        card->setToolTip(u"Tarih aralığını değiştir"_s);
        col->addWidget(card);
        // Needs m_rangeText, so it runs after the label is made; the label starts out empty.
        showRange();
    }
    auto *note = new KitText(u"Aralık yalnızca tarih kullanan raporlarda geçerlidir."_s, AppText::caption);
    note->setObjectName(u"raporlar.not"_s);
    note->setMaxLines(2);
    col->addWidget(note);
    col->addSpacing(4);

    const std::vector<ReportDefinition> &definitions = reports.value();
    if (definitions.empty()) {
        auto *empty = new EmptyView(u"Size açık bir rapor yok."_s, kReportEmpty);
        empty->setObjectName(u"raporlar.bos"_s);
        col->addWidget(empty);
    }
    for (const ReportDefinition &d : definitions) {
        // Holds its own copy of the definition, because the list it comes from can be replaced
        // while the card is still there.
        const auto start = [this, d](ReportFormat format) {
            startDetached(download(d, format), u"Rapor alınamadı: "_s);
        };
        // A card built while its report is still downloading starts with the spinner, since m_busy
        // outlives the rebuild.
        auto *card = new ReportCard(d, m_busy.contains(d.id), start);
        m_cards.insert(d.id, card);
        col->addWidget(card);
    }
    col->addStretch(1);
}

void ReportsScreen::showRange()
{
    // There is no label while the page shows the skeleton or an error. A range chosen then is
    // already stored, and the next full render displays it.
    if (m_rangeText)
        m_rangeText->setText(Fmt::date(m_from) + u" – "_s + Fmt::date(m_to));
}

// Asks for the first day and then the last, and stores both only at the end. Cancelling either
// dialog leaves the old range whole, never a new start with an old end.
QCoro::Task<> ReportsScreen::pickRange()
{
    QPointer<ReportsScreen> guard(this);
    const QDate first(2020, 1, 1);
    // Days can be picked from the start of 2020 up to 730 days from today.
    const QDate last = QDateTime::currentDateTime().addDays(730).date();
    const std::optional<QDate> start =
        co_await pickDay(this, u"Aralığın ilk günü"_s, u"Tamam"_s, m_from.toLocalTime().date(), first, last);
    if (!guard || !start)
        co_return;
    // The last day cannot come before the first; a start after the old end moves the end with it.
    const QDate endInitial = std::max(*start, m_to.toLocalTime().date());
    const std::optional<QDate> end = co_await pickDay(this, u"Aralığın son günü"_s, u"Tamam"_s, endInitial, *start, last);
    if (!guard || !end)
        co_return;
    // Both days are stored as local midnight, and the picker reads them back in local time, so it
    // opens again on the days that were chosen.
    m_from = QDateTime(*start, QTime(0, 0), Qt::LocalTime);
    m_to = QDateTime(*end, QTime(0, 0), Qt::LocalTime);
    showRange();
}

// Marks the report busy, fetches the file, frees the card, then reports the failure or the saved
// file and tries to open it. The definition is taken by value because the coroutine still uses it
// after its caller has returned.
QCoro::Task<> ReportsScreen::download(ReportDefinition definition, ReportFormat format)
{
    QPointer<ReportsScreen> guard(this);
    const QString id = definition.id;
    m_busy.insert(id);
    // The card is found by id both here and after the wait. A reload in between may have replaced
    // it, or removed the report, in which case the lookup gives null.
    if (ReportCard *card = m_cards.value(id))
        card->setBusy(true);
    // The range is copied before the wait, so picking another one does not alter a download under
    // way. Reports that use no dates get neither bound.
    std::optional<QDateTime> from, to;
    if (definition.usesDateRange) {
        from = m_from;
        to = m_to;
    }
    const auto repository = m_container.read(reportRepositoryProvider);
    // A failure is only noted as text inside the handlers. Showing it needs the screen, and
    // whether that still exists is checked further down.
    QString path, failure;
    try {
        path = co_await repository->download(definition, format, from, to);
    } catch (const ApiException &e) {
        failure = e.message(); // the server's own words
    } catch (...) {
        failure = u"Rapor alınamadı: "_s + describeException(std::current_exception());
    }
    if (!guard)
        co_return; // the file stays in Downloads, unopened
    // The busy mark goes before the outcome is looked at, so a failed download gives the buttons
    // back as well.
    m_busy.remove(id);
    if (ReportCard *card = m_cards.value(id))
        card->setBusy(false);
    if (!failure.isEmpty()) {
        showMessage(this, failure, true);
        co_return;
    }
    // The file is saved: say where, whatever becomes of opening it.
    const QString saved = u"Rapor kaydedildi: "_s + savedFileText(path);
    QPointer<ReportsScreen> self(this);
    // The action in the message may be tapped after the screen has gone, so it captures a guarded
    // pointer and its own copy of the path instead of this.
    const std::function<void()> reveal = [self, path] {
        if (self)
            startDetached(self->revealSaved(path), u"Klasör açılamadı: "_s);
    };
    showMessage(this, saved, false, u"Klasörde göster"_s, reveal);
    QString openFailure;
    try {
        co_await dosyayiAc(this, path, reportFormatLabel(format));
    } catch (...) {
        openFailure = describeException(std::current_exception());
    }
    // The screen may have closed while the file was being opened, so it is checked again. The
    // message repeats where the file was saved, since only the opening failed.
    if (guard && !openFailure.isEmpty())
        showMessage(this, saved + u"\n"_s + openFailure, true, u"Klasörde göster"_s, reveal);
}

// A false result means that the folder could not be shown, and the message then names the file so
// that it can be found by hand. An exception is not caught here and ends up with startDetached in
// the caller.
QCoro::Task<> ReportsScreen::revealSaved(QString path)
{
    QPointer<ReportsScreen> guard(this);
    const bool shown = co_await revealInFolder(path);
    if (!shown && guard)
        showMessage(this,
                    u"Klasör açılamadı: bu bilgisayarda klasörü gösterecek bir program yok. Dosya: "_s + savedFileText(path),
                    true);
}

} // namespace kovnel
