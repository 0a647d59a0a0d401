#pragma once

#include "app/onboarding/FirstShellGuide.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class OnboardingButton;
class QLabel;
class QVariantAnimation;

// The two-step guide drawn over the whole first shell: the dimming that takes every input,
// the spotlight on the sidebar's getting-started entry (step 2) and the explanation card
// with its one button, which Return presses.
class FirstShellGuideOverlay : public QWidget {
    Q_OBJECT
public:
    FirstShellGuideOverlay(std::optional<QImage> portrait, QWidget* parent);

    // Draws `presentation`; a step change glides the card over 0.18 s (at once under
    // reduced motion or when `animated` is false).
    void setPresentation(const FirstShellGuidePresentation& presentation, const QString& detail, bool animated);
    const std::optional<FirstShellGuidePresentation>& presentation() const { return m_presentation; }
    OnboardingButton* actionButton() const { return m_button; }
    QWidget* card() const { return m_card; }

Q_SIGNALS:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    void placeCard();

    std::optional<FirstShellGuidePresentation> m_presentation;
    std::optional<QImage> m_portrait;
    QWidget* m_card = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    OnboardingButton* m_button = nullptr;
    QPointer<QVariantAnimation> m_glide;
    QPointF m_from;
    qreal m_glideProgress = 1;
    qreal m_spotlightOpacity = 0;
};
