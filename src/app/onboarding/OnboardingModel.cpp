#include "app/onboarding/OnboardingModel.h"

#include <algorithm>

namespace OnboardingModel {

std::optional<OnboardingStep> step(int rawValue)
{
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return OnboardingStep(rawValue);
}

std::optional<OnboardingStep> nextStep(OnboardingStep value)
{
    return step(int(value) + 1);
}

std::optional<OnboardingStep> previousStep(OnboardingStep value)
{
    return step(int(value) - 1);
}

std::optional<OnboardingStoryStage> stage(int rawValue)
{
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return OnboardingStoryStage(rawValue);
}

std::optional<OnboardingStoryStage> previousStage(OnboardingStoryStage value)
{
    return stage(int(value) - 1);
}

QString movieName(OnboardingStoryStage value)
{
    return QStringLiteral("onboarding-scene%1").arg(int(value) + 1);
}

QString stageTitle(OnboardingStoryStage value)
{
    switch (value) {
    case OnboardingStoryStage::timeHappens:
        return QStringLiteral("看懂时间流");
    case OnboardingStoryStage::understandActual:
        return QStringLiteral("回看并收好今天");
    case OnboardingStoryStage::nextChoice:
        return QStringLiteral("决定下一步");
    }
    return {};
}

QString stageDescription(OnboardingStoryStage value)
{
    switch (value) {
    case OnboardingStoryStage::timeHappens:
        return QStringLiteral("照常使用电脑，在时间流里回看活动、时间块与详情。");
    case OnboardingStoryStage::understandActual:
        return QStringLiteral("看看今天的时间分配，留下自己的感受；需要时，Ivra 帮你梳理。");
    case OnboardingStoryStage::nextChoice:
        return QStringLiteral("回顾今天或这一周，再决定明天或下一周从哪里继续。");
    }
    return {};
}

QString stageAccessibleName(OnboardingStoryStage value)
{
    return QStringLiteral("第 %1 步，").arg(int(value) + 1) + stageTitle(value);
}

QString storyAccessibleName(OnboardingStoryStage value)
{
    return QStringLiteral("Pallamo 安装引导，%1 / 3").arg(int(value) + 1);
}

QString continueTitle(OnboardingStoryStage value)
{
    return value == OnboardingStoryStage::nextChoice ? QStringLiteral("继续设置") : QStringLiteral("继续");
}

std::optional<QString> progressLabel(OnboardingStep value)
{
    if (value == OnboardingStep::accessibility)
        return QStringLiteral("3 / 4");
    if (value == OnboardingStep::account)
        return QStringLiteral("4 / 4");
    return std::nullopt;
}

StoryLayout storyLayout(const QSizeF& offered)
{
    StoryLayout layout;
    layout.movieWidth = std::min((offered.height() - 128) * 1.6, offered.width() - 80 - 240 - 32);
    layout.columnHeight = layout.movieWidth / 1.6 + 32;
    layout.stackWidth = layout.movieWidth + 272;
    return layout;
}

QSizeF welcomeSize(const QSizeF& visible)
{
    return { std::min(visible.width() - 32, 800.0), std::min(visible.height() - 32, 520.0) };
}

qreal welcomeScale(const QSizeF& area)
{
    return std::min(std::min(area.width() / 800.0, 1.0), area.height() / 520.0);
}

} // namespace OnboardingModel

namespace WelcomeTiming {

double smoothstep(double x)
{
    return x * x * (3 - 2 * x);
}

double tickCrossingTime(int row)
{
    const double target = (tickRows[std::size_t(std::clamp(row, 0, 2))] - 118) / 248;
    double lo = 0;
    double hi = 1;
    for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) / 2;
        if (smoothstep(mid) < target)
            lo = mid;
        else
            hi = mid;
    }
    return 1 + 1.9 * (lo + hi) / 2;
}

double headY(double t)
{
    return 118 + 248 * smoothstep(std::clamp((t - 1) / 1.9, 0.0, 1.0));
}

double Quantities::phase(double from, double to) const
{
    return smoothstep(std::clamp((elapsed - from) / (to - from), 0.0, 1.0));
}

QPointF Quantities::portraitCenter() const
{
    return { axisX - 0.128 * portraitSize, lineY - 0.114 * portraitSize };
}

double Quantities::copyTop(bool reduceMotion) const
{
    return reduceMotion ? 200 : 200 + 8 * (1 - copy);
}

Quantities at(double progress, bool reduceMotion)
{
    Quantities q;
    progress = std::clamp(progress, 0.0, 1.0);
    q.elapsed = progress * duration;
    q.isComplete = progress >= 1;
    if (reduceMotion) {
        q.formation = q.isComplete ? 1 : 0;
        q.settle = 1;
        q.copy = q.isComplete ? 1 : 0;
    } else {
        q.formation = q.phase(4.15, 4.65);
        q.settle = q.phase(5.15, 5.85);
        q.copy = q.phase(5.9, 6.25);
    }
    q.axisX = 400 - 209.28 * q.settle;
    q.lineY = 300 + 1.36 * q.settle;
    q.portraitSize = 340 - 100 * q.settle;
    return q;
}

} // namespace WelcomeTiming
