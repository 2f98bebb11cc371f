/*
 * Builds the progress window of a transfer and the sheet in which an upload is confirmed. The
 * progress window is driven from outside through setFraction() or report() and stays open until
 * finish() sets the flag that reject() and closeEvent() consult. The sheet keeps the prepared
 * upload untouched, collects the kind, recipients and description beside it, and joins them in
 * result(). The recipient list comes from a provider, so that block is rebuilt whenever the
 * provider reports, and the panel is then placed again.
 */
#include "app/features/documents/upload/document_dialogs.h"

#include "app/core/provider.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_layout.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/themed_style.h"
#include "app/data/session_providers.h"
#include "app/data/team_providers.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_chips.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_scroll.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

constexpr AppIcon kUploadIcon{0xe2c6, "file_upload"};

KitText *fieldLabel(const QString &text, QWidget *parent)
{
    return new KitText(text, AppText::title.withSize(13), parent);
}

// Checkable, but not in an exclusive group: a click flips the chip by itself, and the sheet's
// handlers then set the checked state from the sheet's own fields.
QPushButton *chip(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setProperty("kind", u"chip"_s);
    b->setCheckable(true);
    // Buttons inside a QDialog are auto-default, so without this Enter could press a chip.
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setMinimumHeight(32);
    return b;
}

Sheet::Options uploadSheetOptions()
{
    Sheet::Options o;
    o.closeButton = true; // its only button sends
    o.maxHeightShare = 1.0;
    return o;
}

} // namespace

// ---- progress windows ------------------------------------------------------------------------

TransferDialog::TransferDialog(QWidget *window, Kind kind, const QString &title, const QString &fileName)
    : QDialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_kind(kind)
{
    // The window flags ask for a title bar without a close button; a close request that still
    // arrives is dropped in closeEvent().
    setObjectName(kind == Kind::upload  ? u"uploadProgressDialog"_s
                  : kind == Kind::batch ? u"cokluYuklemeDialog"_s
                                        : u"downloadDialog"_s);
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(380);
    setMaximumWidth(460);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 22);
    layout->setSpacing(10);
    m_title = new KitText(title, AppText::heading, this);
    m_title->setObjectName(u"transfer.title"_s);
    layout->addWidget(m_title);
    m_fileName = new KitText(fileName, AppText::body.withColor(AppColors::muted), this);
    m_fileName->setObjectName(u"transfer.fileName"_s);
    m_fileName->setMaxLines(2);
    layout->addWidget(m_fileName);
    layout->addSpacing(6);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"transfer.bar"_s);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    layout->addWidget(m_bar);
    m_status = new QLabel(this);
    m_status->setObjectName(u"transfer.status"_s);
    m_status->setTextFormat(Qt::PlainText);
    AppText::small.applyTo(m_status);
    // Downloads keep the label because setFraction() writes to it for each kind; it just stays
    // hidden, and statusText() answers with an empty text to match.
    m_status->setVisible(kind != Kind::download);
    layout->addWidget(m_status);
    // Has to come last, as it writes to the bar and the label created above. The window thus opens
    // with the moving bar.
    setFraction(std::nullopt);
}

void TransferDialog::setTitle(const QString &title)
{
    setWindowTitle(title);
    m_title->setText(title);
}

void TransferDialog::setFileName(const QString &fileName) { m_fileName->setText(fileName); }

QString TransferDialog::title() const { return m_title->text(); }
QString TransferDialog::fileName() const { return m_fileName->text(); }
QString TransferDialog::statusText() const { return m_kind == Kind::download ? QString() : m_status->text(); }

QString TransferDialog::percentText(std::optional<double> fraction)
{
    if (!fraction)
        return u"Hazırlanıyor…"_s;
    // Clamped before rounding, so a report beyond the total still reads 100%. Rounding can show
    // 100% a little early: 0.997 gives 99.7 and so 100%.
    return QString::number(qRound(std::clamp(*fraction, 0.0, 1.0) * 100)) + u'%';
}

// m_fraction keeps the value as it was given; the text and the bar each clamp it for themselves.
void TransferDialog::setFraction(std::optional<double> fraction)
{
    m_fraction = fraction;
    m_status->setText(percentText(fraction));
    if (fraction) {
        // Counted in thousandths, finer than the text: 0.416 puts the bar at 416. The range is set
        // each time because the moving state leaves it at 0 to 0.
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(std::lround(std::clamp(*fraction, 0.0, 1.0) * 1000)));
    } else {
        m_bar->setRange(0, 0); // Qt's moving bar
    }
}

void TransferDialog::report(qint64 done, qint64 total)
{
    // 50 of 200 bytes gives 0.25. A total of 0 or less would divide by zero or turn the fraction
    // negative, so it counts as unknown.
    setFraction(total >= 1 ? std::optional<double>(double(done) / double(total)) : std::nullopt);
}

void TransferDialog::finish()
{
    // Set before done(), so that a reject or close request arriving from here on is let through.
    m_finishing = true;
    done(QDialog::Accepted);
}

void TransferDialog::reject()
{
    // Escape and the window manager's close request: the transfer goes on, so does the window.
    if (m_finishing)
        QDialog::reject();
}

void TransferDialog::closeEvent(QCloseEvent *event)
{
    // QDialog's own handler turns a close request into reject(); ignoring the event leaves the
    // window standing.
    if (m_finishing)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// ---- the upload sheet -------------------------------------------------------------------------

UploadSheet::UploadSheet(QWidget *window, ProviderContainer &container, DocumentUpload upload,
                         const QString &sizeText)
    : Sheet(window, u"uploadSheet"_s, uploadSheetOptions()),
      m_container(container),
      m_upload(std::move(upload)),
      m_kind(m_upload.kind)
{
    // m_kind is taken from m_upload and not from the parameter, which has been moved from by then.
    // This relies on m_upload being declared before m_kind in the class.
    setObjectName(u"uploadSheet"_s);
    setModal(true);
    m_panel = panel();
    QVBoxLayout *panelLayout = column();
    // These margins of 12 and 18, and the button row's 12 further down, are repeated as plain
    // numbers in panelHeightFor(); change them together.
    panelLayout->setContentsMargins(0, 12, 0, 18);

    // Created without a parent; the scroll area becomes its owner in setWidget() below.
    auto *content = new QWidget;
    content->setObjectName(u"uploadSheet.content"_s);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(22, 6, 22, 10);
    col->setSpacing(0);

    // The file.
    const qsizetype dot = m_upload.fileName.lastIndexOf(u'.');
    // Picks the icon and its colour: "dava.v2.PDF" gives "pdf", a name without a dot or ending in
    // one gives an empty text. toLower() ignores the locale, so "TIFF" becomes "tiff" on a Turkish
    // system too.
    const QString ext = dot < 0 ? QString() : m_upload.fileName.mid(dot + 1).toLower();
    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(14);
    auto *icon = new TintIcon(AppStyles::documentIcon(ext), AppStyles::documentColor(ext), AppColors::surfaceHigh, 48,
                              content);
    icon->setObjectName(u"uploadSheet.icon"_s);
    fileRow->addWidget(icon, 0, Qt::AlignTop);
    auto *fileTexts = new QVBoxLayout;
    fileTexts->setSpacing(3);
    auto *name = new KitText(m_upload.fileName, AppText::title.withSize(15), content);
    name->setObjectName(u"uploadSheet.fileName"_s);
    name->setMaxLines(2);
    fileTexts->addWidget(name);
    auto *size = new KitText(sizeText, AppText::small.withColor(AppColors::faint), content);
    size->setObjectName(u"uploadSheet.size"_s);
    fileTexts->addWidget(size);
    fileTexts->addStretch(1);
    fileRow->addLayout(fileTexts, 1);
    col->addLayout(fileRow);
    col->addSpacing(22);

    // Its kind: exactly one chip is always selected.
    col->addWidget(fieldLabel(u"Belge türü"_s, content));
    col->addSpacing(10);
    auto *kinds = new QWidget(content);
    auto *kindFlow = new WrapLayout(kinds);
    // selectKind() finds a chip by using the kind's number as an index into m_kindChips, so
    // enumMembers must list the kinds in the order of their values, starting at 0.
    for (DocumentKind k : enumMembers<DocumentKind>) {
        QPushButton *c = chip(label(k), u"uploadSheet.kind."_s + toApi(k), kinds);
        c->setChecked(k == m_kind);
        // Bound to clicked and not to toggled: the setChecked() calls in selectKind() emit toggled
        // and would start the handler again.
        connect(c, &QPushButton::clicked, this, [this, k] { selectKind(k); });
        kindFlow->addWidget(c);
        m_kindChips.append(c);
    }
    col->addWidget(kinds);
    col->addSpacing(22);

    // A description.
    col->addWidget(fieldLabel(u"Açıklama (isteğe bağlı)"_s, content));
    col->addSpacing(8);
    m_description = new QPlainTextEdit(content);
    m_description->setObjectName(u"uploadSheet.description"_s);
    m_description->setPlaceholderText(u"Örn. 3. celse için bilirkişiye itiraz eki"_s);
    // Tab moves on to the next control instead of putting a tab into the text.
    m_description->setTabChangesFocus(true);
    const qreal line = QFontMetricsF(AppText::body.font()).lineSpacing();
    // Between two and three lines of text plus 30 pixels: a line spacing of 20 gives 70 to 90.
    // Longer text scrolls inside the field.
    m_description->setMinimumHeight(int(std::ceil(line * 2 + 30)));
    m_description->setMaximumHeight(int(std::ceil(line * 3 + 30)));
    col->addWidget(m_description);

    // Colleagues to send it to, for those who may share.
    m_recipients = new QWidget(content);
    m_recipients->setObjectName(u"uploadSheet.recipients"_s);
    m_recipientsLayout = new QVBoxLayout(m_recipients);
    m_recipientsLayout->setContentsMargins(0, 22, 0, 0);
    m_recipientsLayout->setSpacing(0);
    // Shown by showRecipients() once there is somebody to offer. Without the sharing permission
    // that method is not called and the block stays empty and hidden.
    m_recipients->hide();
    col->addWidget(m_recipients);
    col->addStretch(1);

    auto *scroll = new KitScrollArea(m_panel);
    scroll->setObjectName(u"uploadSheet.scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    scroll->setWidget(content);
    panelLayout->addWidget(scroll, 1);

    // A child of the panel and not of the scrolled content, so it stays in reach however long the
    // list of colleagues is.
    m_submit = new QPushButton(m_panel);
    m_submit->setObjectName(u"uploadSheet.submit"_s);
    setThemedIcon(m_submit, kUploadIcon, AppColors::onPrimary, 20);
    // Enter pressed in another control of the sheet must not accept it by way of this button.
    m_submit->setAutoDefault(false);
    connect(m_submit, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(22, 12, 22, 0);
    buttonRow->addWidget(m_submit);
    panelLayout->addLayout(buttonRow);
    updateButton();

    // Read once, when the sheet is built. Without the permission the list of colleagues is not
    // watched at all.
    const bool mayShare = container.read(authControllerProvider)->state().has(u"documents.share"_s);
    if (mayShare)
        container.watch(assignableUsersProvider, this,
                        [this](const AsyncValue<std::vector<UserSummary>> &) { showRecipients(); });
}

// Sets every chip, the clicked one included: a click on the chip already selected has just
// unchecked it, and this checks it again.
void UploadSheet::selectKind(DocumentKind kind)
{
    m_kind = kind;
    for (DocumentKind k : enumMembers<DocumentKind>)
        m_kindChips[int(k)]->setChecked(k == kind);
}

// Decides by m_users and not by the chip's own state. New ids go to the end, which keeps the order
// of selection: toggling 5, 9, 5 and 5 again leaves 9, 5.
void UploadSheet::toggleUser(qint64 id)
{
    const auto it = std::find(m_users.begin(), m_users.end(), id);
    const bool selected = it == m_users.end();
    if (selected)
        m_users.push_back(id);
    else
        m_users.erase(it);
    // Chips of an earlier build of the list may still wait for deletion under the same name.
    for (QPushButton *c : findChildren<QPushButton *>(u"uploadSheet.user."_s + QString::number(id)))
        c->setChecked(selected);
    updateButton();
}

void UploadSheet::updateButton()
{
    m_submit->setText(m_users.empty() ? u"Yükle"_s : u"Yükle ve gönder"_s);
}

// Called for each report of the provider. It works out who can be offered, trims the selection to
// them and builds the block anew.
void UploadSheet::showRecipients()
{
    const AsyncValue<std::vector<UserSummary>> users = m_container.read(assignableUsersProvider);
    const auto &auth = m_container.read(authControllerProvider)->state();
    const qint64 me = auth.user ? auth.user->id : -1;
    std::vector<UserSummary> others;
    // While the list loads, or when it failed, nobody is offered.
    if (users.isData())
        for (const UserSummary &u : users.value())
            if (u.id != me)
                others.push_back(u);
    // A user who is no longer offered is no longer selected either.
    std::erase_if(m_users, [&](qint64 id) {
        // With no data `others` is empty, so the whole selection goes. Colleagues chosen before do
        // not come back by themselves when a later list arrives.
        return std::none_of(others.begin(), others.end(), [id](const UserSummary &u) { return u.id == id; });
    });
    clearLayout(m_recipientsLayout);
    m_recipients->setVisible(!others.empty());
    // The selection may just have shrunk, so the button's wording is corrected before the early
    // return below.
    updateButton();
    if (others.empty()) {
        schedulePlace();
        return;
    }
    m_recipientsLayout->addWidget(fieldLabel(u"Hemen gönder (isteğe bağlı)"_s, m_recipients));
    m_recipientsLayout->addSpacing(4);
    auto *note = new KitText(u"Seçtiğiniz kişilere bildirim gider ve belgeyi görebilirler."_s, AppText::small,
                             m_recipients);
    note->setMaxLines(3);
    m_recipientsLayout->addWidget(note);
    m_recipientsLayout->addSpacing(10);
    auto *chips = new QWidget(m_recipients);
    auto *flow = new WrapLayout(chips);
    for (const UserSummary &u : others) {
        QPushButton *c = chip(u.fullName, u"uploadSheet.user."_s + QString::number(u.id), chips);
        // The avatar widget is never shown. It is drawn once into a pixmap, as a push button can
        // carry an icon but has no place for a widget.
        UserAvatar avatar(u, 11);
        avatar.resize(22, 22);
        const qreal dpr = devicePixelRatioF();
        // Sized in device pixels: at a ratio of 1.5 the pixmap has 33 by 33 pixels but still
        // counts as 22 by 22 once the ratio is set. Otherwise the face would look blurred on such
        // a screen.
        QPixmap face(QSize(22, 22) * dpr);
        face.setDevicePixelRatio(dpr);
        face.fill(Qt::transparent);
        avatar.render(&face, QPoint(), QRegion(), QWidget::DrawChildren); // no window background
        c->setIcon(QIcon(face));
        c->setIconSize(QSize(22, 22));
        // The new chip takes over whatever selection survived the trimming above.
        c->setChecked(std::find(m_users.begin(), m_users.end(), u.id) != m_users.end());
        // `u` refers into the local list, which is gone by the time of a click, so the lambda
        // keeps the id by value.
        const qint64 id = u.id;
        connect(c, &QPushButton::clicked, this, [this, id] { toggleUser(id); });
        flow->addWidget(c);
    }
    m_recipientsLayout->addWidget(chips);
    schedulePlace();
}

// The sheet is the receiver of the queued call, so a call still waiting is dropped when the sheet
// is destroyed first.
void UploadSheet::schedulePlace()
{
    // On the next turn: new chips are measured once the style has reached them.
    QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection);
}

// Builds a new upload from the current state of the widgets at each call and leaves m_upload as it
// was prepared.
DocumentUpload UploadSheet::result() const
{
    return m_upload.copyWith(m_description->toPlainText(), m_kind, m_users);
}

// As tall as its content and never taller than the window.
int UploadSheet::panelHeightFor(int width) const
{
    // Found by its object name: renaming the scroll area in the constructor alone would leave the
    // content height at 0.
    auto *scroll = m_panel->findChild<QScrollArea *>(u"uploadSheet.scroll"_s);
    QWidget *content = scroll ? scroll->widget() : nullptr;
    // The fixed parts of the sum below come to 58 pixels: content of 400 and a button of 40 give a
    // panel of 498.
    int contentHeight = 0;
    if (content) {
        content->ensurePolished();
        for (QWidget *child : content->findChildren<QWidget *>())
            child->ensurePolished(); // chips measure with the style sheet's padding and font
        // Drops sizes the layout cached before the style reached the chips.
        content->layout()->invalidate();
        // The chips wrap, so a narrower panel needs more rows. A layout whose height does not
        // depend on the width answers -1, and then the size hint counts.
        const int h = content->heightForWidth(width);
        contentHeight = h > 0 ? h : content->sizeHint().height();
    }
    // handle and its gaps, the panel's margins, the button row
    return 10 + 4 + 12 + contentHeight + 12 + m_submit->sizeHint().height() + 18 + 2;
}

} // namespace kovnel
