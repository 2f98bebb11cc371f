// Renders a sample page in the light and the dark theme to PNG files, to look at the fonts,
// Turkish letters and colour tokens without running the program:
//   QT_QPA_PLATFORM=offscreen kovnel-theme-sample OUT_DIR
#include "app/core/fmt.h"
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_layout.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTextStream>
#include <QVBoxLayout>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Plain text is set explicitly because QLabel otherwise guesses from the content whether a text is
// rich text. The parent owns the label, so callers only place it in a layout.
QLabel *label(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    style.applyTo(l);
    return l;
}

// A row of colour swatches with their token names.
class Swatches : public QWidget {
public:
    using QWidget::QWidget;
    // Ten swatches at a step of 76 px need 760 px. The tags in the second row end at 96 + 20 = 116
    // px, which fits into the height of 120.
    QSize sizeHint() const override { return {760, 120}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The entries refer to the palette's colours instead of copying them, and the conversion
        // to QColor happens while painting.
        struct S { const char16_t *name; const AdaptiveColor &c; };
        const S tokens[] = {{u"ink", AppColors::ink},         {u"muted", AppColors::muted},
                            {u"faint", AppColors::faint},     {u"accent", AppColors::accent},
                            {u"success", AppColors::success}, {u"danger", AppColors::danger},
                            {u"alert", AppColors::alert},     {u"violet", AppColors::violet},
                            {u"teal", AppColors::teal},       {u"inkPanel", AppColors::inkPanel}};
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        int x = 0;
        for (const S &s : tokens) {
            // The text drawn in the previous round left its pen set. Without this reset every
            // swatch after the first would get an outline.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(s.c));
            p.drawRoundedRect(QRectF(x, 0, 64, 64), 64 * 0.27, 64 * 0.27);
            p.setPen(AppColors::muted);
            p.setFont(AppText::caption.font());
            // A swatch is 64 px wide and the next starts 76 px on. The name may use 72 px, so 4 px
            // stay free before its neighbour.
            p.drawText(QRectF(x, 70, 72, 20), Qt::AlignLeft, QString::fromUtf16(s.name));
            x += 76;
        }
        // Tag pairs of the palette.
        struct T { const char16_t *text; const AdaptiveColor &fg; const AdaptiveColor &bg; };
        const T tags[] = {{u"Acil", AppColors::alert, AppColors::dangerSoft},
                          {u"Onayda", AppColors::accentDeep, AppColors::accentSoft},
                          {u"Açıldı", AppColors::success, AppColors::successSoft},
                          {u"Yüksek", AppColors::violet, AppColors::violetSoft},
                          {u"Şirket", AppColors::slate, AppColors::surfaceHigh}};
        x = 0;
        p.setFont(AppText::tag.font());
        for (const T &t : tags) {
            // The text is put into capitals before it is measured, because the width has to fit
            // the letters that are drawn.
            const QString text = Fmt::upperTr(QString::fromUtf16(t.text));
            // Measures with the painter's current font, so the tag font must be set before the
            // loop. The extra 16 px give 8 px on each side: a text of 40 px makes a tag of 56 px,
            // and the next one starts 64 px further on.
            const int w = QFontMetrics(p.font()).horizontalAdvance(text) + 16;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(t.bg));
            p.drawRoundedRect(QRectF(x, 96, w, 20), 6, 6);
            p.setPen(t.fg);
            p.drawText(QRectF(x, 96, w, 20), Qt::AlignCenter, text);
            x += w + 8;
        }
    }
};

// File-type icons in their colours.
class Icons : public QWidget {
public:
    using QWidget::QWidget;
    // Ten icons at a step of 52 px end at 9 * 52 + 40 = 508 px, well within this width.
    QSize sizeHint() const override { return {760, 48}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        int x = 0;
        for (const QString &ext : {u"pdf"_s, u"docx"_s, u"xlsx"_s, u"pptx"_s, u"jpg"_s, u"mp3"_s, u"zip"_s, u"udf"_s,
                                  u"eml"_s, u"bin"_s}) {
            const QColor c = AppStyles::documentColor(ext);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // Only the copy is made nearly transparent. The icon drawn on top of this tint needs
            // the colour at full strength.
            QColor bg = c;
            bg.setAlphaF(0.12f);
            p.setBrush(bg);
            p.drawRoundedRect(QRectF(x, 0, 40, 40), 40 * 0.27, 40 * 0.27);
            // Centres the icon of 22 px in its tile of 40 px: (40 - 22) / 2 = 9.
            p.drawPixmap(x + 9, 9, AppFonts::iconPixmap(AppStyles::documentIcon(ext), c, 22, 2.0));
            x += 52;
        }
    }
};

// Returns a page without a parent, so the caller has to delete it. The widgets inside are its
// children and go with it. main() builds a new one for each appearance after the theme is applied.
QWidget *buildPage()
{
    auto *page = new QWidget;
    page->setObjectName(u"sample"_s);
    page->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(28, 24, 28, 24);
    v->setSpacing(10);
    v->addWidget(label(u"Dosyalar — İstanbul 3. Asliye Hukuk"_s, AppText::display, page));
    v->addWidget(label(u"Duruşma günü: Çarşamba, Ağustos ılık İzmir ĞÜŞİÖÇ ğüşıöç"_s, AppText::heading, page));
    v->addWidget(label(u"Müvekkil Çağrı Işıkoğlu için dilekçe taslağı hazırlandı; şüpheli işlem incelendi."_s,
                       AppText::body, page));
    v->addWidget(label(u"Son güncelleme 5 dk önce · Yarın 09:30 · 3 gün gecikti"_s, AppText::small, page));
    v->addWidget(label(Fmt::upperTr(u"Ofis ayarları ve şifre işlemleri"_s), AppText::overline, page));
    // QFontInfo tells which family is really used, while QFont only holds the one asked for. If a
    // font did not load, the line on the page shows the substitute.
    const QFont check = AppText::display.font();
    v->addWidget(label(u"display → "_s + QFontInfo(check).family() + u" / body → "_s
                           + QFontInfo(AppText::body.font()).family(),
                       AppText::caption, page));
    auto *tabs = new QTabBar(page);
    tabs->addTab(u"Genel"_s);
    tabs->addTab(u"Duruşmalar"_s);
    tabs->addTab(u"Belgeler"_s);
    v->addWidget(tabs);
    auto *edit = new QLineEdit(page);
    edit->setPlaceholderText(u"Dosya no, müvekkil ya da mahkeme"_s);
    v->addWidget(edit);
    auto *error = new QLineEdit(u"Geçersiz e-posta"_s, page);
    // A style sheet that selects on a dynamic property evaluates it when the widget is polished.
    // This one and the "kind" properties below are therefore set while the page is built, before
    // it is shown.
    error->setProperty("error", true);
    v->addWidget(error);
    auto *row = new QHBoxLayout;
    auto *save = new QPushButton(u"Kaydet ve Gönder"_s, page);
    auto *outlined = new QPushButton(u"Vazgeç"_s, page);
    outlined->setProperty("kind", u"outlined"_s);
    auto *text = new QPushButton(u"Tümünü gör"_s, page);
    text->setProperty("kind", u"text"_s);
    auto *destructive = new QPushButton(u"Sil"_s, page);
    destructive->setProperty("kind", u"destructive"_s);
    auto *disabled = new QPushButton(u"Gönderiliyor"_s, page);
    disabled->setEnabled(false);
    for (QPushButton *b : {save, outlined, text, destructive, disabled})
        row->addWidget(b);
    v->addLayout(row);
    auto *chips = new QHBoxLayout;
    for (const QString &c : {u"Tümü"_s, u"Derdest"_s, u"Kapalı"_s}) {
        auto *chip = new QPushButton(c, page);
        chip->setProperty("kind", u"chip"_s);
        // Has to come before setChecked(), which does nothing on a button that is not checkable.
        chip->setCheckable(true);
        chip->setChecked(c == u"Tümü"_s);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    v->addLayout(chips);
    v->addWidget(new Swatches(page));
    v->addWidget(new Icons(page));
    // Takes up the height that is left over, so the rows above keep their natural size at the top.
    v->addStretch(1);
    // With margins of 28 px on both sides, 820 px leave 764, enough for the 760 px that the
    // swatches and icons ask for.
    page->resize(820, 860);
    return page;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so the variable must be set
    // before that. A platform chosen by the user is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    QTextStream err(stderr);
    // A missing font is only reported. The pages are still drawn, and their caption line names the
    // families in use.
    if (!AppFonts::load())
        err << "a font face is missing\n";
    for (const bool dark : {false, true}) {
        // The colour mode and the theme are switched before the page is built, so the widgets take
        // their colours from the right appearance from the start.
        AdaptiveColor::darkMode = dark;
        (dark ? AppTheme::dark() : AppTheme::light()).apply(app);
        QWidget *page = buildPage();
        page->show();
        // One flag chooses both the appearance and the kind of message, so the dark page shows the
        // failure and the light page the success.
        showMessage(page, dark ? u"Bağlantı kurulamadı: sunucu yanıt vermedi."_s : u"Değişiklikler kaydedildi."_s, dark);
        QCoreApplication::processEvents();
        const QString file = QDir(out).filePath(dark ? u"theme-dark.png"_s : u"theme-light.png"_s);
        if (!page->grab().save(file)) {
            err << "could not write " << file << "\n";
            return 1;
        }
        err << file << "\n";

        // The dialogs, opened on the page and grabbed while they wait for the user.
        const QString suffix = dark ? u"-dark.png"_s : u"-light.png"_s;
        // Works on dialogs that are already open: it finds them by object name below the page,
        // saves each visible one and ends it. The visibility check matters because a closed dialog
        // can still be a child of the page when the next one is looked for.
        auto grabDialog = [&](const QString &objectName, const QString &name, bool accept = false) {
            QCoreApplication::processEvents();
            for (QWidget *w : page->findChildren<QWidget *>(objectName)) {
                if (w->isVisible()) {
                    w->grab().save(QDir(out).filePath(name + suffix));
                    err << QDir(out).filePath(name + suffix) << "\n";
                    // Accepting carries a dialog on to its next step. Otherwise close() is used,
                    // which QDialog treats as a rejection.
                    if (auto *d = qobject_cast<QDialog *>(w); d && accept)
                        d->accept();
                    else
                        w->close();
                }
            }
            // Lets the code that waited for the dialog run on, so that a following dialog can open
            // before the next call looks for it.
            QCoreApplication::processEvents();
        };
        // The call returns while the dialog is still waiting for an answer. The result is held but
        // not awaited, since awaiting it would keep grabDialog() from ever running.
        auto c = confirm(page, u"Dosya silinsin mi?"_s,
                         u"İstanbul 3. Asliye Hukuk dosyası ve bütün belgeleri silinecek. Bu işlem geri alınamaz."_s,
                         u"Sil"_s, u"Vazgeç"_s, true);
        grabDialog(u"kovnel-dialog"_s, u"dialog-confirm"_s);
        auto t = promptText(page, u"Not ekle"_s, u"Duruşma notunuzu yazın"_s, u"Ekle"_s);
        grabDialog(u"kovnel-dialog"_s, u"dialog-prompt"_s);
        const QStringList states{u"Derdest"_s, u"Karar verildi"_s, u"İstinafta"_s, u"Kapalı"_s};
        auto sheet = pickFromSheet(page, u"Dosya durumu"_s, states, std::optional<QString>(u"İstinafta"_s),
                                   [](const QString &x) { return x; });
        grabDialog(u"kovnel-sheet"_s, u"sheet"_s);
        // A fixed date and time make the pickers look the same on every run.
        auto when = pickDateTime(page, QDateTime(QDate(2025, 2, 5), QTime(9, 30), Qt::LocalTime));
        // Choosing a moment takes two dialogs in turn. The date picker is accepted so that the
        // time picker opens, and the second call saves and closes that one.
        grabDialog(u"kovnel-dialog"_s, u"date-picker"_s, true);
        grabDialog(u"kovnel-dialog"_s, u"time-picker"_s);
        // Removes the page together with its dialogs, so the next appearance starts with nothing
        // left over from this one.
        delete page;
    }
    return 0;
}
