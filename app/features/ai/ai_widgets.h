#pragma once

// The small parts every AI surface shares: the AI's mark, attachment and action chips, and the
// composer. None of them keeps state: the host owns the text, the attachments and the actions.

#include "app/core/app_icon.h"
#include "app/core/provider.h"
#include "app/data/ai/ai_records.h"
#include "app/widgets/kit_base.h"

#include <QLayout>
#include <QPlainTextEdit>
#include <functional>
#include <vector>

namespace kovnel {

class AiEkTutucu;
class DikteDugmesi;

// The colours of the AI's mark.
struct AiMarkColors {
    AiMarkColors() = delete;
    static constexpr AdaptiveColor bubble{0xFFE3E8F2, 0xFF2A3350};
    static constexpr AdaptiveColor icon{0xFF34497A, 0xFFB9C7E8};
};

// Icons of the AI workspace that the shared set does not carry.
struct AiIcons {
    AiIcons() = delete;
    static constexpr AppIcon balance{0xeaf6, "balance"};
    static constexpr AppIcon attachFile{0xe226, "attach_file"};
    static constexpr AppIcon arrowUpward{0xe5d8, "arrow_upward"};
    static constexpr AppIcon flag{0xe16e, "outlined_flag"};
    static constexpr AppIcon folder{0xe2c7, "folder"};
    static constexpr AppIcon document{0xe873, "description"};
    static constexpr AppIcon checklist{0xe6b1, "checklist"};
    static constexpr AppIcon calendarEvent{0xe878, "event"};
    static constexpr AppIcon person{0xe7fd, "person"};
    static constexpr AppIcon group{0xe7ef, "group"};
    static constexpr AppIcon gavel{0xe90e, "gavel"};
    static constexpr AppIcon book{0xea19, "menu_book"};
    static constexpr AppIcon timer{0xe425, "timer"};
    static constexpr AppIcon newspaper{0xeb81, "newspaper"};
    static constexpr AppIcon verified{0xef76, "verified"};
    static constexpr AppIcon search{0xe8b6, "search"};
    static constexpr AppIcon expandLess{0xe5ce, "expand_less"};
    static constexpr AppIcon expandMore{0xe5cf, "expand_more"};
};

// Lays its items out in rows, wrapping to the width; items of a row are aligned to one side.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent, int spacing = 6, Qt::Alignment rowAlign = Qt::AlignLeft);
    ~FlowLayout() override;
    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;
    std::vector<QLayoutItem *> m_items;
    int m_gap;
    Qt::Alignment m_align;
};

// The AI's badge: a speech bubble with the scales of justice.
class AiMark : public QWidget {
    Q_OBJECT
public:
    // onDark: it always sits on a dark background.
    explicit AiMark(qreal size, bool onDark = false, QWidget *parent = nullptr);
    QColor bubbleColor() const;
    QColor iconColor() const;
    QSize sizeHint() const override;
    // The bubble and its tail for a canvas of w × h.
    static QPainterPath bubblePath(qreal w, qreal h);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_size;
    bool m_onDark;
};

// One attachment: the file type's icon and its name. With onRemove a close button removes it;
// without, a tap opens the document.
class AiEkCipi : public Tappable {
    Q_OBJECT
public:
    AiEkCipi(AiEk ek, std::function<void()> onRemove, bool dark, QWidget *parent = nullptr);
    const AiEk &ek() const { return m_ek; }
    AppIcon icon() const;
    bool removable() const { return bool(m_onRemove); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QRectF closeRect() const;
    AiEk m_ek;
    std::function<void()> m_onRemove;
    bool m_dark;
};

// The chip of a ready-made action: an icon and a label.
class AiActionChip : public Tappable {
    Q_OBJECT
public:
    AiActionChip(QString label, AppIcon icon, std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    AppIcon m_icon;
};

// The 38 × 38 round send button with an upward arrow; inactive ones are muted and do nothing.
class AiSendButton : public Tappable {
    Q_OBJECT
public:
    explicit AiSendButton(QWidget *parent = nullptr);
    void setActive(bool active, std::function<void()> onSend);
    bool active() const { return m_active; }
    QSize sizeHint() const override { return {38, 38}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_active = false;
};

// The text box of the AI with its attachment chips, "Belge ekle", dictation and send. Enter
// sends; Shift+Enter starts a new line. A question typed or an attachment chosen and not sent
// counts as unsaved text of the page the composer is on: the router asks before dropping it.
class AiComposer : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onSend;
        bool enabled = true;
        QString hint;
        // Smaller text, for the case dock.
        bool compact = false;
        std::vector<AiEk> ekler;
        std::function<void()> onAttach;
        std::function<void(const AiEk &)> onRemove;
        // Where the dictation button finds the recogniser; without it the composer has none.
        ProviderContainer *container = nullptr;
    };
    // `controller`: the host's text box; the composer places it and reads it, the host keeps it.
    AiComposer(QPlainTextEdit *controller, Options options, QWidget *parent = nullptr);

    // A new set of attachments or a new enabled state, as the host's state changes.
    void setEkler(std::vector<AiEk> ekler);
    void setEnabledState(bool enabled);

    QPlainTextEdit *controller() const { return m_controller; }
    AiSendButton *sendButton() const { return m_send; }
    DikteDugmesi *dictation() const { return m_dictation; }
    QList<AiEkCipi *> chips() const;

    // The text the box holds now was put there by the host (a launch's opening words, a
    // suggestion that could not be sent), not by the user: it is no draft until it is changed.
    // The attachments the composer was made with are given ones too.
    void markGiven();
    // Text other than the given one, or attachments other than the given ones.
    bool hasDraft() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    void updateSend();
    void fitHeight();

    QPlainTextEdit *m_controller;
    Options m_options;
    QWidget *m_chipRow = nullptr;
    FlowLayout *m_chips = nullptr;
    Tappable *m_attach = nullptr;
    DikteDugmesi *m_dictation = nullptr;
    AiSendButton *m_send = nullptr;
    QString m_givenText;
    std::vector<AiEk> m_givenEkler;
};

// Moves the question being written in one box, with its attachments, into the box that takes its
// place when a change of layout swaps the one for the other: the text follows what the other box
// holds, and the first box is left empty. Nothing moves when the first holds no draft.
void moveAiDraft(AiComposer &from, AiEkTutucu &fromEkler, AiComposer &to, AiEkTutucu &toEkler);

} // namespace kovnel
