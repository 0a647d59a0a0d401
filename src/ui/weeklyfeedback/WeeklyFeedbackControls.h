#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QString>

#include <memory>

class QLabel;

// Where the report's copy goes: one plain text. The page takes the system clipboard unless
// given another (tests record instead).
class WeeklyFeedbackClipboard {
public:
    virtual ~WeeklyFeedbackClipboard() = default;
    // Clears the clipboard and puts the text there; false when it could not.
    virtual bool setText(const QString& text) = 0;
    static std::shared_ptr<WeeklyFeedbackClipboard> system();
};

// A flat button drawn as a symbol and/or a text in one colour; a hand cursor, focus from the
// keyboard (a focus ring), dimmed while disabled.
class WeeklyFeedbackPlainButton : public QAbstractButton {
    Q_OBJECT
public:
    WeeklyFeedbackPlainButton(const QString& symbol, const QString& text, const QColor& color, const QFont& font,
        QWidget* parent = nullptr);
    void setContent(const QString& symbol, const QString& text, const QColor& color);
    void setFixedSide(int width, int height);
    // The symbol turned clockwise by this many degrees (the review's chevron).
    void setSymbolRotation(qreal degrees);
    const QString& symbolName() const { return m_symbol; }
    const QColor& color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_color;
    qreal m_rotation = 0;
    int m_symbolSize = 13;
};

// A small painted shape in one colour: the review's and fact rows' colour bars and the
// legend's dots.
class WeeklyFeedbackSwatch : public QWidget {
    Q_OBJECT
public:
    enum class Shape { bar, dot };
    WeeklyFeedbackSwatch(Shape shape, const QColor& color, QSize size, QWidget* parent = nullptr);
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
    QColor m_color;
};

namespace WeeklyFeedbackMotion {
// The standard ease-out, cubic-bezier(0, 0, 0.58, 1).
QEasingCurve easeOut();
} // namespace WeeklyFeedbackMotion

namespace WeeklyFeedbackText {
// A plain-text label; `selectable` lets the mouse select it, `wraps` breaks it into lines.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent,
    bool wraps = false, bool selectable = false, bool monospaced = false);
} // namespace WeeklyFeedbackText
