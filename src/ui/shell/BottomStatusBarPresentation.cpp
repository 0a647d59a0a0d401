#include "ui/shell/BottomStatusBarPresentation.h"

#include "core/BreakSessionClock.h"
#include "core/FocusDuration.h"
#include "core/FocusSessionClock.h"
#include "core/SoundMode.h"

namespace BottomStatusBarPresentation {

namespace {

LeadingStatus recordingStatus(const Input& input)
{
    // Activity that is not being saved outranks what it would have been recorded as.
    if (input.storageProblem && !input.isTrackingPaused)
        return { DotColor::warning, *input.storageProblem };
    if (input.hasActiveFocus && input.focusPhase == FocusPhase::paused)
        return { DotColor::temporalSignal, QStringLiteral("专注已暂停") };
    if (input.hasActiveFocus)
        return { DotColor::temporalSignal, QStringLiteral("专注中") };
    if (input.manualBreak)
        return { DotColor::temporalSignal, QStringLiteral("休息中") };
    if (input.isTrackingPaused)
        return { DotColor::textMuted, QStringLiteral("已暂停") };
    if (input.hasRecordingBlock || input.isCapturing)
        return { DotColor::temporalSignal, QStringLiteral("记录中") };
    return {};
}

} // namespace

QString preferencesProblemText(PreferenceFileProblem problem)
{
    switch (problem) {
    case PreferenceFileProblem::tooLarge:
        return QStringLiteral("偏好设置文件太大（超过 4 MB），无法读取，更改不会保存");
    case PreferenceFileProblem::denied:
        return QStringLiteral("没有读取偏好设置文件的权限，更改不会保存");
    case PreferenceFileProblem::damaged:
        return QStringLiteral("偏好设置文件内容已损坏，无法读取，更改不会保存");
    case PreferenceFileProblem::linked:
        return QStringLiteral("偏好设置文件是符号链接，Pallamo 不会写入它，更改不会保存");
    case PreferenceFileProblem::unreadable:
        break;
    }
    return QStringLiteral("偏好设置文件无法读取，更改不会保存");
}

LeadingStatus leadingStatus(const Input& input)
{
    LeadingStatus status = recordingStatus(input);
    if (input.preferencesProblem) {
        const QString said = preferencesProblemText(*input.preferencesProblem);
        status.text = status.text.isEmpty() ? said : status.text + QStringLiteral(" · ") + said;
        if (status.dot == DotColor::none)
            status.dot = DotColor::warning;
    }
    return status;
}

QString focusClockText(const FocusSession& session, const QDateTime& now)
{
    const double elapsed = FocusSessionClock::elapsed(session, now);
    const auto planned = FocusDurations::seconds(session.plannedDuration);
    if (!planned)
        return FocusSessionClock::clock(elapsed);
    const double remaining = double(*planned) - elapsed;
    return remaining > 0 ? FocusSessionClock::clock(remaining) : QStringLiteral("0:00");
}

std::optional<QStringList> centerTexts(const Input& input, const QDateTime& now)
{
    if (!input.hasActiveFocus && input.manualBreak)
        return QStringList { QStringLiteral("休息 ") + BreakSessionClock::compactText(*input.manualBreak, now) };
    if (!input.hasActiveFocus || !input.activeSession)
        return std::nullopt;
    const FocusSession& session = *input.activeSession;
    const QString sound = session.isMuted ? QStringLiteral("静音") : QStringLiteral("声音 ") + SoundModes::title(session.sound);
    return QStringList { QStringLiteral("专注 ") + focusClockText(session, now), QStringLiteral("·"), sound };
}

std::vector<Button> trailingButtons(const Input& input)
{
    if (input.hasActiveFocus) {
        const bool paused = input.focusPhase == FocusPhase::paused;
        return {
            paused ? Button { Action::resumeFocus, QStringLiteral("继续"), {}, ButtonStyle::status }
                   : Button { Action::pauseFocus, QStringLiteral("暂停"), {}, ButtonStyle::status },
            Button { Action::endFocus, QStringLiteral("结束专注"), {}, ButtonStyle::endFocus },
        };
    }
    if (input.manualBreak)
        return {
            Button { Action::endBreak, QStringLiteral("结束休息"), {}, ButtonStyle::status },
            Button { Action::openFocus, QStringLiteral("开始专注"), QStringLiteral("scope"), ButtonStyle::status },
        };
    if (input.isTrackingPaused)
        return { { Action::resumeTracking, QStringLiteral("恢复采集"), QStringLiteral("play.fill"), ButtonStyle::status } };
    return { { Action::openFocus, QStringLiteral("开始专注"), QStringLiteral("scope"), ButtonStyle::status } };
}

} // namespace BottomStatusBarPresentation
