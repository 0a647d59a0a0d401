#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// The split between a block's two projects: a track with the primary segment, the secondary
// segment and a handle at the split. The bar keeps no share of its own: it paints the one it
// is given and reports every new share through fractionChangeRequested(); its owner stores it
// and sets it back. Pointer presses and drags set the share within 0.01...0.99; the arrow
// keys move it by one percent within the same limits.
class ProjectAllocationRatioBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 34;
    static constexpr int trackHeight = 8;
    static constexpr int handleWidth = 14;
    static constexpr int handleHeight = 26;
    static constexpr double minimumFraction = 0.01;
    static constexpr double maximumFraction = 0.99;

    explicit ProjectAllocationRatioBar(QWidget* parent = nullptr);

    double primaryFraction() const { return m_primaryFraction; }
    void setPrimaryFraction(double fraction);
    void setPrimaryColor(const QColor& color);
    void setSecondaryColor(const std::optional<QColor>& color);
    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool interactive);

    // The share as drawn: below 0 or not a number is 0, above 1 is 1.
    static double drawnFraction(double fraction);
    // Left edge of the handle on a bar `width` wide: centred on the split, never off the track.
    static double handleOffset(double width, double fraction);
    // The share a pointer at `x` on a bar `width` wide asks for.
    static double fractionAtPointer(double x, double width);
    static double incremented(double fraction);
    static double decremented(double fraction);
    // "70%": the drawn share in whole percent, halves away from zero.
    static QString accessibilityValue(double fraction);

    // Accessibility adjust actions; they do nothing while the bar is not interactive.
    void increment();
    void decrement();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void fractionChangeRequested(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double barWidth() const;
    void requestPointerFraction(double x);
    void updateAccessibleValue();

    double m_primaryFraction = 1.0;
    QColor m_primaryColor;
    std::optional<QColor> m_secondaryColor;
    bool m_interactive = true;
    bool m_dragging = false;
};
