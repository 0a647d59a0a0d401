#pragma once

#include "core/Calendar.h"
#include "core/FocusDuration.h"
#include "core/notch/NotchGeometry.h"
#include "core/notch/NotchSurfaceState.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The fixed texts of the top panel's surfaces, in one place.
namespace NotchTexts {
inline const QString question = QStringLiteral("这段时间是？");
inline const QString skip = QStringLiteral("跳过");
inline const QString attentionQuestion = QStringLiteral("还在继续吗？");
inline const QString todayTodos = QStringLiteral("今日 Todo");
inline const QString createTask = QStringLiteral("创建任务");
inline const QString noTodos = QStringLiteral("今天还没有选择 Todo");
inline const QString collapse = QStringLiteral("收起");
inline const QString collapseAccessibility = QStringLiteral("收起剩余 Todo");
inline const QString moreTodos = QStringLiteral("还有 %lld 个");
inline const QString moreTodosAccessibility = QStringLiteral("展开剩余 %lld 个 Todo");
inline const QString focusFooter = QStringLiteral("专注 · %1");
inline const QString openDuration = QStringLiteral("不设时长");
inline const QString minutes = QStringLiteral("%lld 分钟");
inline const QString quickNote = QStringLiteral("随手记");
inline const QString dayPlan = QStringLiteral("Day Plan");
inline const QString shortcutUnset = QStringLiteral("未设置");
inline const QString shortcutHintPrefix = QStringLiteral("也可以使用快捷键 ");
inline const QString shortcutHelpPrefix = QStringLiteral("记录当前时间块 · 快捷键：");
inline const QString pause = QStringLiteral("暂停");
inline const QString end = QStringLiteral("结束");
inline const QString resume = QStringLiteral("继续");
inline const QString mute = QStringLiteral("静音");
inline const QString unmute = QStringLiteral("恢复声音");
inline const QString endBreak = QStringLiteral("结束休息");
inline const QString resumeTracking = QStringLiteral("恢复记录");
inline const QString receiptPlaceholder = QStringLiteral("这次想推进什么？");
inline const QString goToFocus = QStringLiteral("去专注界面");
inline const QString okay = QStringLiteral("好的");
inline const QString project = QStringLiteral("Project");
inline const QString noProject = QStringLiteral("不选择");
inline const QString noProjectTooltip = QStringLiteral("不选择 Project");
inline const QString currentActivity = QStringLiteral("当前活动");
inline const QString stillTiming = QStringLiteral("这次专注仍在计时");
inline const QString endFocus = QStringLiteral("结束专注");
inline const QString ignoreItem = QStringLiteral("忽略此项");
inline const QString continueFocus = QStringLiteral("继续专注");
inline const QString thisFocus = QStringLiteral("本次专注");
inline const QString focusEnded = QStringLiteral("专注已结束");
inline const QString mainActivities = QStringLiteral("主要活动");
inline const QString judgmentQuestion = QStringLiteral("这段时间和你想推进的一致吗？");
inline const QString viewThisFocus = QStringLiteral("查看本次专注");
inline const QString breakFiveMinutes = QStringLiteral("休息 5 分钟");
inline const QString noFocusGoal = QStringLiteral("未设置专注目标");
inline const QString freeFocus = QStringLiteral("自由专注");
inline const QString core = QStringLiteral("CORE");
inline const QString completeTodo = QStringLiteral("完成 Todo");
inline const QString reopenTodo = QStringLiteral("重新打开 Todo");
inline const QString focusFromTodo = QStringLiteral("从此 Todo 开始专注");
inline const QString focusFromTodoHint = QStringLiteral("使用当前专注时长和声音设置");
inline const QString codexTask = QStringLiteral("Codex 任务");
inline const QString codexNoReply = QStringLiteral("未收到回复正文，请返回原任务查看。");
inline const QString codexReplied = QStringLiteral("已回复");
inline const QString codexPermission = QStringLiteral("授权请求");
inline const QString codexOpenTask = QStringLiteral("打开原任务");
inline const QString codexOpenPermission = QStringLiteral("去 Codex 查看授权");
inline const QString codexBackToTask = QStringLiteral("返回 Codex 原任务");
inline const QString codexDismiss = QStringLiteral("忽略这条提醒");
inline const QString codexNext = QStringLiteral("查看下一项");
inline const QString codexMore = QStringLiteral("另有 %lld 个任务");
inline const QString codexMoreAccessibility = QStringLiteral("另 %lld 项，查看下一项");
inline const QString breakContext = QStringLiteral("休息 5 分钟");
// A count written into a text with the integer format.
QString counted(const QString& format, long long count);
} // namespace NotchTexts

// Which design colour a status dot, a clock or a ring takes.
enum class NotchTone { textPrimary, textSecondary, textMuted, textFaint, temporalSignal, warning, success };

namespace NotchSurfaceRules {

using Kind = NotchSurfaceState::Kind;

QString mainTitle(Kind kind, bool codexPermission);
QString expandedMastheadTitle(Kind kind, bool codexPermission);
bool mastheadHasTrailingFact(Kind kind);
NotchTone statusTone(Kind kind);
// The recording aura shows only on the closed row around a camera housing.
bool showsRecordingAura(NotchPresentationMode presentation, bool hardwareNotch, Kind kind);
// Largest of 32 and the housing's height rounded up.
double expandedMastheadHeight(double closedSurfaceHeight);

struct Padding {
    double top = 0;
    double bottom = 0;
    friend bool operator==(const Padding&, const Padding&) = default;
};
Padding panelPadding(Kind kind, bool hardwareComposition);
// The outer stack spacing the router gives a panel (none: the panel's own).
double panelSpacing(Kind kind);

// The clock a pill, a masthead or a header rebuilds on: 0 for no clock.
enum class ClockCadence { none, minute, second };
ClockCadence pillCadence(Kind kind);

QString selectedFocusDurationText(FocusDuration duration);
QString shortcutDescription(const std::optional<QString>& description);

// Rows of the recording panel.
inline constexpr int collapsedTodoRows = 3;
int visibleTodoRows(int total, bool expanded);
// Empty when no toggle shows.
QString todoOverflowText(int total, bool expanded);
QString todoOverflowAccessibility(int total, bool expanded);

// Completion review.
QString activityGlyph(const QString& name);
QString activityDurationText(double seconds);
double activityBarFraction(double duration, double maximum);

} // namespace NotchSurfaceRules

// The compact glint's place on its rail.
namespace NotchGlintMotion {
struct Rhythm {
    double sweep, rest, still;
};
Rhythm rhythm(NotchScaleRhythm rhythm);
double position(NotchScaleRhythm rhythm, double elapsedSeconds, bool reduceMotion);
// Seconds since 2001-01-01 00:00:00 UTC, the phase's reference.
double referenceSeconds(const QDateTime& moment);
} // namespace NotchGlintMotion

struct NotchGlintGeometry {
    double railWidth, railHeight, highlightWidth, highlightHeight, glowWidth, glowHeight, accentDiameter;
    friend bool operator==(const NotchGlintGeometry&, const NotchGlintGeometry&) = default;
    static NotchGlintGeometry prototypeA() { return { NotchLayoutMetrics::compactGlintRailWidth, 1, 10, 1, 14, 5, 1.5 }; }
    // The highlight's left edge for a position, clamped to the rail.
    double highlightX(double position) const;
};

// Ticks of the time scale.
namespace NotchTickRules {
int defaultTickCount(NotchScaleRhythm rhythm);
int tickCount(NotchScaleRhythm rhythm, std::optional<int> override);
int marker(int tickCount, std::optional<int> markerIndex);
double spacing(NotchScaleRhythm rhythm, bool compact);
double height(NotchScaleRhythm rhythm, bool compact, int distance);
enum class Colour { marker, near, far, elapsed, faint };
Colour colour(NotchScaleRhythm rhythm, int index, int marker);
NotchTone markerTone(NotchScaleRhythm rhythm);
} // namespace NotchTickRules

// What the expanded scale labels and marks.
struct NotchExpandedScalePresentation {
    QString startLabel;
    QString currentLabel;
    QString endLabel;
    int markerIndex = 0;
    friend bool operator==(const NotchExpandedScalePresentation&, const NotchExpandedScalePresentation&) = default;

    // Around the half hour nearest to `now`, one hour across.
    static NotchExpandedScalePresentation recording(const QDateTime& now, int tickCount, const Calendar& calendar);
};

// The attention reminder's light: a ripple every 6 s.
struct NotchReminderLightPhase {
    double progress = 1;
    double waveOpacity = 0;
    static NotchReminderLightPhase at(double elapsedSeconds);
    static NotchReminderLightPhase still() { return {}; }
};

// Where the parts of the open surface sit, in the surface's own coordinates.
namespace NotchSurfaceLayout {
inline constexpr double instrumentHeaderHeight = 64;
inline constexpr double instrumentScaleWidth = 300;
inline constexpr double codexPanelInset = 24;
inline constexpr double codexPanelVerticalInset = 20;
// The band above the rail and the panel of the open surface: the masthead, the agent's
// masthead or the instrument header; none in the top bar's placement without the instrument.
double headerHeight(NotchSurfaceState::Kind kind, bool hardwareNotch, double closedSurfaceHeight);
// The rail below the masthead; 0 where none shows.
double railHeight(NotchSurfaceState::Kind kind, bool hardwareNotch, bool hasContext);
// The panel's top left; its width is the surface's less both insets.
QPointF panelOrigin(NotchSurfaceState::Kind kind, bool hardwareNotch, double closedSurfaceHeight, bool hasContext);
double panelInset(NotchSurfaceState::Kind kind);
// The receipt's intention field: the panel's first row, 78 high.
QRectF receiptFieldRect(double surfaceWidth, bool hardwareNotch, double closedSurfaceHeight);
} // namespace NotchSurfaceLayout
