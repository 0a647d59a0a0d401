#pragma once

#include "core/notch/NotchSurfaceState.h"
#include "ui/controls/FocusRing.h"
#include "ui/notch/NotchControls.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class NativeNotchView;
class NotchButton;
class NotchEdgeTransition;
class NotchTodoRow;
class QPlainTextEdit;
class QBoxLayout;
class QScrollArea;
class QVBoxLayout;

// One line (or a few) of outside or fixed text, drawn as plain text and elided.
class NotchText : public QWidget {
public:
    NotchText(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);
    void setElide(Qt::TextElideMode mode) { m_elide = mode; }
    // Wraps up to `lines` lines (1: one elided line).
    void setMaximumLines(int lines, double lineSpacing = 0);
    // The lines drawn at `width`: at most the maximum, the last cut with "…" when more follows.
    QStringList shownLines(int width) const;
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // A live text (a clock), read at every paint.
    void setSource(std::function<QString()> source) { m_source = std::move(source); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_lines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString current() const;
    QString m_text;
    QFont m_font;
    QColor m_colour;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_lines = 1;
    double m_lineSpacing = 0;
    std::function<QString()> m_source;
};

// Lists a toggle opened or closed since the panel before: their rows move in or out.
struct NotchPanelTransitions {
    bool todoRows = false; // the todos from the fourth on
    bool projectList = false; // the receipt's project list
};

// The expanded panel of one surface state, built from the root view's members; every
// control calls one root action. Rebuilt by its owner when what it shows changes.
class NotchPanelView : public QWidget {
    Q_OBJECT
public:
    // The codex completion panel has its own composition; `kind` chooses the rest.
    NotchPanelView(NativeNotchView& view, NotchSurfaceState::Kind kind, NotchPanelTransitions transitions = {},
        QWidget* parent = nullptr);

    QPlainTextEdit* receiptField() const { return m_receiptField; }
    QList<NotchButton*> buttons() const;
    // The rows shown (not those on their way out).
    QList<NotchTodoRow*> todoRows() const;
    QScrollArea* projectList() const { return m_projectList; }
    // The receipt trigger's chevron as it stands.
    NotchPainting::Chevron projectChevron() const;
    // The attention reminder's clock, when this panel draws it.
    NotchText* attentionClock() const { return m_attentionClock; }
    // The content's height at `width`; the widget itself reaches `ringMargin` past it.
    int heightFor(int width) const;
    static constexpr int ringMargin = FocusRing::outset;
    void setKeyboardRequest(std::function<void(bool)> request) { m_keyboardRequest = std::move(request); }

Q_SIGNALS:
    // Rows that left have gone: the content is shorter.
    void contentResized();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildQuestion();
    void buildRecording();
    void buildFocusActive();
    void buildFocusPaused();
    void buildManualBreak();
    void buildTrackingPaused();
    void buildReceipt();
    void buildAttention();
    void buildCompletion();
    void buildCodex();
    // Runs `action`, then the hover suppression when `suppress`.
    NotchButton* connectButton(NotchButton* button, std::function<void()> action, bool suppress);
    // Adds `widget` to `layout` moving in or out (see NotchEdgeTransition).
    // `follow` hears each step of its room (0 gone, 1 shown).
    NotchEdgeTransition* addMoving(
        QBoxLayout* layout, QWidget* widget, bool entering, std::function<void(double)> follow = {});

    NativeNotchView& m_view;
    NotchPanelTransitions m_transitions;
    QVBoxLayout* m_layout = nullptr;
    QPlainTextEdit* m_receiptField = nullptr;
    QScrollArea* m_projectList = nullptr;
    QAbstractButton* m_projectTrigger = nullptr;
    NotchText* m_attentionClock = nullptr;
    std::function<void(bool)> m_keyboardRequest;
};
