#pragma once

// An answer of the assistant as Markdown: citations as links to their articles, selectable,
// never HTML; and the word-by-word reveal of an answer that has just arrived.

#include "app/core/provider.h"
#include "app/data/ai/ai_records.h"

#include <QSet>
#include <QTextBrowser>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kovnel {

// The end offsets (UTF-16) of the words of a text: runs of non-space characters with the spaces
// that follow them.
std::vector<qsizetype> kelimeSonlari(const QString &text);

// Where a Markdown text may be cut into blocks that render alike alone and together: after a
// blank line that is followed by a line starting at the margin, outside fenced code; nowhere in
// a text that defines reference links, which resolve across blocks. The start offsets of the
// blocks after the first.
std::vector<qsizetype> markdownBlokSinirlari(QStringView text);

// The rendered answer. Shows a whole text with `setContent`, or a growing prefix of one with
// `showPrefix`, which only renders again the block the prefix ends in.
class AiMarkdown : public QTextBrowser {
    Q_OBJECT
public:
    // Longer answers are shown up to here (cut at a line or a word), with a line that says so:
    // laying out megabytes of text would hold the program for minutes. A long legal answer is
    // a few tens of thousands of characters.
    static constexpr qsizetype maxChars = 200000;
    // The line under an answer cut at maxChars.
    static QString cutNotice();
    // How much of `text` is shown: all of it, or a prefix of at most maxChars ending at a line
    // break or a space where one lies near the limit; shorter when it holds more than 1,000
    // table rows or a word of more than 5,000 characters.
    static qsizetype shownLength(const QString &text);

    AiMarkdown(ProviderContainer &container, QString text, std::vector<AiAtif> atiflar, QWidget *parent = nullptr);

    void setContent(const QString &text, const std::vector<AiAtif> &atiflar);
    // The first `length` code units of `text`, with the citations that lie wholly inside them.
    void showPrefix(const QString &text, qsizetype length, const std::vector<AiAtif> &atiflar);

    // The Markdown actually rendered (citations already turned into links).
    QString renderedMarkdown() const { return m_linked; }
    // Whether the text shown was cut at maxChars.
    bool isCut() const { return m_cut; }
    // The visible text of the first link to `target`.
    QString linkText(const QString &target) const;
    // The link under a point of the viewport; empty when none.
    QString linkAt(const QPoint &viewportPoint) const { return anchorAt(viewportPoint); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QVariant loadResource(int type, const QUrl &name) override;

Q_SIGNALS:
    void linkTapped(const QString &text, const QString &target);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void renderAll();
    void applyColors();
    void appendMarkdown(QTextCursor &cursor, QStringView markdown, bool first);
    void contentChanged();
    int estimatedHeight(int width) const;

    ProviderContainer &m_container;
    QString m_linked;
    // Blocks rendered for good while a prefix grows, and where the growing tail starts.
    QStringList m_committed;
    int m_committedEnd = 0;
    // The length of the growing block last rendered, and of the shown text then.
    qsizetype m_tailRendered = 0;
    qsizetype m_prefixRendered = 0;
    bool m_cut = false;
    bool m_applyingColors = false;
    // Heights measured at the last few widths the view had: layouts ask again and again, and
    // each layout at a new width costs a pass over the whole text.
    struct Measured {
        int width;
        int height;
    };
    mutable std::array<Measured, 4> m_heights{};
    mutable int m_heightCount = 0;
    mutable int m_nextHeight = 0;
};

// The set of answers whose reveal has finished or was cut short: never revealed again while
// the program runs. Kept by the container.
struct RevealedAnswers {
    QSet<qint64> ids;
};
extern const Provider<std::shared_ptr<RevealedAnswers>> revealedAnswersProvider;

// Calls back on every frame with the time since it started, until stopped.
class FrameTicker {
public:
    virtual ~FrameTicker() = default;
    virtual void start(std::function<void(std::chrono::milliseconds)> onFrame) = 0;
    virtual void stop() = 0;
};
// Makes the tickers of reveals: frames of the display rate in the program, a hand-driven one
// in tests.
extern const Provider<std::function<std::unique_ptr<FrameTicker>()>> frameTickerFactoryProvider;
// The desktop asks for fewer animations: reveals show their text whole at once.
extern const StateProvider<bool> reduceAnimationsProvider;

// An answer revealed word by word over a time that grows with its length, then shown whole.
class AkanMarkdown : public QWidget {
    Q_OBJECT
public:
    AkanMarkdown(ProviderContainer &container, qint64 id, QString text, std::vector<AiAtif> atiflar,
                 QWidget *parent = nullptr);
    ~AkanMarkdown() override;

    // n × 22 ms, kept between 500 ms and 7 s.
    static std::chrono::milliseconds sure(qsizetype parts);

    qsizetype shownCount() const { return m_shown; }
    qsizetype partCount() const { return qsizetype(m_parts.size()); }
    bool revealing() const { return bool(m_ticker); }
    AiMarkdown *markdown() const { return m_markdown; }

private:
    void ilerle(std::chrono::milliseconds elapsed);
    void bitir();
    void show(qsizetype count);

    ProviderContainer &m_container;
    qint64 m_id;
    QString m_text;
    std::vector<AiAtif> m_atiflar;
    std::vector<qsizetype> m_parts;
    std::chrono::milliseconds m_toplam{0};
    qsizetype m_shown = 0;
    std::unique_ptr<FrameTicker> m_ticker;
    AiMarkdown *m_markdown = nullptr;
};

} // namespace kovnel
