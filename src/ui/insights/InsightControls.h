#pragma once

#include "ui/controls/OutlinedControl.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

// The insights page's painted building blocks, all in design-token colours.
namespace InsightControls {

QLabel* text(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent,
    bool wraps = false);

// The rounded, lightly outlined surface behind panels and cards.
class QuietPanel : public QWidget, public OutlinedControl {
public:
    enum class Corners { all, trailing };
    explicit QuietPanel(QWidget* parent = nullptr, Corners corners = Corners::all);
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Corners m_corners;
};

// The drawer's ask field frame: a card with its outline on the frame's edge.
class FieldFrame : public QWidget, public OutlinedControl {
public:
    FieldFrame(qreal radius, const QColor& fill, const QColor& stroke, QWidget* parent = nullptr);
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_stroke;
};

// One line of text that ends in "…" when it does not fit.
class ElidedText : public QWidget {
public:
    ElidedText(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent = nullptr,
        Qt::Alignment alignment = Qt::AlignLeft);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    QColor m_color;
    Qt::Alignment m_alignment;
};

// The small text buttons of the page.
class TextButton : public QAbstractButton, public OutlinedControl {
public:
    enum class Style { primary, ghost, sourceLink, chip };
    TextButton(const QString& text, Style style, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    Style style() const { return m_style; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // A chip narrower than its prompt wraps it: the prompt is shown whole.
    bool hasHeightForWidth() const override { return m_style == Style::chip; }
    int heightForWidth(int width) const override;
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int padding() const;
    struct Shape {
        QColor text;
        QColor fill;
        QColor stroke;
        qreal radius;
    };
    Shape shape() const;
    Style m_style;
    bool m_selected = false;
};

// A symbol, an optional text, a fill and a stroke: the top bar's date button and AI toggle,
// the step buttons, the drawer's close and send buttons.
class SymbolButton : public QAbstractButton, public OutlinedControl {
public:
    struct Look {
        QColor content;
        QColor fill; // invalid: none
        QColor stroke; // invalid: none
        QColor disabledContent;
        QColor disabledFill;
        int radius = 6;
        int height = 28;
        int minimumWidth = 0;
        int horizontalInset = 0;
        int spacing = 6;
        int symbolSize = 14;
        int fontSize = 12;
        bool truncates = false; // the label is cut short where the row gives less room
    };
    SymbolButton(const QString& symbol, const QString& text, Look look, QWidget* parent = nullptr);
    void setLook(Look look);
    void setLabel(const QString& text);
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_symbol;
    QString m_label;
    Look m_look;
};

// A tappable container: its whole rectangle is the hit area; Space and Return press it.
class RowButton : public QAbstractButton {
public:
    explicit RowButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A thin meter: a track and a fill of `progress` (clamped) in `color`.
class ProgressBar : public QWidget {
public:
    ProgressBar(double progress, const QColor& color, int height, const QColor& fillColor, QWidget* parent = nullptr);
    double progress() const { return m_progress; }
    // The drawn fill: the bar's width times its progress, however small.
    qreal fillWidth() const { return width() * m_progress; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_progress;
    QColor m_fill;
};

// A filled rectangle or circle of a fixed size.
class Swatch : public QWidget {
public:
    Swatch(QSize size, const QColor& color, bool round, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
    bool m_round;
};

// Columns of at least `minimumColumn` wide, as many as fit: max(1, (W + s) / (min + s)).
class AdaptiveGridLayout : public QLayout {
public:
    // Columns of at least `InsightsPresentation::gridMinimumColumn`.
    AdaptiveGridLayout(int spacing, QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    int columnsFor(int width) const;

private:
    int place(const QRect& rect, bool apply) const;
    std::vector<QLayoutItem*> m_items;
    int m_minimumColumn;
    int m_spacing;
};

} // namespace InsightControls
