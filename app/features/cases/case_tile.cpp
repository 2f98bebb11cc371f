/*
 * Draws one case in two wrappers, a flat tile and a bordered card, which share the same body
 * widget. The body lays out its labels once from the item in its constructor and holds no copy of
 * it, so a changed case needs a new widget. It takes no mouse input itself; the wrapper around it
 * handles the tap and passes the case id to the router.
 */
#include "app/features/cases/case_tile.h"

#include "app/core/fmt.h"
#include "app/routing/router.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

CaseStatusTone caseStatusTone(CaseStatus status)
{
    // There is no default branch: closed and archived cases break out to the neutral tone below,
    // and so would a status value not listed here.
    switch (status) {
    case CaseStatus::aktif:
        return {&AppColors::success, &AppColors::success, &AppColors::successSoft};
    case CaseStatus::askida:
        return {&AppColors::violet, &AppColors::violet, &AppColors::violetSoft};
    case CaseStatus::kapandi:
    case CaseStatus::arsivlendi:
        break;
    }
    return {&AppColors::line, &AppColors::faint, &AppColors::canvas};
}

bool isMutedCase(CaseStatus status) { return status == CaseStatus::kapandi || status == CaseStatus::arsivlendi; }

QString caseRowTitle(const CaseListItem &item) { return Fmt::caseTitle(item.clientName, item.title); }

void openCase(QWidget *context, qint64 id)
{
    // Without a router for this widget the tap does nothing.
    if (Router *router = Router::of(context))
        router->push(u"/cases/"_s + QString::number(id));
}

CaseRowBody::CaseRowBody(const CaseListItem &item, QWidget *parent) : QWidget(parent)
{
    // Qt then skips this widget and its labels when delivering mouse events, so a press anywhere
    // on the text reaches the tappable wrapper.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(0);
    const CaseStatusTone tone = caseStatusTone(item.status);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    TextStyle numberStyle = AppText::small.withSize(12).withWeight(700).withColor(AppColors::accent);
    numberStyle.letterSpacing = 0.2;
    auto *number = new KitText(item.fileNumber, numberStyle, this);
    number->setObjectName(u"caseFileNumber"_s);
    // The stretch gives the file number the spare width and pushes the status to the right edge.
    top->addWidget(number, 1);
    top->addWidget(new StatusDot(label(item.status), *tone.dot, *tone.text, this), 0, Qt::AlignVCenter);
    column->addLayout(top);

    column->addSpacing(5);
    auto *title = new KitText(caseRowTitle(item),
                              AppText::title.withSize(14.5).withColor(isMutedCase(item.status) ? AppColors::muted
                                                                                                : AppColors::ink),
                              this);
    title->setObjectName(u"caseTitle"_s);
    title->setMaxLines(2);
    column->addWidget(title);

    // Joining a list puts the separator only between facts that exist: court "A" and lawyer "B"
    // give "A · B", while the court alone gives "A".
    QStringList facts;
    if (item.courtName && !item.courtName->isEmpty())
        facts << *item.courtName;
    if (item.responsibleLawyer)
        facts << item.responsibleLawyer->fullName;
    const QString factLine = facts.join(u" · "_s);
    // With no facts, the gap is left out along with the label.
    if (!factLine.isEmpty()) {
        column->addSpacing(4);
        auto *line = new KitText(factLine, AppText::small.withSize(12).withColor(AppColors::muted), this);
        line->setObjectName(u"caseFacts"_s);
        column->addWidget(line);
    }

    // The outer test keeps the spacing and the row from being added when there is no hearing and
    // the open work count is 0.
    if (item.nextHearingAt || item.openWorkCount > 0) {
        column->addSpacing(10);
        auto *tags = new QHBoxLayout;
        tags->setSpacing(7);
        if (item.nextHearingAt) {
            auto *tag = new AppTag(u"Duruşma "_s + Fmt::dayMonthShort(*item.nextHearingAt), AppColors::alert,
                                   AppColors::dangerSoft, false, this);
            tag->setObjectName(u"caseHearingTag"_s);
            tags->addWidget(tag);
        }
        if (item.openWorkCount > 0) {
            auto *tag = new AppTag(QString::number(item.openWorkCount) + u" açık iş"_s, AppColors::slate,
                                   AppColors::surfaceHigh, false, this);
            tag->setObjectName(u"caseWorkTag"_s);
            tags->addWidget(tag);
        }
        // The trailing stretch keeps the tags at the left at their own width.
        tags->addStretch(1);
        column->addLayout(tags);
    }
}

CaseTile::CaseTile(const CaseListItem &item, QWidget *parent) : Tappable(parent), m_id(item.id)
{
    setObjectName(u"caseTile:"_s + QString::number(item.id));
    setAccessibleName(item.fileNumber + u", "_s + caseRowTitle(item));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CaseRowBody(item, this));
    // The id is copied because the tap comes after the constructor, when the referenced item may
    // be gone.
    const qint64 id = item.id;
    setOnTap([this, id] { openCase(this, id); });
}

void CaseTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the interaction feedback is painted here, with square corners; the content is drawn by
    // the child body.
    paintInteraction(p, rect(), 0, AppColors::ink.resolved());
}

CaseCard::CaseCard(const CaseListItem &item, QWidget *parent) : QWidget(parent), m_id(item.id)
{
    setObjectName(u"caseCard:"_s + QString::number(item.id));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AppCard::Options options;
    // The body already brings its own 15-pixel margins, so padding here would add to them.
    options.padding = QMargins();
    options.radius = 20;
    options.borderColor = AppColors::cardEdge;
    options.color = AppColors::surface;
    const qint64 id = item.id;
    options.onTap = [this, id] { openCase(this, id); };
    auto *card = new AppCard(new CaseRowBody(item), options, this);
    card->setAccessibleName(item.fileNumber + u", "_s + caseRowTitle(item));
    // A plain pointer is enough, since the card is a child of this widget and Qt deletes it with
    // its parent.
    m_surface = card;
    layout->addWidget(card);
}

} // namespace kovnel
