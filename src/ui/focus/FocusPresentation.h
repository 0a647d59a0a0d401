#pragma once

#include "core/ActivityEvent.h"
#include "core/BreakSession.h"
#include "core/Calendar.h"
#include "core/FocusDuration.h"
#include "core/FocusPhase.h"
#include "core/FocusSession.h"
#include "core/SoundMode.h"
#include "core/Theme.h"

#include <QDateTime>
#include <QLineF>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the focus page shows, computed without widgets: the dial, the Flow pad's geometry and
// names, and the page's texts. Every function takes the moment and data it needs.

// What the dial shows at one moment.
struct FocusDialState {
    double progress = 0; // 0 to 1
    QString clockText;
    QString captionText;
    QString noteText;
    friend bool operator==(const FocusDialState&, const FocusDialState&) = default;
};

namespace FocusDial {

FocusDialState state(const std::optional<FocusSession>& session, FocusPhase phase, const QDateTime& now);
// Counts down: "%02d:%02d" with the minutes never folded into hours (90:00, 125:00).
QString clockString(double seconds);
// Counts up: "%02d:%02d" below an hour, "%d:%02d:%02d" from an hour on.
QString elapsedClock(double seconds);

} // namespace FocusDial

// The point that steers the Flow soundscape: x from 流动 (0) to 结构 (1), y from 轻松 (0) to
// 强烈 (1).
struct FlowBoardPosition {
    double x = 0.5;
    double y = 0.5;
    static constexpr FlowBoardPosition centered() { return { 0.5, 0.5 }; }
    // "平衡", or the two axis words joined by " · " ("流动 · 强烈").
    QString stateLabel() const;
    friend bool operator==(const FlowBoardPosition&, const FlowBoardPosition&) = default;
};

// The pad's geometry in its own coordinates, y growing downwards.
namespace FlowPad {

struct Insets {
    double top = 28;
    double leading = 30;
    double bottom = 28;
    double trailing = 30;
};

double clamp01(double value);
QPointF thumbPoint(const FlowBoardPosition& position, const QSizeF& size, const Insets& insets = {});
// The clamped position under `point`.
FlowBoardPosition positionAt(const QPointF& point, const QSizeF& size, const Insets& insets = {});
FlowBoardPosition nudged(const FlowBoardPosition& position, double dx, double dy);
// The decorative waveform's bars (vertical lines), at least 18.
std::vector<QLineF> waveformBars(const QSizeF& size, const Insets& insets = {});

} // namespace FlowPad

namespace FocusScreenPresentation {

// Beside the sound choice while no audio output can be opened.
inline const QString noAudioOutputText = QStringLiteral("没有可用的音频输出，专注声音暂时无法播放。");

// The names of the latest non-idle event that holds `now` (both ends included), trimmed,
// without blanks or repeats, at most three.
QStringList currentActivityNames(const std::vector<ActivityEvent>& events, const QDateTime& now);
// "当前活动 · A / B", or "当前活动暂不可用".
QString currentActivityText(const QStringList& names);
// The session's own intention, else the field's text trimmed.
QString displayIntention(const std::optional<FocusSession>& session, const QString& fieldText);
// The first unarchived project of the session's id among today's projects.
std::optional<Theme> activeFocusProject(const std::optional<FocusSession>& session, const std::vector<Theme>& themes);
// The control point read back onto the pad, each axis clamped to 0 to 1.
FlowBoardPosition restoredPosition(float x, float y);
// The top bar's date: the day title without "今天 · ".
QString topBarDate(const QString& dateTitle);

// Ready hero.
QString durationClock(FocusDuration duration); // "∞", "25:00", ...
QString durationCaption(FocusDuration duration); // "自然结束" / "到点结束"
QString durationMenuTitle(FocusDuration duration); // "不设时长", "25 分钟", ...
QString durationAccessibleName(FocusDuration duration); // "时长，45 分钟"
QString startButtonText(SoundMode sound); // "开始专注 · Deep"
// The rest button: "休息 5 分钟", or while a rest runs "休息中 4:32 · 结束休息".
QString restButtonText(const std::optional<BreakSession>& rest, const QDateTime& now);

// Focus hero.
QString statusText(FocusPhase phase); // "已暂停" / "专注中"
QString heroIntention(const QString& intention); // "这段专注" when empty
// "09:30 开始 · 60m"; empty without a session.
QString detailText(const std::optional<FocusSession>& session, const Calendar& calendar);
// The activity names, then "声音 <title>"; none without a session.
QStringList evidenceChips(const std::optional<FocusSession>& session, const QStringList& activityNames);
// The dial's clock size: 42 up to five characters, else 34.
int clockPixelSize(const QString& clockText);

// Sound chooser.
QString soundSymbol(SoundMode sound);
QString flowTitleAccessibleName(const FlowBoardPosition& position); // "Flow，可塑声场，平衡"

} // namespace FocusScreenPresentation
