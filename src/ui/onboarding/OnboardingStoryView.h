#pragma once

#include "app/onboarding/OnboardingModel.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <utility>

class OnboardingButton;
class QPainter;
class OnboardingMovieView;
class QAbstractButton;

// The backdrop under every first-run step: the canvas, a faint diagonal tint and two
// blurred luminous curves (kept in `cache` for its size).
namespace OnboardingBackdrop {
void paint(QPainter& painter, const QSize& size, QImage& cache);
// The widths of the two curves for a backdrop `width` wide.
std::pair<qreal, qreal> strokeWidths(qreal width);
} // namespace OnboardingBackdrop

// The story: three numbered stage rows on the left, the stage's movie on the right, back
// and continue under them. The stage lives with the caller; continuing from the last stage
// and going back from the first leave through the two callbacks.
class OnboardingStoryView : public QWidget {
    Q_OBJECT
public:
    OnboardingStoryView(OnboardingStoryStage& stage, std::function<void()> onBack, std::function<void()> onContinue,
        QWidget* parent = nullptr);

    OnboardingStoryStage stage() const { return m_stage; }
    void select(OnboardingStoryStage stage);
    QAbstractButton* backButton() const;
    QAbstractButton* continueButton() const;
    QAbstractButton* stageRow(OnboardingStoryStage stage) const;
    OnboardingMovieView* movie() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void showStage(bool animated);
    void fadeOutLeavingMovie();

    OnboardingStoryStage& m_stage;
    std::function<void()> m_onBack;
    std::function<void()> m_onContinue;
    std::map<OnboardingStoryStage, QAbstractButton*> m_rows;
    OnboardingButton* m_back = nullptr;
    OnboardingButton* m_continue = nullptr;
    QPointer<OnboardingMovieView> m_movie;
};
