#include "core/notch/NotchSurfaceRules.h"

#include "core/DefaultTodayData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QString NotchTexts::counted(const QString& format, long long count)
{
    QString text = format;
    return text.replace(QStringLiteral("%lld"), QString::number(count));
}

namespace NotchSurfaceRules {

QString mainTitle(Kind kind, bool codexPermission)
{
    switch (kind) {
    case Kind::recording:
        return QStringLiteral("记录中");
    case Kind::question:
        return QStringLiteral("离开期间");
    case Kind::focusStartReceipt:
        return QStringLiteral("专注已开始");
    case Kind::focusActive:
        return QStringLiteral("专注中");
    case Kind::focusPaused:
        return QStringLiteral("专注已暂停");
    case Kind::focusAttentionReminder:
        return QStringLiteral("专注提醒");
    case Kind::focusEnded:
        return QStringLiteral("专注已结束");
    case Kind::manualBreak:
        return QStringLiteral("休息中");
    case Kind::trackingPaused:
        return QStringLiteral("记录已暂停");
    case Kind::codexCompletion:
        break;
    }
    return codexPermission ? QStringLiteral("授权请求") : QStringLiteral("Codex 已回复");
}

QString expandedMastheadTitle(Kind kind, bool codexPermission)
{
    if (kind == Kind::focusAttentionReminder)
        return NotchTexts::attentionQuestion;
    return mainTitle(kind, codexPermission);
}

bool mastheadHasTrailingFact(Kind kind)
{
    switch (kind) {
    case Kind::question:
    case Kind::focusAttentionReminder:
    case Kind::recording:
    case Kind::focusActive:
    case Kind::focusPaused:
    case Kind::manualBreak:
        return true;
    default:
        return false;
    }
}

NotchTone statusTone(Kind kind)
{
    switch (kind) {
    case Kind::recording:
    case Kind::codexCompletion:
        return NotchTone::textSecondary;
    case Kind::question:
        return NotchTone::warning;
    case Kind::focusActive:
    case Kind::focusStartReceipt:
    case Kind::focusAttentionReminder:
    case Kind::focusEnded:
        return NotchTone::temporalSignal;
    case Kind::focusPaused:
    case Kind::manualBreak:
    case Kind::trackingPaused:
        break;
    }
    return NotchTone::textMuted;
}

bool showsRecordingAura(NotchPresentationMode presentation, bool hardwareNotch, Kind kind)
{
    return presentation == NotchPresentationMode::compact && hardwareNotch && kind == Kind::recording;
}

double expandedMastheadHeight(double closedSurfaceHeight)
{
    return std::max(NotchExpandedMastheadGeometry::minimumHeight, std::ceil(closedSurfaceHeight));
}

Padding panelPadding(Kind kind, bool hardwareComposition)
{
    if (kind == Kind::focusAttentionReminder)
        return { 24, 28 };
    if (kind == Kind::focusActive && hardwareComposition)
        return { NotchExpandedMastheadGeometry::focusActionTopSpacing,
            NotchExpandedMastheadGeometry::focusActionBottomInset };
    if (NotchStateRules::usesTimeInstrument(NotchSurfaceState::of(kind)))
        return { 0, 16 };
    return { hardwareComposition ? 8.0 : 12.0, 18 };
}

double panelSpacing(Kind kind)
{
    switch (kind) {
    case Kind::focusStartReceipt:
        return 14;
    case Kind::focusEnded:
        return 24;
    default:
        return 0;
    }
}

ClockCadence pillCadence(Kind kind)
{
    switch (kind) {
    case Kind::recording:
        return ClockCadence::minute;
    case Kind::focusActive:
    case Kind::focusPaused:
    case Kind::manualBreak:
    case Kind::focusAttentionReminder:
        return ClockCadence::second;
    default:
        return ClockCadence::none;
    }
}

QString selectedFocusDurationText(FocusDuration duration)
{
    switch (duration) {
    case FocusDuration::open:
        return NotchTexts::openDuration;
    case FocusDuration::m25:
        return NotchTexts::counted(NotchTexts::minutes, 25);
    case FocusDuration::m45:
        return NotchTexts::counted(NotchTexts::minutes, 45);
    case FocusDuration::m60:
        return NotchTexts::counted(NotchTexts::minutes, 60);
    case FocusDuration::m90:
        break;
    }
    return NotchTexts::counted(NotchTexts::minutes, 90);
}

QString shortcutDescription(const std::optional<QString>& description)
{
    return description && !description->isEmpty() ? *description : NotchTexts::shortcutUnset;
}

int visibleTodoRows(int total, bool expanded)
{
    return expanded ? total : std::min(total, collapsedTodoRows);
}

QString todoOverflowText(int total, bool expanded)
{
    if (total <= collapsedTodoRows)
        return {};
    return expanded ? NotchTexts::collapse : NotchTexts::counted(NotchTexts::moreTodos, total - collapsedTodoRows);
}

QString todoOverflowAccessibility(int total, bool expanded)
{
    if (total <= collapsedTodoRows)
        return {};
    return expanded ? NotchTexts::collapseAccessibility
                    : NotchTexts::counted(NotchTexts::moreTodosAccessibility, total - collapsedTodoRows);
}

QString activityGlyph(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.contains(QStringLiteral("safari")))
        return QStringLiteral("safari");
    if (lower.contains(QStringLiteral("xcode")) || lower.contains(QStringLiteral("code")))
        return QStringLiteral("hammer");
    if (lower.contains(QStringLiteral("飞书")) || lower.contains(QStringLiteral("lark")))
        return QStringLiteral("bubble.left.and.bubble.right");
    return QStringLiteral("app");
}

QString activityDurationText(double seconds)
{
    const long long minutes = std::max<long long>(1, std::llround(seconds / 60.0));
    return NotchTexts::counted(NotchTexts::minutes, minutes);
}

double activityBarFraction(double duration, double maximum)
{
    return std::clamp(duration / std::max(maximum, 1.0), 0.0, 1.0);
}

} // namespace NotchSurfaceRules

namespace NotchGlintMotion {

Rhythm rhythm(NotchScaleRhythm rhythm)
{
    switch (rhythm) {
    case NotchScaleRhythm::recording:
        return { 3.8, 1.8, 0.62 };
    case NotchScaleRhythm::focus:
        return { 4.8, 2.4, 0.72 };
    case NotchScaleRhythm::breakTime:
        break;
    }
    return { 6.2, 3.0, 0.38 };
}

double position(NotchScaleRhythm scaleRhythm, double elapsedSeconds, bool reduceMotion)
{
    const Rhythm r = rhythm(scaleRhythm);
    if (reduceMotion)
        return r.still;
    const double phase = std::fmod(elapsedSeconds, r.sweep + r.rest);
    if (phase >= r.sweep)
        return 1;
    const double p = std::max(0.0, phase / r.sweep);
    return p * p * (3 - 2 * p);
}

double referenceSeconds(const QDateTime& moment)
{
    constexpr qint64 reference = 978307200000; // 2001-01-01 00:00:00 UTC
    return double(moment.toMSecsSinceEpoch() - reference) / 1000.0;
}

} // namespace NotchGlintMotion

double NotchGlintGeometry::highlightX(double position) const
{
    return (railWidth - highlightWidth) * std::clamp(position, 0.0, 1.0);
}

namespace NotchTickRules {

int defaultTickCount(NotchScaleRhythm rhythm)
{
    switch (rhythm) {
    case NotchScaleRhythm::recording:
        return 25;
    case NotchScaleRhythm::focus:
        return 33;
    case NotchScaleRhythm::breakTime:
        break;
    }
    return 15;
}

int tickCount(NotchScaleRhythm rhythm, std::optional<int> override)
{
    return std::max(2, override.value_or(defaultTickCount(rhythm)));
}

int marker(int tickCount, std::optional<int> markerIndex)
{
    return markerIndex.value_or(tickCount / 2);
}

double spacing(NotchScaleRhythm rhythm, bool compact)
{
    switch (rhythm) {
    case NotchScaleRhythm::recording:
        return compact ? 8 : 14;
    case NotchScaleRhythm::focus:
        return compact ? 6 : 10;
    case NotchScaleRhythm::breakTime:
        break;
    }
    return compact ? 14 : 25;
}

double height(NotchScaleRhythm rhythm, bool compact, int distance)
{
    if (distance == 0)
        return compact ? 7 : 22;
    switch (rhythm) {
    case NotchScaleRhythm::recording:
        return compact ? (distance < 3 ? 5 : 3) : (distance < 4 ? 13 : 8);
    case NotchScaleRhythm::focus:
        return compact ? (distance < 5 ? 5 : 3) : (distance < 8 ? 12 : 7);
    case NotchScaleRhythm::breakTime:
        break;
    }
    const bool third = distance % 3 == 0;
    return compact ? (third ? 5 : 3) : (third ? 13 : 7);
}

Colour colour(NotchScaleRhythm rhythm, int index, int marker)
{
    const int distance = std::abs(index - marker);
    if (distance == 0)
        return Colour::marker;
    if (rhythm == NotchScaleRhythm::recording)
        return distance < 5 ? Colour::near : Colour::far;
    if (rhythm == NotchScaleRhythm::focus && index < marker)
        return Colour::elapsed;
    return Colour::faint;
}

NotchTone markerTone(NotchScaleRhythm rhythm)
{
    return rhythm == NotchScaleRhythm::breakTime ? NotchTone::textMuted : NotchTone::temporalSignal;
}

} // namespace NotchTickRules

NotchExpandedScalePresentation NotchExpandedScalePresentation::recording(
    const QDateTime& now, int tickCount, const Calendar& calendar)
{
    const int n = std::max(2, tickCount);
    const Calendar::Fields f = calendar.fields(now);
    const QDateTime hourStart = now.addMSecs(-qint64(f.minute * 60 + f.second) * 1000 - f.millisecond);
    const double sinceHour = double(hourStart.msecsTo(now)) / 1000.0;
    const QDateTime centre = hourStart.addSecs(qint64(std::round(sinceHour / 1800.0)) * 1800);
    const double minutesPerTick = 60.0 / (n - 1);
    const double offsetMinutes = double(centre.msecsTo(now)) / 60000.0;
    const int offset = int(std::round(offsetMinutes / minutesPerTick));
    NotchExpandedScalePresentation s;
    s.startLabel = DefaultTodayData::timeString(centre.addSecs(-1800), calendar);
    s.currentLabel = DefaultTodayData::timeString(centre, calendar);
    s.endLabel = DefaultTodayData::timeString(centre.addSecs(1800), calendar);
    s.markerIndex = std::clamp(offset + n / 2, 0, n - 1);
    return s;
}

NotchReminderLightPhase NotchReminderLightPhase::at(double elapsedSeconds)
{
    const double t = std::isnan(elapsedSeconds) || elapsedSeconds < 0 ? 0 : elapsedSeconds;
    const double remainder = std::fmod(t, 6.0);
    NotchReminderLightPhase phase;
    phase.progress = std::min(remainder / 4.2, 1.0);
    const double s = phase.progress * 1.3;
    const double angle = s < 1 ? s * std::numbers::pi : std::numbers::pi;
    phase.waveOpacity = std::max(0.0, std::sin(angle) * 1.4);
    return phase;
}

namespace NotchSurfaceLayout {

double headerHeight(NotchSurfaceState::Kind kind, bool hardwareNotch, double closedSurfaceHeight)
{
    if (kind == NotchSurfaceState::Kind::codexCompletion)
        return std::max(closedSurfaceHeight, 40.0);
    if (hardwareNotch)
        return NotchSurfaceRules::expandedMastheadHeight(closedSurfaceHeight);
    // In the top bar's placement only the time instrument heads an open surface.
    if (NotchStateRules::usesTimeInstrument(NotchSurfaceState::of(kind)))
        return instrumentHeaderHeight;
    return 0;
}

double railHeight(NotchSurfaceState::Kind kind, bool hardwareNotch, bool hasContext)
{
    using namespace NotchExpandedMastheadGeometry;
    if (!hardwareNotch || !NotchStateRules::usesTimeInstrument(NotchSurfaceState::of(kind)))
        return 0;
    if (kind == NotchSurfaceState::Kind::focusActive)
        return 2 * focusRailVerticalInset + railContextHeight + railSeparatorHeight + focusRailScaleHeight;
    return 2 * railVerticalInset + railScaleHeight + (hasContext ? railContextHeight + 7 : 0);
}

double panelInset(NotchSurfaceState::Kind kind)
{
    return kind == NotchSurfaceState::Kind::codexCompletion ? codexPanelInset : NotchLayoutMetrics::panelContentInset;
}

QPointF panelOrigin(NotchSurfaceState::Kind kind, bool hardwareNotch, double closedSurfaceHeight, bool hasContext)
{
    const double top = kind == NotchSurfaceState::Kind::codexCompletion
        ? codexPanelVerticalInset
        : NotchSurfaceRules::panelPadding(kind, hardwareNotch).top;
    return QPointF(panelInset(kind),
        headerHeight(kind, hardwareNotch, closedSurfaceHeight) + railHeight(kind, hardwareNotch, hasContext) + top);
}

QRectF receiptFieldRect(double surfaceWidth, bool hardwareNotch, double closedSurfaceHeight)
{
    const auto kind = NotchSurfaceState::Kind::focusStartReceipt;
    const QPointF origin = panelOrigin(kind, hardwareNotch, closedSurfaceHeight, false);
    return QRectF(origin, QSizeF(surfaceWidth - 2 * panelInset(kind), 78));
}

} // namespace NotchSurfaceLayout
