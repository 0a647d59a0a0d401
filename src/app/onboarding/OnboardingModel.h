#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

enum class OnboardingStep { welcome = 0, story = 1, accessibility = 2, account = 3 };
enum class OnboardingStoryStage { timeHappens = 0, understandActual = 1, nextChoice = 2 };

// The first-run flow's steps and story stages, the welcome scene's timing and the flow's
// layout rules. Pure.
namespace OnboardingModel {

inline constexpr const char* completedKey = "pallamo.onboarding.completed";

std::optional<OnboardingStep> step(int rawValue);
std::optional<OnboardingStep> nextStep(OnboardingStep step);
std::optional<OnboardingStep> previousStep(OnboardingStep step);
std::optional<OnboardingStoryStage> stage(int rawValue);
std::optional<OnboardingStoryStage> previousStage(OnboardingStoryStage stage);
inline constexpr std::array allStages { OnboardingStoryStage::timeHappens, OnboardingStoryStage::understandActual,
    OnboardingStoryStage::nextChoice };
QString movieName(OnboardingStoryStage stage); // "onboarding-scene1" ...
QString stageTitle(OnboardingStoryStage stage);
QString stageDescription(OnboardingStoryStage stage);
QString stageAccessibleName(OnboardingStoryStage stage); // "第 1 步，看懂时间流"
QString storyAccessibleName(OnboardingStoryStage stage); // "Pallamo 安装引导，1 / 3"
QString continueTitle(OnboardingStoryStage stage);
// The title bar's counter: none on the welcome and the story.
std::optional<QString> progressLabel(OnboardingStep step);

struct StoryLayout {
    qreal movieWidth = 0;
    qreal columnHeight = 0;
    qreal stackWidth = 0;
};
StoryLayout storyLayout(const QSizeF& offered);

// The welcome window within a visible screen area: 800 × 520 at most, 16 free on each side.
QSizeF welcomeSize(const QSizeF& visible);
// The scale of the 800 × 520 canvas in an area: never above 1.
qreal welcomeScale(const QSizeF& area);

} // namespace OnboardingModel

// The welcome scene at one moment: every quantity a function of progress (0 to 1 over
// 6.7 s) and reduced motion.
namespace WelcomeTiming {

inline constexpr double duration = 6.7;
inline constexpr std::array<double, 3> tickRows { 161, 223, 279 };

double smoothstep(double x);
double tickCrossingTime(int row);
// The axis head before any contraction.
double headY(double t);

struct Quantities {
    double elapsed = 0;
    bool isComplete = false;
    double formation = 0;
    double settle = 0;
    double copy = 0;
    double axisX = 400;
    double lineY = 300;
    double portraitSize = 340;
    double phase(double from, double to) const;
    QPointF portraitCenter() const;
    double copyTop(bool reduceMotion) const;
};
Quantities at(double progress, bool reduceMotion);

} // namespace WelcomeTiming
