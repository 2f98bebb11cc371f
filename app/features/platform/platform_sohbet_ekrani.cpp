/*
 * Shows one conversation as a column of plain labels and cards. The constructor builds the fixed
 * parts, which are the bar, the title and the column, then drops any earlier copy of the
 * conversation and watches it. Each state that arrives goes to render, which throws away the
 * previous content and builds an error, a spinner or the whole conversation in its place. Message
 * text passes through one helper that caps its length and, for tool steps, cuts it to a few lines
 * by measuring it.
 */
#include "app/features/platform/platform_sohbet_ekrani.h"

#include "app/core/fmt.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/offline_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// Selectable plain text: the operator may copy what was written, nothing in it is interpreted.
QLabel *chatText(const QString &full, qreal size, const AdaptiveColor &color, int maxLines = 0)
{
    // A message of megabytes would hold the window for minutes while the label lays it out.
    const QString text = kit::capped(full, maxLines > 0 ? kit::maxLineChars * maxLines : kit::maxTextChars);
    auto *label = new QLabel;
    // Left to itself, QLabel guesses the format and would render text that looks like HTML, so
    // plain text is fixed before any text is set.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setOpenExternalLinks(false);
    TextStyle style = AppText::body;
    style.size = size;
    label->setFont(style.font());
    label->setStyleSheet(u"color: %1;"_s.arg(color.resolved().name()));
    if (maxLines > 0) {
        // A tool step stays short: two lines, the rest cut with an ellipsis.
        label->setWordWrap(false);
        // The metrics come from the label, so the font has to be set above for the widths to match
        // what is drawn.
        const QFontMetrics fm(label->font());
        QString shown;
        QString rest = text;
        // Line breaks in the input become spaces, so that the only breaks are those the loop adds
        // and maxLines holds.
        rest.replace(u'\n', u' ');
        for (int line = 0; line < maxLines && !rest.isEmpty(); ++line) {
            const int width = 640;
            QString piece = fm.elidedText(rest, Qt::ElideNone, width);
            int fit = rest.size();
            // Drops a tenth of the characters at a time until the line fits, which takes few
            // measurements on long text but may leave the line a little short. With 200 characters
            // of 6 pixels each it tries 200, 180, 162, 145, 130, 117 and stops at 105, which is
            // 630 pixels. Integer division takes 1 to 0, so the loop ends even when no single
            // character fits.
            while (fit > 0 && fm.horizontalAdvance(rest.left(fit)) > width)
                fit = fit * 9 / 10;
            // Only the last permitted line gets the ellipsis, and only when text is left over.
            // Earlier lines are cut without a mark and the rest moves on to the next line.
            if (line == maxLines - 1 && fit < rest.size()) {
                piece = fm.elidedText(rest, Qt::ElideRight, width);
                shown += piece;
                rest.clear();
                break;
            }
            piece = rest.left(fit);
            shown += (line ? u"\n"_s : QString()) + piece;
            rest = rest.mid(fit);
        }
        label->setText(shown);
    } else {
        label->setWordWrap(true);
        // Very long words must wrap too; QLabel breaks anywhere only with this hint.
        label->setText(text);
    }
    return label;
}

} // namespace

// The id is kept as a member because the retry in render needs it after construction. The title
// and the column must be in place before the watch starts, since render writes to both.
PlatformSohbetEkrani::PlatformSohbetEkrani(ProviderContainer &container, qint64 id, QWidget *parent)
    : QWidget(parent), m_container(container), m_id(id)
{
    setObjectName(u"platformSohbetEkrani"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(this);
    root->addWidget(page);
    QVBoxLayout *outer = openedPageColumn(page, u"Sohbet"_s);
    // openedPageColumn hands back only the column, so the bar is looked up among the children of
    // the page. If there is none, m_title stays null and render leaves the title alone.
    if (auto *bar = page->findChild<WideTopBar *>()) {
        m_title = bar->titleText();
        m_title->setMaxLines(1);
        m_title->setObjectName(u"sohbet.baslik"_s);
    }
    outer->setContentsMargins(16, 16, 16, 32);
    auto *centre = new QHBoxLayout;
    auto *holder = new QWidget(outer->parentWidget());
    holder->setMaximumWidth(760);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(holder, 1);
    outer->addLayout(centre, 1);
    // Each opening reads the conversation as it stands now.
    container.invalidate(watchedChatProvider(id));
    container.watch(watchedChatProvider(id), this, &PlatformSohbetEkrani::render);
}

// Rebuilds everything below the bar for the given state. Nothing is carried over from the previous
// content, so a state needs no comparison with the one before.
void PlatformSohbetEkrani::render(const AsyncValue<PlatformSohbetDetay> &chat)
{
    // The old content is hidden at once so that it takes no room beside the new one. It is deleted
    // later because the retry handler of an ErrorView inside it may still be running.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_column->addWidget(m_content, 1);
    // An error counts as not loaded even if a value is present, and the title then falls back to
    // the general word. Loading is not asked about: a value that is there is shown, without a
    // spinner.
    const bool loaded = chat.hasData() && !chat.isError();
    if (m_title)
        m_title->setText(loaded ? chat.value().baslik : u"Sohbet"_s);
    if (chat.isError()) {
        // The retry only invalidates the provider. The watch set up in the constructor brings the
        // new outcome back to render.
        auto *e = new ErrorView(chat.errorMessage(), [this] { m_container.invalidate(watchedChatProvider(m_id)); });
        e->setObjectName(u"sohbet.hata"_s);
        col->addWidget(e, 1);
        return;
    }
    if (!loaded) {
        col->addStretch(1);
        auto *spin = new KitSpinner(28, 3);
        spin->setObjectName(u"sohbet.yukleniyor"_s);
        col->addWidget(spin, 0, Qt::AlignCenter);
        col->addStretch(1);
        return;
    }
    const PlatformSohbetDetay &d = chat.value();
    QLabel *account = chatText(d.hesap + (d.silindi ? u" · kullanıcı listeden kaldırmış"_s : QString()), 12, AppColors::muted);
    account->setObjectName(u"sohbet.hesap"_s);
    col->addWidget(account);
    col->addSpacing(14);
    // Counts every message, tool steps included, so the number in a name is the position in
    // d.mesajlar. For a user message, a tool step and an answer, the answer's card is
    // "sohbet.mesaj:2" and its text "sohbet.mesaj:2.metin".
    int n = 0;
    for (const PlatformMesaj &m : d.mesajlar) {
        const QString name = u"sohbet.mesaj:"_s + QString::number(n++);
        if (m.rol == AiMessageRole::arac || m.rol == AiMessageRole::sistem) {
            // The step is headed by the tool's own name when the message has one, otherwise by the
            // label of its role.
            QLabel *step = chatText(m.arac.value_or(label(m.rol)) + u" · "_s + m.icerik, 12, AppColors::muted, 2);
            step->setObjectName(name);
            col->addWidget(step);
            col->addSpacing(8);
            continue;
        }
        // Tool and system messages have left the loop by now, so whatever is not from the user is
        // headed as the assistant.
        const bool user = m.rol == AiMessageRole::kullanici;
        auto *inner = new QWidget;
        auto *v = new QVBoxLayout(inner);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        v->addWidget(chatText((user ? u"Kullanıcı"_s : u"Asistan"_s) + u" · "_s + Fmt::dateTime(m.createdAt), 12,
                              AppColors::muted));
        QLabel *body = chatText(m.icerik, 13.5, AppColors::ink);
        body->setObjectName(name + u".metin"_s);
        body->setMinimumWidth(0);
        // Ignored keeps the label's own width hints out of the layout, so a long unbroken word
        // cannot push the card wider than the column.
        body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        v->addWidget(body);
        AppCardOptions o;
        o.padding = {12, 12, 12, 12};
        o.radius = 20;
        o.color = user ? AppColors::surfaceHigh : AppColors::surface;
        auto *card = new AppCard(inner, o);
        card->setObjectName(name);
        col->addWidget(card);
        col->addSpacing(10);
    }
    col->addStretch(1);
}

} // namespace kovnel
