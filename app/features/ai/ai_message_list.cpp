/*
 * Turns a conversation into rows and shows them in a scrolling column, building a row's widgets
 * when it comes near the viewport or is asked for by index. New messages are grouped into entries,
 * matched by key and content against the rows on show, and unmatched entries get empty rows of an
 * estimated height. A queued pass then works out where the rows stand and fills those near the
 * view through one function that picks the widget for the kind of entry. Scrolling, resizing,
 * showing and a changed scroll range queue that pass again. A shared flag tells whether the view
 * sticks to the end, and the state of opened step lists is held by the list, so it outlives the
 * rows.
 */
#include "app/features/ai/ai_message_list.h"

#include "app/core/async.h"
#include "app/core/ui/app_layout.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/data/ai/ai_repository.h"
#include "app/data/ai_providers.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_markdown.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/ses/okuma/sesli_oku_dugmesi.h"
#include "app/routing/router.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/offline_banner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kovnel {

// ---- pure parts ----------------------------------------------------------------------------

std::vector<AiListItem> groupMessages(const std::vector<AiMessage> &messages)
{
    // Question, step, step, answer gives three entries: the question, one run of two steps, the
    // answer. A tool message that carries a link or a document is no plain step: it ends the run
    // and stands alone, because it gets its own card.
    std::vector<AiListItem> out;
    AiListItem run{{}, true};
    auto closeRun = [&] {
        // An entry holds at least one message; the code that makes keys, heights and widgets calls
        // front() without asking.
        if (!run.messages.empty())
            out.push_back(std::move(run));
        // The run was moved from, so it is made anew before the next step is added to it.
        run = AiListItem{{}, true};
    };
    for (const AiMessage &m : messages) {
        if (m.role == AiMessageRole::arac && !m.link && !m.documentId) {
            run.messages.push_back(m);
            continue;
        }
        closeRun();
        out.push_back(AiListItem{{m}, false});
    }
    // A conversation may end in steps, for instance while the answer is still being worked on;
    // without this call they would be lost.
    closeRun();
    return out;
}

namespace {

struct Step {
    const char16_t *tool;
    const char16_t *label;
    AppIcon icon;
};

// Searched from the top by exact tool name. A tool without a line here still shows, with the
// general label and icon chosen in stepLabel and stepIcon.
const Step kSteps[] = {
    {u"dosya_ara", u"Dosyalarda arandı", AiIcons::folder},
    {u"dosya_getir", u"Dosya okundu", AiIcons::folder},
    {u"belge_ara", u"Belgelerde arandı", AiIcons::document},
    {u"belge_oku", u"Belge okundu", AiIcons::document},
    {u"is_listele", u"İşlere bakıldı", AiIcons::checklist},
    {u"durusma_listele", u"Duruşmalara bakıldı", AiIcons::calendarEvent},
    {u"muvekkil_ara", u"Müvekkillerde arandı", AiIcons::person},
    {u"ekip_listele", u"Ekibe bakıldı", AiIcons::group},
    {u"belge_olustur", u"Belge kaydedildi", AiIcons::document},
    {u"belge_donustur", u"Belge çevrildi", AiIcons::document},
    {u"is_olustur", u"İş açıldı", AiIcons::checklist},
    {u"ictihat_ara", u"İçtihat arandı", AiIcons::gavel},
    {u"ictihat_oku", u"Karar okundu", AiIcons::gavel},
    {u"mevzuat_ara", u"Mevzuatta arandı", AiIcons::book},
    {u"mevzuat_madde", u"Mevzuat maddesi okundu", AiIcons::book},
    {u"mevzuat_bul", u"Yönetmelik ve tebliğ arandı", AiIcons::book},
    {u"sure_hesapla", u"Süre hesaplandı", AiIcons::timer},
    {u"resmi_gazete", u"Resmî Gazete fihristine bakıldı", AiIcons::newspaper},
    {u"resmi_gazete_oku", u"Resmî Gazete metni okundu", AiIcons::newspaper},
    {u"kaynak_kontrolu", u"Atıflar denetlendi", AiIcons::verified},
    {u"kalite_kontrolu", u"Rapor denetlendi", AiIcons::verified},
    {u"ekran_ac", u"Ekran açıldı", AiIcons::search},
};

// Null when there is no tool name or the table does not have it, so callers must check. The
// pointer leads into the static table and stays valid while the program runs.
const Step *findStep(const std::optional<QString> &tool)
{
    if (!tool)
        return nullptr;
    for (const Step &s : kSteps)
        if (*tool == QStringView(s.tool))
            return &s;
    return nullptr;
}

} // namespace

QString stepLabel(const std::optional<QString> &toolName)
{
    const Step *s = findStep(toolName);
    return s ? QString::fromUtf16(s->label) : u"Kaynağa bakıldı"_s;
}

AppIcon stepIcon(const std::optional<QString> &toolName)
{
    const Step *s = findStep(toolName);
    return s ? s->icon : AiIcons::search;
}

// Keeps what follows the first arrow: "a → b → c" gives "b → c". Text without an arrow comes back
// whole and untrimmed.
QString stepDetail(const QString &content)
{
    const qsizetype arrow = content.indexOf(u'→');
    return arrow < 0 ? content : content.mid(arrow + 1).trimmed();
}

// A single step is named by its own label; three steps give "3 kaynağa bakıldı".
QString stepsTitle(const std::vector<AiMessage> &steps)
{
    if (steps.size() == 1)
        return stepLabel(steps.front().toolName);
    return QString::number(steps.size()) + u" kaynağa bakıldı"_s;
}

// Takes out each document marker together with the spaces before it: "Özetle [belgeId=12]" becomes
// "Özetle". A message made only of markers becomes empty, which UserMessage allows for.
QString userMessageText(const QString &content)
{
    static const QRegularExpression marker(u"\\s*\\[belgeId=\\d+\\]"_s);
    QString out = content;
    out.remove(marker);
    return out;
}

// Whether there is a case only matters until the first tool is known; from then on the text names
// the last step.
QString thinkingText(bool hasCase, const std::optional<QString> &sonArac)
{
    if (!sonArac)
        return hasCase ? u"Dosyayı ve belgeleri okuyor… Uzun belgelerde birkaç dakika sürebilir."_s
                       : u"Çalışıyor… Kaynaklara bakıyor."_s;
    return u"Çalışıyor… Son adım: "_s + stepLabel(sonArac) + u". Ayrıntılı incelemeler birkaç dakika sürebilir."_s;
}

// ---- rows ----------------------------------------------------------------------------------

namespace {

QLabel *plainLabel(const QString &text, const TextStyle &style, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(kit::capped(text, kit::maxTextChars), parent);
    // Without this QLabel would guess the format, and a message that looks like HTML would be
    // rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setStyleSheet(u"QLabel { %1 color: %2; background: transparent; }"_s.arg(cssFont(style), cssColor(color)));
    return label;
}

// A small action under an answer: an icon and a label.
class ActionButton : public Tappable {
public:
    ActionButton(AppIcon icon, QString label, std::function<void()> onTap, QWidget *parent)
        : Tappable(parent), m_icon(icon), m_label(std::move(label))
    {
        setAccessibleName(m_label);
        setFixedHeight(30);
        setOnTap(std::move(onTap));
    }
    QSize sizeHint() const override
    {
        // 8 + 16 + 5 is the 29 at which paintEvent starts the label, and 10 is the room after it:
        // a label 40 wide gives 79. Change these numbers together with the ones in paintEvent.
        return {int(std::ceil(8 + 16 + 5 + QFontMetricsF(labelFont()).horizontalAdvance(m_label) + 10)), 30};
    }

protected:
    QFont labelFont() const { return kit::styleFont(AppText::small, 12.5, 600); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = AppColors::muted.resolved();
        kit::paintIcon(p, m_icon, QRectF(6, 0, 18, height()), 16, c);
        p.setFont(labelFont());
        p.setPen(c);
        p.drawText(QRectF(29, 0, width() - 29, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        paintInteraction(p, rect(), 8, AppColors::ink.resolved());
    }

private:
    AppIcon m_icon;
    QString m_label;
};

class ReportButton : public ActionButton {
public:
    // The base gets an empty action because the real one needs this object; it is set in the body.
    ReportButton(ProviderContainer &container, qint64 messageId, QWidget *parent)
        : ActionButton(AiIcons::flag, u"Bildir"_s, {}, parent), m_container(container), m_id(messageId)
    {
        setObjectName(u"ai.bildir"_s);
        setOnTap([this] { startDetached(report(), u"Bildirim gönderilemedi: "_s); });
    }

private:
    // A coroutine that outlives the click: it waits for the sheet and then for the request, and
    // the list may delete the row meanwhile. The guard tells after the sheet whether the button
    // still exists.
    QCoro::Task<> report()
    {
        QPointer<ReportButton> guard(this);
        const QList<QString> reasons{u"uygunsuz"_s, u"hatali"_s, u"diger"_s};
        const auto labelOf = [](const QString &reason) {
            if (reason == u"uygunsuz")
                return u"Uygunsuz ya da saldırgan"_s;
            if (reason == u"hatali")
                return u"Yanlış ya da uydurma bilgi"_s;
            return u"Başka bir sorun"_s;
        };
        const std::optional<QString> chosen =
            co_await pickFromSheet(this, u"Bu cevapta ne sorun var?"_s, reasons, std::optional<QString>(), labelOf);
        // Nothing chosen ends it quietly. The guard has to be asked before m_container or m_id is
        // read, since these belong to the button.
        if (!chosen || !guard)
            co_return;
        auto repo = m_container.read(aiRepositoryProvider);
        // Copied into locals so that the request below holds the repository, the id and the reason
        // itself and never reads them from the button.
        const qint64 id = m_id;
        const QString reason = *chosen;
        // The captures of a coroutine lambda live in the closure, not in the coroutine's frame, so
        // this function object has to stay alive until the request has ended.
        std::function<QCoro::Task<>()> action = [repo, id, reason]() -> QCoro::Task<> {
            co_await repo->bildir(id, reason);
        };
        co_await runGuarded(this, std::move(action), u"Bildiriminiz alındı."_s);
    }

    ProviderContainer &m_container;
    qint64 m_id;
};

// A user's message as a bubble at the right, with attachment chips above the text. The label's
// minimum width is what makes the bubble wide: it starts at the text's natural width and
// resizeEvent cuts it to the room there is.
class UserMessage : public QWidget {
public:
    UserMessage(const AiMessage &m, QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"kullanici-"_s + QString::number(m.id));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(40, 0, 0, 0);
        row->addStretch(1);
        auto *bubble = new QWidget(this);
        bubble->setObjectName(u"ai.kullaniciBalonu"_s);
        bubble->setMaximumWidth(560);
        bubble->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        // The bubble is a plain QWidget, so its rounded background is painted from this row's
        // event filter.
        bubble->installEventFilter(this);
        auto *column = new QVBoxLayout(bubble);
        column->setContentsMargins(16, 11, 16, 12);
        column->setSpacing(8);
        if (!m.ekler.empty()) {
            auto *chips = new QWidget(bubble);
            auto *flow = new FlowLayout(chips, 6, Qt::AlignRight);
            for (const AiEk &ek : m.ekler)
                flow->addWidget(new AiEkCipi(ek, {}, true, chips));
            column->addWidget(chips);
        }
        const QString text = kit::capped(userMessageText(m.content), kit::maxTextChars);
        // With no text left there is no label; m_label stays null, and the two size methods below
        // check for that.
        if (!text.trimmed().isEmpty()) {
            const TextStyle style = AppText::body.withSize(14).withWeight(500);
            auto *label = plainLabel(text, style, AppColors::onInkPanel, bubble);
            label->setObjectName(u"ai.kullaniciMetni"_s);
            // A wrapping label asks for little width; the bubble grows with the text up to its
            // limit and to the room the list has (a chat in a narrow column).
            qreal natural = 0;
            const QFontMetricsF fm(kit::styleFont(style));
            for (const QString &line : text.split(u'\n'))
                natural = std::max(natural, fm.horizontalAdvance(line));
            m_label = label;
            // 560 is the bubble's limit and 32 its left and right padding, so the text gets at
            // most 528. A widest line of 100.3 gives 101 + 2 = 103, one of 2000 gives 528.
            m_natural = int(std::min<qreal>(std::ceil(natural) + 2, 560 - 32));
            label->setMinimumWidth(m_natural);
            column->addWidget(label);
        }
        row->addWidget(bubble, 0, Qt::AlignRight);
    }

    // The text wraps to whatever room there is: the bubble's wish never widens the list.
    QSize minimumSizeHint() const override
    {
        // The label's minimum width would otherwise add up to a row that demands as much as 528 +
        // 32 + 40 = 600. The wish is capped at 72 + 80 = 152, the least width at which resizeEvent
        // still has 80 for the text.
        QSize s = QWidget::minimumSizeHint();
        if (m_label)
            s.setWidth(std::min(s.width(), kUserMessageRoom + 80));
        return s;
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        if (m_label) {
            // With a natural width of 300, a row 320 wide gives 320 - 72 = 248 and a row 500 wide
            // gives 300. The text never gets less than 80, even when the row is narrower or the
            // message shorter.
            const int room = std::max(80, std::min(m_natural, width() - kUserMessageRoom));
            // A new minimum width sets the layout going again, so it is set only when the room has
            // changed.
            if (m_label->minimumWidth() != room)
                m_label->setMinimumWidth(room);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed on the bubble alone, which makes the cast below valid. The
        // background is painted first and the event then goes on its way; the label and the chips
        // paint over it afterwards.
        if (event->type() == QEvent::Paint) {
            auto *w = static_cast<QWidget *>(watched);
            QPainter p(w);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::inkPanel.resolved());
            kit::drawRoundedRect(p, QRectF(w->rect()), 18);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // The row's left margin and the bubble's padding.
    static constexpr int kUserMessageRoom = 40 + 32;
    QLabel *m_label = nullptr;
    int m_natural = 0;
};

// An answer with its header and actions. The reveal is decided once, at construction: a new answer
// gets the widget that plays it word by word, others the plain Markdown view.
class AnswerRow : public QWidget {
public:
    AnswerRow(ProviderContainer &container, const AiMessage &m, bool reveal, QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"cevap-"_s + QString::number(m.id));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(new AiMark(22, false, this));
        auto *name = new KitText(u"AI"_s, AppText::title.withSize(13), this);
        name->setSingleLine(true);
        header->addWidget(name);
        header->addStretch(1);
        column->addLayout(header);
        if (reveal)
            column->addWidget(new AkanMarkdown(container, m.id, m.content, m.atiflar, this));
        else
            column->addWidget(new AiMarkdown(container, m.content, m.atiflar, this));
        auto *actions = new QHBoxLayout;
        actions->setSpacing(2);
        // A copy for the click handler, which runs long after this reference may have ended. The
        // clipboard gets the Markdown as it came, not the rendered text with citations turned into
        // links.
        const QString raw = m.content;
        auto *copy = new ActionButton(AppIcons::contentCopy, u"Kopyala"_s, {}, this);
        copy->setObjectName(u"ai.kopyala"_s);
        copy->setOnTap([copy, raw] {
            QGuiApplication::clipboard()->setText(raw);
            showMessage(copy, u"Metin kopyalandı."_s);
        });
        actions->addWidget(copy);
        auto *listen = new SesliOkuDugmesi(container, u"ai-"_s + QString::number(m.id), m.content, false, this);
        listen->setObjectName(u"ai.dinle"_s);
        actions->addWidget(listen);
        // A report names its answer by id, so the button is left out for an id of zero or below.
        if (m.id > 0)
            actions->addWidget(new ReportButton(container, m.id, this));
        actions->addStretch(1);
        column->addLayout(actions);
    }
};

// A tappable card: leading icon, text column, trailing widget.
class CardRow : public Tappable {
public:
    // Callers fill the card through row(). An empty action is passed when the card has none, or
    // when the action needs the card itself and is set afterwards.
    CardRow(const KitColor &fill, const KitColor &border, std::function<void()> onTap, QWidget *parent)
        : Tappable(parent), m_fill(fill), m_border(border)
    {
        setOnTap(std::move(onTap));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(14, 12, 14, 12);
        m_row->setSpacing(12);
    }
    QHBoxLayout *row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn half a pixel inside, so that the border of width 1 falls on whole pixels and is
        // not cut off at the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(m_border.resolved(), 1));
        p.setBrush(m_fill.resolved());
        kit::drawRoundedRect(p, r, 14);
        paintInteraction(p, r, 14, AppColors::ink.resolved());
    }

private:
    KitColor m_fill;
    KitColor m_border;
    QHBoxLayout *m_row;
};

// "Karar.PDF" gives "pdf"; only the part after the last dot counts. A name without a dot, or
// ending in one, gives an empty string.
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QWidget *documentCard(const AiMessage &m, QWidget *parent)
{
    // A tool message reaches this card only when it has a document and no link: groupMessages puts
    // the others into a run of steps, and buildEntry takes links first.
    const qint64 id = m.documentId.value_or(0);
    auto *card = new CardRow(AppColors::surface, AppColors::line, {}, parent);
    card->setObjectName(u"ai.belge-"_s + QString::number(id));
    card->setOnTap([card, id] {
        // The router is looked up at the click, from the card's place in the window; without one
        // the click does nothing.
        if (Router *router = Router::of(card))
            router->push(u"/documents/"_s + QString::number(id));
    });
    const QString name = m.documentFileName.value_or(QString());
    const QString ext = extensionOf(name);
    card->row()->addWidget(new TintIcon(AppStyles::documentIcon(ext), AppStyles::documentColor(ext),
                                        AppColors::surfaceHigh, 38, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new KitText(name.isEmpty() ? u"Oluşturulan belge"_s : name, AppText::title.withSize(13.5), card);
    title->setMaxLines(2);
    texts->addWidget(title);
    auto *line = new KitText(u"Belge olarak kaydedildi · açmak için tıklayın"_s, AppText::caption, card);
    line->setMaxLines(2);
    texts->addWidget(line);
    card->row()->addLayout(texts, 1);
    card->row()->addWidget(new KitIcon(AppIcons::chevronRight, 20, AppColors::faint, card));
    return card;
}

QWidget *linkCard(ProviderContainer &container, const AiMessage &m, QWidget *parent)
{
    const QString link = m.link.value_or(QString());
    auto *card = new CardRow(AppColors::accentSoft, AppColors::accentSoft, {}, parent);
    card->setObjectName(u"ai.baglanti-"_s + QString::number(m.id));
    // The container is captured by address and must outlive the card, while the link is copied.
    ProviderContainer *c = &container;
    card->setOnTap([card, c, link] { openAppLink(card, *c, link); });
    card->row()->addWidget(new KitIcon(AppIcons::openInNew, 20, AppColors::accent, card));
    auto *label = new KitText(m.linkLabel.value_or(u"Ekranı aç"_s), AppText::title.withSize(13.5), card);
    label->setMaxLines(2);
    card->row()->addWidget(label, 1);
    auto *open = new KitText(u"Aç"_s, AppText::title.withSize(13).withColor(AppColors::accent), card);
    open->setSingleLine(true);
    card->row()->addWidget(open);
    return card;
}

// Uses the card only for its frame and layout, without an action. The text is a selectable label,
// so an error can be copied.
QWidget *systemNote(const AiMessage &m, QWidget *parent)
{
    auto *box = new CardRow(AppColors::dangerSoft, AppColors::dangerSoft, {}, parent);
    box->setObjectName(u"ai.sistem-"_s + QString::number(m.id));
    box->row()->addWidget(new KitIcon(AppIcons::infoOutline, 18, AppColors::danger, box), 0, Qt::AlignTop);
    auto *text = plainLabel(m.content, AppText::body.withSize(13), AppColors::dangerDeep, box);
    box->row()->addWidget(text, 1);
    return box;
}

class SourceSteps : public QWidget {
public:
    SourceSteps(std::vector<AiMessage> steps, bool expanded, std::function<void(bool)> onToggle, QWidget *parent)
        : QWidget(parent), m_steps(std::move(steps)), m_expanded(expanded), m_onToggle(std::move(onToggle))
    {
        // Needs at least one step, which groupMessages guarantees. The first step's id names the
        // run, here as in keyOf.
        setObjectName(u"adimlar-"_s + QString::number(m_steps.front().id));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        m_chip = new CardRow(AppColors::surfaceLow, AppColors::line, [this] { toggle(); }, this);
        m_chip->setObjectName(u"ai.adimlar"_s);
        m_chip->row()->setContentsMargins(12, 7, 12, 7);
        m_chip->row()->setSpacing(8);
        m_chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        m_chip->row()->addWidget(new KitIcon(AiIcons::search, 16, AppColors::muted, m_chip));
        auto *title = new KitText(stepsTitle(m_steps), AppText::small.withSize(12.5).withWeight(600), m_chip);
        title->setObjectName(u"ai.adimlarBasligi"_s);
        title->setSingleLine(true);
        m_chip->row()->addWidget(title);
        m_arrow = new KitIcon(m_expanded ? AiIcons::expandLess : AiIcons::expandMore, 18, AppColors::muted, m_chip);
        m_chip->row()->addWidget(m_arrow);
        column->addWidget(m_chip, 0, Qt::AlignLeft);
        m_box = new QWidget(this);
        m_box->setObjectName(u"ai.adimListesi"_s);
        auto *list = new QVBoxLayout(m_box);
        list->setContentsMargins(14, 10, 14, 10);
        list->setSpacing(10);
        for (const AiMessage &s : m_steps) {
            auto *line = new QHBoxLayout;
            line->setSpacing(10);
            line->addWidget(new KitIcon(stepIcon(s.toolName), 16, AppColors::accent, m_box), 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(1);
            texts->addWidget(new KitText(stepLabel(s.toolName), AppText::title.withSize(12.5), m_box));
            auto *detail = new KitText(stepDetail(s.content), AppText::small.withSize(12), m_box);
            detail->setMaxLines(2);
            texts->addWidget(detail);
            line->addLayout(texts, 1);
            list->addLayout(line);
        }
        m_box->installEventFilter(this);
        // The lines are built even when the list starts closed; opening it only shows them.
        m_box->setVisible(m_expanded);
        column->addWidget(m_box);
    }
    bool expanded() const { return m_expanded; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::Paint) {
            QPainter p(m_box);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(AppColors::line.resolved(), 1));
            p.setBrush(AppColors::surfaceLow.resolved());
            kit::drawRoundedRect(p, QRectF(m_box->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // Reports the new state to the owner, which keeps it for the next time this run is built.
    void toggle()
    {
        m_expanded = !m_expanded;
        m_box->setVisible(m_expanded);
        auto *arrow = new KitIcon(m_expanded ? AiIcons::expandLess : AiIcons::expandMore, 18, AppColors::muted, m_chip);
        // replaceWidget hands back the old layout item, which does not own its widget; the old
        // icon is therefore deleted separately below.
        delete m_chip->row()->replaceWidget(m_arrow, arrow); // the old item is ours
        m_arrow->deleteLater();
        m_arrow = arrow;
        if (m_onToggle)
            m_onToggle(m_expanded);
    }

    std::vector<AiMessage> m_steps;
    bool m_expanded;
    std::function<void(bool)> m_onToggle;
    CardRow *m_chip = nullptr;
    KitIcon *m_arrow = nullptr;
    QWidget *m_box = nullptr;
};

// Shows the state it was built with and is never updated: setMessages puts a new row in its place.
class ThinkingRow : public QWidget {
public:
    ThinkingRow(const AiThinkingState &state, QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"ai.dusunuyor"_s);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(10);
        row->addWidget(new AiMark(22, false, this), 0, Qt::AlignTop);
        auto *spinner = new KitSpinner(14, 2, this);
        spinner->setColor(AppColors::accent);
        row->addWidget(spinner, 0, Qt::AlignTop);
        auto *text = new KitText(thinkingText(state.hasCase, state.sonArac), AppText::small.withSize(13), this);
        text->setObjectName(u"ai.dusunuyorMetni"_s);
        text->setMaxLines(3);
        row->addWidget(text, 1);
    }
};

// A rough height for a row not built yet, so the scroll bar is about right.
int estimatedHeight(const AiListItem &item)
{
    // Fixed guesses for the small entries: 40 for a closed run of steps, 70 for a card. They are
    // tested before the text, whose length says nothing about a card's height.
    if (item.steps)
        return 40;
    const AiMessage &m = item.messages.front();
    if (m.link || m.role == AiMessageRole::arac)
        return 70;
    const qsizetype chars = m.content.size();
    // Assumes 90 characters to a line and one more line for each line break. 450 characters with 2
    // breaks give 5 + 2 + 1 = 8 lines: 30 + 176 = 206 for a user's message, 80 + 176 = 256 for an
    // answer.
    const qsizetype lines = chars / 90 + m.content.count(u'\n') + 1;
    if (m.role == AiMessageRole::kullanici)
        return int(std::min<qsizetype>(30 + lines * 22, 4000));
    // The caps keep a huge text from blowing up the scroll range before it is built; they do not
    // limit the built row.
    return int(std::min<qsizetype>(80 + lines * 22, 60000));
}

QString keyOf(const AiListItem &item)
{
    // The role is part of the key, so messages of different roles with one id stay apart. A run
    // goes by its first step and keeps its key while it grows.
    const AiMessage &m = item.messages.front();
    if (item.steps)
        return u"adimlar-"_s + QString::number(m.id);
    return QString::number(int(m.role)) + u'-' + QString::number(m.id);
}

} // namespace

// ---- the list ------------------------------------------------------------------------------

struct AiMessageList::Row : QWidget {
    // The key is made from the member item, not from the moved parameter, so item has to stay
    // declared before key.
    Row(AiListItem i, QWidget *parent) : QWidget(parent), item(std::move(i)), key(keyOf(item))
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        // Also sets the minimum height, which buildVisible reads as the row's estimate while it
        // has no content.
        setFixedHeight(estimatedHeight(item));
    }
    void setContent(QWidget *w)
    {
        content = w;
        // Lifts the fixed height of the placeholder, so that the content now decides how tall the
        // row is.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        // At the row's width from the start: shown at a new widget's default width, an answer
        // would lay its whole text out at that width first.
        const int room = layout()->contentsRect().width();
        // A row that has not been laid out may have no room yet; the content then keeps its own
        // width until the layout sets it.
        if (room > 0)
            w->resize(room, w->height());
        layout()->addWidget(w);
    }
    AiListItem item;
    QString key;
    QWidget *content = nullptr;
};

AiMessageList::AiMessageList(ProviderContainer &container, QWidget *parent) : KitScrollArea(parent), m_container(container)
{
    setObjectName(u"aiMessageList"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget#aiMessageColumn { background: transparent; }"_s);
    m_column = new QWidget;
    m_column->setObjectName(u"aiMessageColumn"_s);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(20, 16, 20, 20);
    m_layout->setSpacing(18);
    m_layout->addStretch(1);
    setWidget(m_column);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { queueBuild(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        // Rows growing below keep the end in view while the user has not scrolled away from it.
        if (m_stickToEnd)
            verticalScrollBar()->setValue(max);
        queueBuild();
    });
    // This signal comes from the user's scrolling, not from setValue, so the list's own moves to
    // the end never change the flag.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        // The signal is sent before the bar takes its new value, so the position is read one turn
        // of the event loop later. Scrolling back to the very end makes the view stick again.
        QTimer::singleShot(0, this, [this] { m_stickToEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum(); });
    });
}

void AiMessageList::setMessages(std::vector<AiMessage> messages, std::optional<AiThinkingState> thinking,
                                QSet<qint64> yeniler)
{
    // Stored before any row is built, because buildEntry asks it later whether an answer is to be
    // revealed.
    m_yeniler = std::move(yeniler);
    std::vector<AiListItem> items = groupMessages(messages);
    // Rows whose entry did not change are kept (and with them a reveal under way).
    QHash<QString, Row *> old;
    // After the loop below this holds only the rows that are not used again. From rows A, B and
    // entries A, C, row A is kept, B is left here to be deleted and C is new.
    for (Row *r : m_rows)
        old.insert(r->key, r);
    std::vector<Row *> rows;
    rows.reserve(items.size());
    for (AiListItem &item : items) {
        const QString key = keyOf(item);
        Row *kept = old.value(key);
        // The same key is not enough: a run that gained a step or an answer whose text changed
        // gets a new row.
        if (kept && kept->item == item) {
            // Taken out so that the row is not deleted below and a second entry with the same key
            // cannot claim it too.
            old.remove(key);
            rows.push_back(kept);
        } else {
            rows.push_back(new Row(std::move(item), m_column));
        }
    }
    for (Row *r : std::as_const(old)) {
        m_layout->removeWidget(r);
        // Hidden at once, since deleteLater leaves the widget alive until control is back in the
        // event loop.
        r->hide();
        r->deleteLater();
    }
    // Kept rows leave the layout and go back in below in the new order. Taking a widget out of a
    // layout neither deletes it nor touches its content.
    for (Row *r : m_rows)
        m_layout->removeWidget(r);
    if (m_thinking) {
        m_layout->removeWidget(m_thinking);
        m_thinking->deleteLater();
    }
    // The stretch first keeps a short conversation at the bottom, near the composer.
    int at = 1;
    for (Row *r : rows)
        m_layout->insertWidget(at++, r);
    m_rows = std::move(rows);
    if (thinking) {
        m_thinking = new ThinkingRow(*thinking, m_column);
        m_layout->insertWidget(at, m_thinking);
    }
    queueBuild();
}

QWidget *AiMessageList::entryRow(int index) const
{
    return index >= 0 && index < entryCount() ? m_rows[size_t(index)] : nullptr;
}

// Builds the row wherever it stands, even far outside the view. Returns null for an index out of
// range and the existing content for a row already built.
QWidget *AiMessageList::ensureBuilt(int index)
{
    Row *row = static_cast<Row *>(entryRow(index));
    if (!row)
        return nullptr;
    if (!row->content)
        row->setContent(buildEntry(row->item, row));
    return row->content;
}

int AiMessageList::builtCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row *r) { return r->content != nullptr; }));
}

void AiMessageList::scrollToEnd()
{
    // The flag matters more than the move below: building rows changes the range, and the range
    // handler then follows the new end.
    m_stickToEnd = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    queueBuild();
}

void AiMessageList::queueBuild()
{
    // Many requests within one turn of the event loop lead to a single pass.
    if (m_buildQueued)
        return;
    m_buildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so that a change of range caused by the building can queue the
        // next one.
        m_buildQueued = false;
        buildVisible();
    });
}

void AiMessageList::setMaxColumnWidth(int width)
{
    // Zero or less means no limit.
    m_maxColumnWidth = width;
    fitColumn();
}

void AiMessageList::fitColumn()
{
    // The messages keep a readable measure on wide windows; the scroll bar stays at the edge.
    int side = 20;
    if (m_maxColumnWidth > 0)
        side = std::max(20, (viewport()->width() - m_maxColumnWidth) / 2 + 20);
    const QMargins m = m_layout->contentsMargins();
    // New margins set the layout going again, so they are only set when they differ.
    if (m.left() != side || m.right() != side)
        m_layout->setContentsMargins(side, m.top(), side, m.bottom());
}

void AiMessageList::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    fitColumn();
    queueBuild();
}

void AiMessageList::showEvent(QShowEvent *e)
{
    QScrollArea::showEvent(e);
    // Passes that ran while the list was hidden built nothing, so showing it has to ask for one.
    queueBuild();
}

void AiMessageList::buildVisible()
{
    if (m_rows.empty() || !isVisible())
        return;
    // Where the rows stand, worked out here: the column may not have been laid out yet, and a row
    // not built keeps its estimated height until it is.
    const QMargins margins = m_layout->contentsMargins();
    const int width = std::max(1, viewport()->width() - margins.left() - margins.right());
    const int spacing = m_layout->spacing();
    std::vector<int> heights;
    heights.reserve(m_rows.size());
    int total = margins.top() + margins.bottom();
    for (Row *row : m_rows) {
        // An unbuilt row counts with its estimate, a built one with its real height at this width,
        // by whichever of the two ways its layout supports.
        const int h = !row->content ? row->minimumHeight()
                      : row->hasHeightForWidth() ? row->heightForWidth(width)
                                                 : row->sizeHint().height();
        heights.push_back(h);
        total += h + spacing;
    }
    if (m_thinking)
        total += m_thinking->sizeHint().height() + spacing;
    // What the stretch above the rows takes up in a short conversation; without it the rows would
    // be looked for too high.
    const int stretch = std::max(0, viewport()->height() - total);
    const int margin = 600;
    // When sticking to the end, the position is worked out from the total, as the scroll bar may
    // not know the new range yet. A total of 5000 in a viewport of 800 gives 4200, and rows
    // touching 3600 to 5600 are built.
    const int value = m_stickToEnd ? std::max(0, total - viewport()->height()) : verticalScrollBar()->value();
    const int top = value - margin;
    const int bottom = value + viewport()->height() + margin;
    int y = margins.top() + stretch;
    bool built = false;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row *row = m_rows[i];
        if (!row->content && y + heights[i] >= top && y <= bottom) {
            row->setContent(buildEntry(row->item, row));
            built = true;
        }
        // A row just built still counts with its estimate here. If its real height differs, the
        // scroll range changes and another pass starts from the real heights.
        y += heights[i] + spacing;
    }
    // Waits a turn so that the new rows can be laid out first. The flag is asked again inside,
    // since the user may have scrolled away in between.
    if (built && m_stickToEnd)
        QTimer::singleShot(0, this, [this] {
            if (m_stickToEnd)
                verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        });
}

QWidget *AiMessageList::buildEntry(const AiListItem &item, QWidget *parent)
{
    const AiMessage &m = item.messages.front();
    if (item.steps) {
        // The id is copied for the handler, and the open state is kept in the list under it. When
        // a run grows and gets a new row, it opens as the user left it.
        const qint64 first = m.id;
        return new SourceSteps(item.messages, m_expanded.value(first, false),
                               [this, first](bool open) { m_expanded.insert(first, open); }, parent);
    }
    // Tested before the role: a tool message with a link must become a link card, and documentCard
    // counts on links being gone.
    if (m.link)
        return linkCard(m_container, m, parent);
    if (m.role == AiMessageRole::arac)
        return documentCard(m, parent);
    if (m.role == AiMessageRole::kullanici)
        return new UserMessage(m, parent);
    if (m.role == AiMessageRole::sistem)
        return systemNote(m, parent);
    // Whatever is left is an answer. It is revealed if its id was among the new ones in the latest
    // setMessages call.
    return new AnswerRow(m_container, m, m_yeniler.contains(m.id), parent);
}

} // namespace kovnel
