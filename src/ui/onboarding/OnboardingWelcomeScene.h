#pragma once

#include "app/onboarding/OnboardingModel.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

class QVariantAnimation;

#include <optional>

class OnboardingButton;
class QPainter;

// Paints the welcome scene's 800 × 520 canvas for one moment: the time axis, traces and
// sample fragments of the opening, then the portrait with its lit line and the copy. The
// start button is a real control laid over the canvas (see the view).
namespace OnboardingWelcomePainting {

void paint(QPainter& painter, double progress, bool reduceMotion, const std::optional<QImage>& portrait);
// The copy block's top-left on the canvas and the start button's rectangle there.
QRectF startButtonRect(double progress, bool reduceMotion);

} // namespace OnboardingWelcomePainting

// The animated welcome: 6.7 s from the first showing to rest (a 16 ms timer only while
// playing), skipped by a click or Return; at rest the start button and Return start.
// Escape asks to dismiss.
class OnboardingWelcomeMotionView : public QWidget {
    Q_OBJECT
public:
    OnboardingWelcomeMotionView(std::optional<QImage> portrait, std::optional<bool> reduceMotionOverride,
        QWidget* parent = nullptr);

    bool reduceMotion() const;
    double progress() const;
    bool isSettled() const { return m_settled; }
    bool isPlaying() const { return m_timer.isActive(); }
    void settle();
    // Plays from the start again (a new showing).
    void restart();
    OnboardingButton* startButton() const { return m_start; }
    // Tests and screenshots fix the moment shown (none: the clock).
    void setFixedProgress(std::optional<double> progress);
    // Under reduced motion the resting scene fades in, ease-out over 0.25 s, when first shown.
    QVariantAnimation* revealAnimation() const { return m_reveal; }
    double revealOpacity() const { return m_revealOpacity; }

Q_SIGNALS:
    void startRequested();
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tick();
    void fadeIn();
    void placeButton();
    QTransform canvasTransform() const;

    std::optional<QImage> m_portrait;
    std::optional<bool> m_override;
    std::optional<double> m_fixed;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QVariantAnimation* m_reveal = nullptr;
    double m_revealOpacity = 1;
    bool m_settled = false;
    bool m_started = false;
    OnboardingButton* m_start = nullptr;
};
