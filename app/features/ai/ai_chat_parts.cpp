/*
 * Builds the visible parts around a chat: the header, the page of an empty chat, the strip naming
 * the chosen case, a note and an error strip. The widgets are filled from their constructor
 * arguments and report taps through the callbacks given there; they call no service themselves.
 * AiEmptyChat brings the pieces together: it takes its wording from the free functions, and from
 * kind, hasCase and aiOn decides between a note, action chips, a petition picker and examples.
 */
#include "app/features/ai/ai_chat_parts.h"

#include "app/core/ui/app_theme.h"
#include "app/features/ai/ai_widgets.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/ogretici_hedefi.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

constexpr AppIcon kPartsHistory{0xe889, "history"};
constexpr AppIcon kPartsEdit{0xe3c9, "edit"};

} // namespace

// ---- header ---------------------------------------------------------------------------------

QString aiHeaderSubline(AiConversationKind kind, const std::optional<QString> &caseLabel)
{
    // A genel chat without a case yields an empty string; another kind with case "2024/15" yields
    // its label, the separator and "2024/15". Joining a list keeps the separator out when one part
    // is missing.
    QStringList parts;
    if (kind != AiConversationKind::genel)
        parts << label(kind);
    if (caseLabel)
        parts << *caseLabel;
    return parts.join(u" · "_s);
}

// Controls are laid out from the back button to the new-chat button. The back, history and
// new-chat buttons exist when their callback is set, so a caller removes one by leaving its
// callback empty.
AiChatHeader::AiChatHeader(AiChatHeaderOptions o, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ai.baslik"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(o.onBack ? 8 : 20, 10, 16, 10);
    row->setSpacing(10);
    if (o.onBack) {
        auto *back = new KitIconButton(AppIcons::arrowBack, 20, u"Geri"_s, o.onBack, this);
        back->setObjectName(u"ai.geri"_s);
        row->addWidget(back);
    }
    auto *mark = new AiMark(30, false, this);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new KitText(o.title, AppText::title.withSize(15), this);
    m_title->setObjectName(u"ai.baslik.metin"_s);
    texts->addWidget(m_title);
    // A new chat of a kind is titled with the kind's label; the second line does not repeat it.
    const bool showKind = o.kind != AiConversationKind::genel && o.title != label(o.kind);
    // Title equal to the kind's label and no case: no second line is made. The same title with a
    // case: the line holds the case alone.
    if (showKind || o.caseLabel) {
        m_subline = new QWidget(this);
        m_subline->setObjectName(u"ai.baslik.alt"_s);
        auto *line = new QHBoxLayout(m_subline);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        if (showKind) {
            // The separator belongs to the kind's text and is added just when a case follows, so
            // it is not left hanging.
            auto *kindText = new KitText(label(o.kind) + (o.caseLabel ? u" · "_s : QString()), AppText::caption, m_subline);
            kindText->setObjectName(u"ai.baslik.tur"_s);
            kindText->setColor(AppColors::muted);
            kindText->setSingleLine(true);
            line->addWidget(kindText);
        }
        if (o.caseLabel) {
            // The case label is shown even without onCase; it then has no tap handler, hand cursor
            // or tooltip.
            auto *caseBox = new Tappable(m_subline);
            caseBox->setObjectName(u"ai.baslik.dosya"_s);
            auto *caseRow = new QHBoxLayout(caseBox);
            caseRow->setContentsMargins(0, 0, 0, 0);
            caseRow->setSpacing(3);
            caseRow->addWidget(new KitIcon(AiIcons::folder, 13, AppColors::accent, caseBox));
            auto *caseText = new KitText(*o.caseLabel, AppText::caption.withSize(12), caseBox);
            caseText->setObjectName(u"ai.baslik.dosyaMetni"_s);
            caseText->setColor(AppColors::accent);
            caseRow->addWidget(caseText, 1);
            if (o.onCase) {
                caseBox->setOnTap(o.onCase);
                caseBox->setCursor(Qt::PointingHandCursor);
                caseBox->setToolTip(u"Dosyayı aç"_s);
            }
            line->addWidget(caseBox, 1);
        } else {
            line->addStretch(1);
        }
        texts->addWidget(m_subline);
    }
    row->addLayout(texts, 1);
    if (o.onHistory) {
        auto *history = new KitIconButton(kPartsHistory, 21, u"Geçmiş çalışmalar"_s, o.onHistory, this);
        history->setObjectName(u"ai.gecmis"_s);
        OgreticiHedefi::isaretle(history, u"ai.gecmis"_s);
        row->addWidget(history);
    }
    if (o.onNewChat) {
        // The two buttons are different types, so both sides are cast to QWidget* to give the
        // conditional one type. They share an object name, so a lookup by name works in the wide
        // and the narrow layout alike.
        QWidget *button = o.wide ? static_cast<QWidget *>(new BarButton(u"Yeni çalışma"_s, AppIcons::add, o.onNewChat, true, this))
                                 : static_cast<QWidget *>(new KitIconButton(kPartsEdit, 20, u"Yeni çalışma"_s, o.onNewChat, this));
        button->setObjectName(u"ai.yeniCalisma"_s);
        row->addWidget(button);
    }
}

void AiChatHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // One pixel along the bottom edge, inside the widget: at height 50 it is row 49.
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor(AppColors::divider));
}

// ---- empty chat -----------------------------------------------------------------------------

QStringList aiChatExamples(AiConversationKind kind, bool hasCase)
{
    // An empty list makes AiEmptyChat leave out the heading as well. A kind without a branch here,
    // such as dilekceHazirlama, ends in default. A genel chat with a case returns nothing because
    // AiEmptyChat shows the ready actions there instead.
    switch (kind) {
    case AiConversationKind::genel:
        if (hasCase)
            return {};
        return {u"Bu hafta hangi duruşmalarım var?"_s, u"Geciken işlerimi göster."_s,
                u"Stajyere dilekçe araştırması işi vermek istiyorum."_s};
    case AiConversationKind::derinArastirma:
        return {u"Kira tespit davasında emsal kira bedeli nasıl belirlenir?"_s, u"Haklı fesihte ispat yükü kimdedir?"_s};
    case AiConversationKind::sozlesmeHazirlama:
        return {u"Konut kira sözleşmesi hazırla."_s, u"Hizmet sözleşmesi hazırla."_s, u"Gizlilik sözleşmesi hazırla."_s};
    case AiConversationKind::ozetleme:
        // The sample speaks of "this case", so it needs one to be chosen.
        return hasCase ? QStringList{u"Bu dosyayı özetle."_s} : QStringList{};
    default:
        return {};
    }
}

QString aiEmptyChatTitle(AiConversationKind kind, bool hasCase)
{
    // hasCase changes the wording for genel alone; other kinds are named by their label.
    if (kind != AiConversationKind::genel)
        return label(kind);
    return hasCase ? u"Bu dosya için ne yapayım?"_s : u"Ne yapmamı istersiniz?"_s;
}

QString aiEmptyChatSubtitle(AiConversationKind kind, bool hasCase)
{
    if (kind != AiConversationKind::genel)
        return description(kind);
    if (hasCase)
        return u"Dosyayı ve belgelerini okurum. Aşağıdan seçin ya da ne istediğinizi yazın."_s;
    return u"Dosyalarınızı, belgelerinizi ve takviminizi bilirim. Bir dosyayı açmamı isterseniz sizi oraya götürürüm."_s;
}

// Stacks title, subtitle, case strip, suggestions and history in one scrolling column. The
// parameter o is gone once construction is over, so the handlers below take copies of the
// callbacks and texts they need.
AiEmptyChat::AiEmptyChat(AiEmptyChatOptions o, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ai.bosSohbet"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new KitScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    // Built from the outside in: with the program's style sheet, a part built apart and put
    // in afterwards is restyled with all inside it.
    auto *padded = new QWidget;
    auto *pad = new QVBoxLayout(padded);
    pad->setContentsMargins(24, 36, 24, 24);
    scroll->setWidget(padded);
    // Transparent by hand: a sheet of its own would restyle all inside the chat's empty page.
    scroll->viewport()->setAutoFillBackground(false);
    padded->setAutoFillBackground(false);
    auto *inner = new QWidget;
    pad->addWidget(new ContentWidth(inner, 640, padded));
    pad->addStretch(1);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new KitText(aiEmptyChatTitle(o.kind, o.hasCase), AppText::display.withSize(26), inner);
    title->setObjectName(u"ai.bos.baslik"_s);
    title->setMaxLines(2);
    column->addWidget(title);
    column->addSpacing(8);
    auto *subtitle = new KitText(aiEmptyChatSubtitle(o.kind, o.hasCase), AppText::body, inner);
    subtitle->setObjectName(u"ai.bos.alt"_s);
    subtitle->setColor(AppColors::muted);
    subtitle->setMaxLines(4);
    column->addWidget(subtitle);
    column->addSpacing(22);

    // With the AI off the note takes the place of strip, suggestions and history, so none of the
    // request controls are made.
    if (!o.aiOn) {
        column->addWidget(new AiNote(o.aiOffText, inner));
    } else {
        // The same test AiCaseStrip makes on itself: without it a strip that hides itself would
        // still leave a gap of 22 below.
        if (o.onPickCase || o.onClearCase) {
            column->addWidget(new AiCaseStrip(o.caseLabel, o.onPickCase, o.onClearCase, inner));
            column->addSpacing(22);
        }
        // Three exclusive offers: ready actions for a genel chat with a case, the type picker for
        // petitions, examples for the rest. A genel chat without a case therefore lands in the
        // last branch.
        if (o.hasCase && o.kind == AiConversationKind::genel) {
            column->addWidget(new SectionLabel(u"Hazır işler"_s));
            auto *chips = new QWidget(inner);
            chips->setObjectName(u"ai.hazirIsler"_s);
            auto *flow = new FlowLayout(chips, 8);
            flow->setContentsMargins(0, 0, 0, 0);
            const auto &actions = caseAiActions();
            for (size_t i = 0; i < actions.size(); ++i) {
                const CaseAiAction action = actions[i];
                auto onAction = o.onCaseAction;
                // An unset onAction makes the tap do nothing; calling an empty std::function would
                // throw std::bad_function_call.
                auto *chip = new AiActionChip(action.label, action.icon, [onAction, action] {
                    if (onAction)
                        onAction(action);
                }, chips);
                chip->setObjectName(u"ai.hazirIs-"_s + QString::number(i));
                flow->addWidget(chip);
            }
            column->addWidget(chips);
            column->addSpacing(22);
        } else if (o.kind == AiConversationKind::dilekceHazirlama) {
            auto *chip = new AiActionChip(u"Dilekçe türünü seçin"_s, AiIcons::document, o.onPetition, inner);
            chip->setObjectName(u"ai.dilekceTuru"_s);
            column->addWidget(chip, 0, Qt::AlignLeft);
            column->addSpacing(22);
        } else {
            const QStringList examples = aiChatExamples(o.kind, o.hasCase);
            if (!examples.isEmpty()) {
                column->addWidget(new SectionLabel(u"Örnekler"_s));
                for (int i = 0; i < examples.size(); ++i) {
                    const QString text = examples[i];
                    auto *content = new QWidget;
                    auto *row = new QHBoxLayout(content);
                    row->setContentsMargins(0, 0, 0, 0);
                    row->setSpacing(12);
                    auto *t = new KitText(text, AppText::body, content);
                    t->setMaxLines(3);
                    row->addWidget(t, 1);
                    row->addWidget(new KitIcon(AiIcons::arrowUpward, 18, AppColors::muted, content), 0, Qt::AlignVCenter);
                    AppCardOptions co;
                    co.padding = QMargins(16, 13, 14, 13);
                    co.radius = 16;
                    auto onExample = o.onExample;
                    co.onTap = [onExample, text] {
                        if (onExample)
                            onExample(text);
                    };
                    auto *card = new AppCard(content, co, inner);
                    card->setObjectName(u"ai.ornek-"_s + QString::number(i));
                    column->addWidget(card);
                    column->addSpacing(8);
                }
                // Adds to the 8 after the last card to make 22, the gap the other two branches
                // leave.
                column->addSpacing(14);
            }
        }
        // A widget made by the caller; adding it to the layout makes it a child of inner, which
        // then owns it.
        if (o.caseHistory)
            column->addWidget(o.caseHistory);
    }
    column->addStretch(1);
}

AiCaseStrip::AiCaseStrip(std::optional<QString> caseLabel, std::function<void()> onPick, std::function<void()> onClear,
                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"ai.dosyaSeridi"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // With neither callback there is nothing to tap: the strip hides, and the Ignored policy stops
    // its size hint from counting in a layout.
    if (!onPick && !onClear) {
        hide();
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return;
    }
    const bool chosen = caseLabel.has_value();
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new KitIcon(AiIcons::folder, 18, chosen ? AppColors::accentDeep : AppColors::muted, content));
    auto *text = new KitText(caseLabel.value_or(u"Bir dosya üzerinde mi çalışacaksınız? Dosya seçin"_s), AppText::body, content);
    text->setObjectName(u"ai.dosyaSeridi.metin"_s);
    text->setSingleLine(false);
    text->setMaxLines(1);
    if (chosen)
        text->setColor(AppColors::accentDeep);
    row->addWidget(text, 1);
    // Clearing needs a chosen case, so a strip with onClear but no case has no cross.
    if (chosen && onClear) {
        auto *clear = new KitIconButton(AppIcons::close, 18, u"Dosyayı kaldır"_s, onClear, content);
        clear->setObjectName(u"ai.dosyaKaldir"_s);
        row->addWidget(clear);
    }
    AppCardOptions co;
    // Margins run left, top, right, bottom: 14, 4, 6, 4 with the clear button, which brings height
    // of its own, and 14, 12, 14, 12 without it.
    co.padding = QMargins(14, chosen && onClear ? 4 : 12, chosen && onClear ? 6 : 14, chosen && onClear ? 4 : 12);
    co.radius = 14;
    // onPick may be empty here, as onClear alone is enough to show the strip.
    co.onTap = onPick;
    co.color = chosen ? AppColors::accentSoft : AppColors::surface;
    co.borderColor = chosen ? AppColors::accentSoft : AppColors::line;
    auto *card = new AppCard(content, co, this);
    card->setObjectName(u"ai.dosyaSeridi.kart"_s);
    outer->addWidget(card);
}

AiNote::AiNote(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ai.not"_s);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 13, 16, 13);
    auto *t = new KitText(text, AppText::body, this);
    t->setObjectName(u"ai.not.metin"_s);
    t->setMaxLines(6);
    l->addWidget(t);
}

void AiNote::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(AppColors::line), 1));
    p.setBrush(QColor(AppColors::surfaceLow));
    // A pen of width 1 is centred on its path, so the path is moved in by half a pixel: at width
    // 100 it runs from 0.5 to 99.5 and the line covers whole pixels inside the widget.
    kit::drawRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
}

// The strip does not remove itself: the close button just calls onClose, and taking the strip off
// the page is up to that callback.
AiErrorStrip::AiErrorStrip(const QString &text, std::function<void()> onClose, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ai.hataSeridi"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 6, 6);
    row->setSpacing(8);
    row->addWidget(new KitIcon(AppIcon{0xe000, "error"}, 18, AppColors::danger, this),
                   0, Qt::AlignVCenter);
    m_text = new KitText(text, AppText::small.withSize(13), this);
    m_text->setObjectName(u"ai.hata"_s);
    m_text->setColor(AppColors::dangerDeep);
    m_text->setMaxLines(4);
    row->addWidget(m_text, 1);
    auto *close = new KitIconButton(AppIcons::close, 18, u"Kapat"_s, std::move(onClose), this);
    close->setObjectName(u"ai.hataKapat"_s);
    row->addWidget(close, 0, Qt::AlignVCenter);
}

void AiErrorStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a pen there is no outline to fit inside, so the full rect is filled with no
    // half-pixel inset.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(AppColors::dangerSoft));
    kit::drawRoundedRect(p, QRectF(rect()), 12);
}

} // namespace kovnel
