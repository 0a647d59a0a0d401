#pragma once

#include "ui/controls/AppControlSize.h"

#include <QTimer>
#include <QWidget>

// The shared indeterminate spinner: twelve spokes in the loading colour whose brightest
// spoke steps round once a second. It has no value and takes no focus; the timer runs only
// while the indicator is visible.
class AppLoadingIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int spokeCount = 12;

    explicit AppLoadingIndicator(AppControlSize controlSize = AppControlSize::regular, QWidget* parent = nullptr);

    AppControlSize controlSize() const { return m_controlSize; }
    void setControlSize(AppControlSize size);
    // The side of the square the spinner takes at each size.
    static int diameter(AppControlSize size);
    // A tint for the spokes; an invalid colour keeps the loading colour.
    void setTint(const QColor& tint);

    // Which spoke is brightest, 0...spokeCount-1.
    int phase() const { return m_phase; }
    bool isAnimating() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    AppControlSize m_controlSize;
    int m_phase = 0;
    QColor m_tint;
    QTimer m_timer;
};
