#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

#include <array>

// Text shown as plain text over at most `maxLines` lines, cut at the end of the last line
// (or in the middle of a single line); its height follows its width.
class ClampedTextLabel : public QWidget {
    Q_OBJECT
public:
    enum class Elide { end, middle };

    ClampedTextLabel(const QString& text, const QFont& font, const QColor& color, int maxLines,
        Elide elide = Elide::end, qreal lineSpacing = 0, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // The lines as drawn at `width` (the last one elided when the text is longer).
    QStringList visibleLines(int width) const;
    // The same for any text and font: at most `maxLines` lines of `width`, the last one elided.
    static QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines, Elide elide = Elide::end);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    int m_maxLines;
    Elide m_elide;
    qreal m_lineSpacing;
    void forget() const;
    // The lines at the last widths asked: a layout pass asks the height for its hint's width
    // and its real one many times over, and a board holds hundreds of these.
    struct Lines {
        int width = -1;
        QStringList lines;
    };
    mutable std::array<Lines, 3> m_lines;
    mutable std::size_t m_next = 0;
    mutable QSize m_sizeHint;
};
