/*
 * Draws the operator's console page from provider values and sends the operator's two kinds of
 * change to the repository. The page keeps no copy of the figures: whenever a watched provider
 * changes, the whole content widget is thrown away and built again from what the container holds
 * at that moment. A tap on an office or a pending closing starts a coroutine that asks first,
 * calls the repository, and then invalidates the provider concerned, so that the watch brings the
 * new state back to the page. Coroutines can outlast the screen, so those that touch it after a
 * wait check a QPointer first. The month is held in a provider as the first day of a month, and
 * each month's usage is watched separately.
 */
#include "app/features/platform/platform_ekrani.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/sheet.h"
#include "app/features/platform/platform_sohbet_ekrani.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/screen_refresh.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>
#include <algorithm>
#include <QShortcut>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// Keeps digits and the decimal marks of what is typed or pasted, so "12 $" pasted becomes "12"
// instead of being refused whole.
class DigitsOnly final : public QValidator {
public:
    using QValidator::QValidator;
    // Edits the text in place and accepts whatever is left, so a letter, sign or space disappears
    // instead of blocking the input. Minus and "e" go too, which means a negative number or an
    // exponent can't be typed. Several marks, as in "1,2.3", do pass here; the conversion on
    // saving refuses them.
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        // The cursor moves back one place for each dropped character in front of it: "1a2" with
        // the cursor at 2 becomes "12" with the cursor at 1. Characters dropped behind it don't
        // move it.
        int cursor = pos;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',')
                kept += c;
            else if (i < pos)
                --cursor;
        }
        input = kept;
        pos = std::max(0, cursor);
        // QLineEdit emits returnPressed only for acceptable input, so Enter also works on an empty
        // field and the handler decides what to do with it.
        return Acceptable;
    }
};

constexpr AppIcon kPlatformClosedOffice{0xe0ef, "domain_disabled"};
constexpr AppIcon kPlatformOffice{0xe7ee, "domain"};
constexpr AppIcon kPlatformTune{0xe429, "tune"};

// A free coroutine with by-value parameters: its frame owns the repository pointer and the limit,
// so they last until the request ends even if the closure that started it is gone.
QCoro::Task<> platformSetLimit(std::shared_ptr<PlatformRepository> repo, qint64 id, std::optional<double> limit)
{
    co_await repo->aiSiniri(id, limit);
}

// Holds its own repository pointer during the request, as platformSetLimit does.
QCoro::Task<> platformMarkDone(std::shared_ptr<PlatformRepository> repo, qint64 id)
{
    co_await repo->buroKapatmaTamamlandi(id);
}

// The first day of today's month by the local clock, 2025-03-01 for any day in March 2025. The
// month picker compares dates with "<", which works as a comparison of months only because both
// sides are always day 1.
QDate platformCurrentMonth()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}

// Without a colour the style's own colour stays. The label has no parent yet; the layout it is
// added to gives it one.
KitText *platformText(const QString &text, const TextStyle &style, std::optional<KitColor> color = std::nullopt)
{
    auto *t = new KitText(text, style);
    if (color)
        t->setColor(*color);
    return t;
}

AppTag *platformTag(const QString &text, const AdaptiveColor &fg, const AdaptiveColor &bg, const QString &name)
{
    auto *tag = new AppTag(text, fg, bg, true);
    tag->setObjectName(name);
    return tag;
}

} // namespace

// QString::number writes a point and no grouping whatever the locale, so the replacement touches
// only the decimal mark: 1234.5 gives "1234,50 $".
QString platformUsd(double amount)
{
    return QString::number(amount, 'f', 2).replace(u'.', u',') + u" $"_s;
}

// Empty for an office that runs on the default, even when a monthly limit came with it, so the
// default amount is not offered as if it were the office's own.
QString sinirBaslangici(const PlatformOfis &office)
{
    if (!office.kendiSiniri || !office.aylikSinirUsd)
        return {};
    // Halves go up: 12.5 gives "13" and 12.4 gives "12".
    return QString::number(static_cast<qint64>(std::floor(*office.aylikSinirUsd + 0.5)));
}

namespace {

Sheet::Options limitSheetOptions()
{
    Sheet::Options o;
    o.placement = Sheet::Placement::centre;
    o.maxWidth = 420;
    return o;
}

} // namespace

// Builds the panel and wires its two ways to accept. Both store m_result before accept(), because
// the caller reads result() once the dialog has closed; without an accept it stays 0 and says
// nothing about a limit.
SinirPenceresi::SinirPenceresi(const PlatformOfis &office, QWidget *context)
    : Sheet(context, u"sinirPenceresi"_s, limitSheetOptions())
{
    // The name is cut to a maximum length before it reaches either the window title or the
    // heading, which itself wraps to two lines at most.
    const QString name = kit::capped(office.ad, kit::maxLineChars);
    setWindowTitle(name);
    QWidget *host = panel();
    QVBoxLayout *col = column();
    col->setContentsMargins(24, 24, 24, 20);
    col->setSpacing(12);
    auto *title = new KitText(name, AppText::heading, host);
    title->setObjectName(u"sinir.baslik"_s);
    title->setMaxLines(2);
    col->addWidget(title);
    col->addWidget(new KitText(u"Aylık sınır (dolar)"_s, AppText::small.withColor(AppColors::muted), host));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_yazi = new QLineEdit(sinirBaslangici(office), host);
    m_yazi->setObjectName(u"sinir.yazi"_s);
    // setValidator does not take ownership, so the validator is made a child of the field and goes
    // with it.
    m_yazi->setValidator(new DigitsOnly(m_yazi));
    m_yazi->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_yazi->setAccessibleName(u"Aylık sınır (dolar)"_s);
    row->addWidget(m_yazi, 1);
    row->addWidget(new KitText(u"$"_s, AppText::body, host));
    col->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *reset = new QPushButton(u"Varsayılana dön"_s, host);
    reset->setObjectName(u"sinir.varsayilan"_s);
    reset->setProperty("kind", u"text"_s);
    // Inside a dialog an auto-default button is clicked by Enter. With this off for both buttons,
    // Enter in the field goes only through returnPressed and can't set off the reset.
    reset->setAutoDefault(false);
    auto *save = new QPushButton(u"Kaydet"_s, host);
    save->setObjectName(u"sinir.kaydet"_s);
    save->setAutoDefault(false);
    save->setMinimumHeight(44);
    buttons->addStretch(1);
    buttons->addWidget(reset);
    buttons->addWidget(save);
    col->addSpacing(6);
    col->addLayout(buttons);
    connect(reset, &QPushButton::clicked, this, [this] {
        // NaN stands for "no limit of its own". It can't clash with a typed value, since the save
        // path below refuses anything that is not finite.
        m_result = std::nan("");
        accept();
    });
    // Shared by the button and Enter. A comma counts as a decimal mark, so "12,5" and "12.5" both
    // give 12.5. An empty field fails the conversion and keeps the dialog open, while "0" is a
    // real limit of zero and is accepted.
    const auto take = [this] {
        QString text = m_yazi->text();
        text.replace(u',', u'.');
        bool ok = false;
        const double value = text.toDouble(&ok);
        // Nothing that does not read as a number is saved: the dialog stays open.
        if (!ok || !std::isfinite(value))
            return;
        m_result = value;
        accept();
    };
    connect(save, &QPushButton::clicked, this, take);
    connect(m_yazi, &QLineEdit::returnPressed, this, take);
    m_yazi->setFocus();
}

// Lays out a centred column at most 720 wide, resets the providers, and only then starts watching
// them. m_column has to exist before the first watch, because rebuild() puts its content there.
PlatformEkrani::PlatformEkrani(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(u"platformEkrani"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    root->addWidget(page);
    auto *reload = new ScreenRefresh(container, this, [this] { return refresh(); }, u"Yenilenemedi: "_s);
    QVBoxLayout *outer = openedPageColumn(page, u"Platform"_s, {reload->createButton(u"platform.yenile"_s)});
    // The bar is looked up by type and may be absent; the title is named only when there is one.
    if (auto *bar = page->findChild<WideTopBar *>())
        bar->titleText()->setObjectName(u"pageTitle"_s);
    outer->setContentsMargins(16, 16, 16, 32);
    auto *centre = new QHBoxLayout;
    auto *holder = new QWidget(outer->parentWidget());
    holder->setMaximumWidth(720);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(holder, 1);
    outer->addLayout(centre);
    outer->addStretch(1);

    // Every visit starts at the current month and fetches everything anew.
    container.set(platformMonthProvider, platformCurrentMonth());
    // Named without a month, this drops the usage of every month and not just the current one.
    container.invalidate(platformUsageProvider);
    container.invalidate(platformClosingsProvider);
    container.invalidate(watchedChatsProvider);
    // Generic in its argument because the watched providers deliver different types. The value is
    // ignored: rebuild() reads everything from the container itself.
    const auto again = [this](const auto &) { rebuild(); };
    container.watch(platformClosingsProvider, this, again);
    container.watch(watchedChatsProvider, this, again);
    container.watch(platformMonthProvider, this, [this](const QDate &month) { followMonth(month); });
}

// Called with the month chosen in the picker. The first time a month is shown it gets a watch of
// its own, and drawing is left to that watch's callback. The set prevents a second watch on the
// same month, which would rebuild the page twice for each change.
void PlatformEkrani::followMonth(const QDate &month)
{
    const QString text = platformMonthText(month);
    if (!m_watchedMonths.contains(text)) {
        m_watchedMonths.insert(text);
        // Watches on months shown earlier stay in place, so the callback checks that its month is
        // still the chosen one. An answer for February arriving while March is shown redraws
        // nothing.
        m_container.watch(platformUsageProvider(text), this, [this, text](const auto &) {
            if (platformMonthText(m_container.read(platformMonthProvider)) == text)
                rebuild();
        });
        return;
    }
    // A month the picker comes back to is read again, as on a first visit.
    m_container.invalidate(platformUsageProvider(text));
    // Drawn straight away so that the label and arrows follow the picker without waiting for the
    // new figures.
    rebuild();
}

// Drops all three sources but waits only for the usage of the month shown when the call began;
// closings and chats arrive through their watches. A failed usage request still completes this
// task normally, since rebuild() turns the provider's error into an ErrorView.
QCoro::Task<> PlatformEkrani::refresh()
{
    QPointer<PlatformEkrani> guard(this);
    m_container.invalidate(platformUsageProvider);
    m_container.invalidate(watchedChatsProvider);
    m_container.invalidate(platformClosingsProvider);
    const QString month = platformMonthText(m_container.read(platformMonthProvider));
    try {
        co_await m_container.future(platformUsageProvider(month));
    } catch (...) {
        // The page shows the error itself.
    }
}

void PlatformEkrani::rebuild()
{
    // The old content is hidden at once and deleted later, because the rebuild can be the result
    // of a click on one of its own buttons, and deleting that button inside its handler would be a
    // use after free. Hiding keeps the old and new content from showing together in the meantime.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    m_content->setObjectName(u"platform.icerik"_s);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_column->addWidget(m_content);

    // A null section adds neither a widget nor its spacing, so the month picker moves to the top.
    if (QWidget *closings = closingsSection()) {
        col->addWidget(closings);
        col->addSpacing(20);
    }
    const QDate month = m_container.read(platformMonthProvider);
    col->addWidget(monthPicker(month));
    col->addSpacing(8);
    const auto usage = m_container.read(platformUsageProvider(platformMonthText(month)));
    // An error wins over data: if a reload fails while earlier figures are still held, the error
    // is shown instead of them.
    if (usage.hasData() && !usage.isError()) {
        usageRows(col, usage.value());
    } else if (usage.isError()) {
        auto *e = new ErrorView(usage.errorMessage(), [this] { m_container.invalidate(platformUsageProvider); });
        e->setObjectName(u"platform.kullanimHata"_s);
        col->addWidget(e);
    } else {
        auto *spin = new KitSpinner(24, 3);
        spin->setObjectName(u"platform.kullanimYukleniyor"_s);
        col->addWidget(spin, 0, Qt::AlignHCenter);
    }
    col->addSpacing(24);
    col->addWidget(new SectionLabel(u"Deneme hesabının sohbetleri"_s));
    col->addWidget(chatsSection());
}

// Gives null while loading, after an error and for an empty list; rebuild() then leaves the
// section out.
QWidget *PlatformEkrani::closingsSection()
{
    const auto closings = m_container.read(platformClosingsProvider);
    if (!closings.hasData() || closings.isError() || closings.value().empty())
        return nullptr;
    auto *box = new QWidget;
    box->setObjectName(u"platform.kapatmalar"_s);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new SectionLabel(u"Büro kapatmaları"_s));
    QList<QWidget *> rows;
    for (const PlatformBuroKapatma &k : closings.value()) {
        const QString id = QString::number(k.id);
        AppRowOptions o;
        o.leading = new TintIcon(kPlatformClosedOffice, AppColors::slate, AppColors::surfaceHigh, 34);
        // The completion date alone decides the row's kind. A finished closing gets no tap
        // handler, so it can't be marked a second time from here.
        if (k.tamamlanmaAt) {
            o.subtitle = Fmt::date(k.createdAt) + u" · veriler "_s + Fmt::date(*k.tamamlanmaAt) + u" tarihinde silindi"_s;
            o.trailing = platformTag(u"Silindi"_s, AppColors::success, AppColors::successSoft, u"platform.kapatma.etiket:"_s + id);
        } else {
            o.subtitle = Fmt::date(k.createdAt) + u" · veriler "_s + Fmt::date(k.sonTarih) + u" tarihine dek silinmeli"_s;
            o.trailing = platformTag(u"Bekliyor"_s, AppColors::alert, AppColors::dangerSoft, u"platform.kapatma.etiket:"_s + id);
            // Copied because k refers into a local value that is gone by the time the row is
            // tapped.
            const PlatformBuroKapatma closing = k;
            o.onTap = [this, closing] { startDetached(markDeleted(closing), u"Kapatma işaretlenemedi: "_s); };
        }
        auto *row = new AppRow(k.ofisAdi, o);
        row->setObjectName(u"platform.kapatma:"_s + id);
        rows << row;
    }
    col->addWidget(new AppRowGroup(rows));
    return box;
}

// The arrows only set the month provider; its watch leads to followMonth(), which redraws the
// page. Starting from day 1, addMonths always lands on day 1 again, so the comparison with the
// current month stays exact.
QWidget *PlatformEkrani::monthPicker(const QDate &month)
{
    auto *box = new QWidget;
    box->setObjectName(u"platform.ay"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    ProviderContainer *c = &m_container;
    // Strictly earlier: with today in March 2025, February can go on and March can't. Then the
    // forward function stays empty and the button is disabled, so no future month is reachable.
    const bool canGoOn = month < platformCurrentMonth();
    auto *prev = new KitIconButton(AppIcons::chevronLeft, 22, u"Önceki ay"_s,
                                   [c, month] { c->set(platformMonthProvider, month.addMonths(-1)); }, box);
    prev->setObjectName(u"platform.oncekiAy"_s);
    std::function<void()> forward;
    if (canGoOn)
        forward = [c, month] { c->set(platformMonthProvider, month.addMonths(1)); };
    auto *next = new KitIconButton(AppIcons::chevronRight, 22, u"Sonraki ay"_s, forward, box);
    next->setObjectName(u"platform.sonrakiAy"_s);
    next->setEnabled(canGoOn);
    TextStyle bold = AppText::title;
    bold.size = 16;
    bold.weight = 700;
    auto *label = platformText(Fmt::monthYear(QDateTime(month, QTime(0, 0))), bold);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(u"platform.ayMetni"_s);
    row->addWidget(prev);
    row->addWidget(label, 1);
    row->addWidget(next);
    return box;
}

// Adds the totals card and one group of rows per office to col. The totals are the server's own
// figures and are not summed from the offices below.
void PlatformEkrani::usageRows(QVBoxLayout *col, const PlatformKullanim &usage)
{
    auto *inner = new QWidget;
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    TextStyle big = AppText::title;
    big.size = 17;
    big.weight = 700;
    auto *total = platformText(QString::number(usage.toplamIstek) + u" istek · "_s + platformUsd(usage.toplamUsd), big);
    total->setObjectName(u"platform.toplam"_s);
    v->addWidget(total);
    // A missing limit is put into words, while a limit of 0 is still an amount and reads "0,00 $".
    const QString daily = usage.kullaniciGunlukSinirUsd ? platformUsd(*usage.kullaniciGunlukSinirUsd) : u"yok"_s;
    const QString deflt =
        usage.varsayilanAylikSinirUsd ? platformUsd(*usage.varsayilanAylikSinirUsd) + u" / ay"_s : u"sınırsız"_s;
    auto *dailyLine = platformText(u"Kullanıcı başına günlük sınır: "_s + daily, AppText::small, KitColor(AppColors::muted));
    dailyLine->setObjectName(u"platform.sinirlar.gunluk"_s);
    v->addWidget(dailyLine);
    auto *defaultLine = platformText(u"Büro varsayılanı: "_s + deflt, AppText::small, KitColor(AppColors::muted));
    defaultLine->setObjectName(u"platform.sinirlar.varsayilan"_s);
    v->addWidget(defaultLine);
    col->addWidget(new AppCard(inner));
    col->addSpacing(20);
    col->addWidget(new SectionLabel(u"Bürolar"_s));
    for (const PlatformOfis &office : usage.ofisler) {
        const QString id = QString::number(office.id);
        QList<QWidget *> rows;
        AppRowOptions o;
        // For 12 requests, 3.4 dollars and a limit of 50 this reads "12 istek · 3,40 $ · sınır
        // 50,00 $ / ay", with a suffix when the limit is the office's own.
        QString sub = QString::number(office.istek) + u" istek · "_s + platformUsd(office.usd) + u" · sınır "_s +
                      (office.aylikSinirUsd ? platformUsd(*office.aylikSinirUsd) + u" / ay"_s : u"yok"_s);
        if (office.kendiSiniri)
            sub += u" (büroya özel)"_s;
        o.subtitle = sub;
        o.leading = new TintIcon(kPlatformOffice, AppColors::slate, AppColors::surfaceHigh, 34);
        o.trailing = new KitIcon(kPlatformTune, 18, AppColors::muted);
        o.onTap = [this, office] { startDetached(changeLimit(office), u"Sınır değiştirilemedi: "_s); };
        auto *officeRow = new AppRow(office.ad, o);
        officeRow->setObjectName(u"platform.ofis:"_s + id);
        rows << officeRow;
        // People carry no id in these records, so their object names use the position in the
        // office's list: "platform.kisi:7:0" is the first person of office 7.
        int n = 0;
        for (const PlatformKisi &k : office.kullanicilar) {
            AppRowOptions p;
            QString line = QString::number(k.istek) + u" istek · "_s + platformUsd(k.usd);
            if (k.bugunUsd > 0)
                line += u" · bugün "_s + platformUsd(k.bugunUsd);
            p.subtitle = line;
            // An empty leading widget as wide as the office icon, so that people's names line up
            // under the office's name.
            auto *space = new QWidget;
            space->setFixedWidth(34);
            p.leading = space;
            auto *person = new AppRow(k.adSoyad, p);
            person->setObjectName(u"platform.kisi:"_s + id + u":"_s + QString::number(n++));
            rows << person;
        }
        auto *group = new AppRowGroup(rows);
        col->addWidget(group);
        col->addSpacing(10);
    }
}

// Unlike closingsSection() this returns a widget in every state. The error is tested first, so a
// failed reload is not hidden behind an earlier list.
QWidget *PlatformEkrani::chatsSection()
{
    const auto chats = m_container.read(watchedChatsProvider);
    if (chats.isError()) {
        auto *e = new ErrorView(chats.errorMessage(), [this] { m_container.invalidate(watchedChatsProvider); });
        e->setObjectName(u"platform.sohbetHata"_s);
        return e;
    }
    if (!chats.hasData()) {
        auto *spin = new KitSpinner(24, 3);
        spin->setObjectName(u"platform.sohbetYukleniyor"_s);
        return spin;
    }
    if (chats.value().empty()) {
        auto *none = platformText(u"Henüz sohbet yok."_s, AppText::small, KitColor(AppColors::muted));
        none->setObjectName(u"platform.sohbetYok"_s);
        return none;
    }
    QList<QWidget *> rows;
    for (const PlatformSohbet &s : chats.value()) {
        const QString id = QString::number(s.id);
        AppRowOptions o;
        o.subtitle = Fmt::dateTime(s.updatedAt) + u" · "_s + QString::number(s.mesajSayisi) + u" mesaj · "_s + label(s.tur);
        if (s.silindi)
            o.trailing = platformTag(u"Silindi"_s, AppColors::slate, AppColors::surfaceHigh, u"platform.sohbet.silindi:"_s + id);
        o.showChevron = true;
        // Only the id text is captured, as s does not outlive the loop. The router is looked up at
        // the tap, and without one the tap does nothing.
        o.onTap = [this, id] {
            if (Router *router = Router::of(this))
                router->push(u"/platform/sohbet/"_s + id);
        };
        auto *row = new AppRow(s.baslik.isEmpty() ? u"(başlıksız)"_s : s.baslik, o);
        row->setObjectName(u"platform.sohbet:"_s + id);
        rows << row;
    }
    return new AppRowGroup(rows);
}

// Takes the office by value, because the page and the row that was tapped may be rebuilt while the
// dialog is open.
QCoro::Task<> PlatformEkrani::changeLimit(PlatformOfis office)
{
    QPointer<PlatformEkrani> guard(this);
    QPointer<SinirPenceresi> dialog = new SinirPenceresi(office, this);
    const int outcome = co_await openAndWait(dialog);
    // Read before the dialog is handed over for deletion. The pointer is checked because the
    // dialog may have been destroyed during the wait.
    const double value = dialog ? dialog->result() : 0;
    if (dialog)
        dialog->deleteLater();
    // Must come before any use of m_container: after the wait the screen itself may no longer
    // exist.
    if (outcome != QDialog::Accepted || !guard)
        co_return;
    auto repo = m_container.read(platformRepositoryProvider);
    // NaN becomes "none", which puts the office back on the default; 0 stays an explicit limit of
    // zero.
    const std::optional<double> limit = std::isnan(value) ? std::nullopt : std::optional<double>(value);
    const qint64 id = office.id;
    // Captures plain values and not the screen, so the request itself never depends on the page
    // being alive.
    std::function<QCoro::Task<>()> action = [repo, id, limit] { return platformSetLimit(repo, id, limit); };
    co_await runGuarded(this, action, u"Sınır kaydedildi."_s);
    if (guard)
        m_container.invalidate(platformUsageProvider);
}

// Asks whether the data has already been deleted, and only a yes posts the mark. The following
// invalidation reloads the closings, and their watch redraws the row with its new state.
QCoro::Task<> PlatformEkrani::markDeleted(PlatformBuroKapatma closing)
{
    QPointer<PlatformEkrani> guard(this);
    const bool yes = co_await confirm(
        this, closing.ofisAdi, u"Büronun verileri kalıcı olarak silindi mi? Kayıt \"silindi\" olarak işaretlenir."_s,
        u"Silindi"_s);
    if (!yes || !guard)
        co_return;
    auto repo = m_container.read(platformRepositoryProvider);
    const qint64 id = closing.id;
    std::function<QCoro::Task<>()> action = [repo, id] { return platformMarkDone(repo, id); };
    co_await runGuarded(this, action);
    if (guard)
        m_container.invalidate(platformClosingsProvider);
}

} // namespace kovnel
