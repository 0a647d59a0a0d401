#pragma once

#include "app/insights/InsightAskSession.h"
#include "core/ShellSection.h"
#include "core/insights/InsightQuestion.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// What the insights page shows, computed without widgets.
namespace InsightsPresentation {

inline constexpr int drawerWidth = 360;
inline constexpr int rangeSwitchWidth = 104;
inline constexpr int gridMinimumColumn = 140;
inline constexpr int metricGridSpacing = 12;
inline constexpr int chipSpacing = 7;
inline constexpr int refreshDelayMs = 250;
inline constexpr int drawerMotionMs = 180;

const QColor& toneColor(InsightDeltaTone tone);
// max(1, (W + s) / (140 + s)).
int adaptiveColumns(int width, int spacing);

// --- top bar ---
QString previousTooltip(InsightRange range);
QString nextTooltip(InsightRange range);
QString aiToggleTooltip(bool drawerOpen);
struct ToggleLook {
    QColor text;
    QColor fill;
    QColor stroke;
};
ToggleLook aiToggleLook(bool drawerOpen);

// --- page ---
// Whether the time flow's present moment has moved far enough past the moment the shown
// range was read at for its open blocks to show more time: a whole minute, the smallest
// step its durations show. Only a range that holds its own moment moves.
bool presentMomentOutgrew(const InsightRangeSelection& selection, const QDateTime& presentNow);
std::optional<QString> supportingCount(const InsightProjection& projection);
// coverage and uncertainty findings, without "uncertainty-pending".
std::vector<InsightFinding> overviewFindings(const InsightProjection& projection);
QString dimensionLabel(InsightAnalysisDimension dimension);
QString pendingLinkText(int pendingCount);

// --- flow section ---
struct FlowComposition {
    std::vector<InsightFinding> materialFindings;
    std::optional<InsightFact> fallbackContinuityFact;
    std::optional<InsightStableObservation> observation;
    int focusSessionCount = 0;
    bool showsFocusCount = false;
    static FlowComposition make(const std::vector<InsightFinding>& findings, const std::vector<InsightFact>& rhythmFacts,
        const std::optional<InsightStableObservation>& observation, int focusSessionCount);
};
QString focusCountText(int count);
QString continuityKindLabel(InsightStableObservation::Kind kind);

// --- daily shape ---
QString dayDetail(const InsightDailySummary& day);
// The bar's fill share: none for an empty day, else between 0.04 and 1.
std::optional<double> dayFill(const InsightDailySummary& day, int maximumDailySeconds);
QString dayProject(const InsightDailySummary& day);

// --- allocation ---
struct AllocationRow {
    QString title;
    QString meta;
    std::optional<QString> delta;
    InsightDeltaTone deltaTone = InsightDeltaTone::muted;
    double progress = 0;
    ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
    InsightSourceTarget target;
};
std::optional<InsightIntentRow> matchingIntent(const InsightDistributionItem& item, const std::vector<InsightIntentRow>& rows);
std::vector<InsightIntentRow> expectationOnlyRows(const std::vector<InsightIntentRow>& rows);
AllocationRow rowFromItem(const InsightDistributionItem& item, const std::optional<InsightIntentRow>& intent);
AllocationRow rowFromExpectation(const InsightIntentRow& row);
// The rows of the project panel, items first; empty: the panel shows its empty text.
std::vector<AllocationRow> projectAllocationRows(
    const std::vector<InsightDistributionItem>& items, const std::vector<InsightIntentRow>& rows);
// Fill width of a bar: progress clamped to 0...1.
double barFill(double progress);

// --- drawer ---
struct DrawerState {
    QString askText;
    std::optional<InsightQuestion> selectedQuestion;
    InsightAskPhase phase = InsightAskPhase::idle;
    std::optional<OnlineInsightAnswer> onlineAnswer;
    bool lacksHost = false;
    // False when nothing could answer online (no host, or insights switched off).
    bool canAskOnline = true;
    // A host is there but online insights are switched off: said instead of the no-host line.
    bool switchedOff = false;
    // The configured host is plain http to another machine: said instead of the no-host line.
    bool needsHttps = false;
};
struct DrawerLink {
    enum class Kind { source, destination };
    Kind kind = Kind::source;
    QString title;
    InsightSourceTarget target;
    ShellSection destination = ShellSection::zedeRivi;
};
struct DrawerResponse {
    std::optional<QString> status;
    bool statusIsOnline = false;
    std::optional<QString> answerText;
    std::vector<QString> facts;
    bool showsRetry = false;
    std::optional<DrawerLink> link;
};
bool canSubmit(const DrawerState& state);
bool showsResponse(const DrawerState& state);
std::optional<DrawerResponse> response(const DrawerState& state, const InsightProjection& projection);
std::optional<ShellSection> destination(InsightQuestion question);
QString heading(const DrawerState& state);
// The chips: the suggested questions, none when nothing could answer them.
std::vector<InsightQuestion> drawerQuestions(const DrawerState& state, const InsightProjection& projection);
// Said in the chips' place when nothing could answer online, unless the response says it.
std::optional<QString> offlineLine(const DrawerState& state);
inline const QString noHostLine = QStringLiteral("此版本未配置在线服务，无法在线回答；本页的时间事实照常可用。");
inline const QString switchedOffLine = QStringLiteral("在线洞察已关闭，不会在线回答；本页的时间事实照常可用。");
inline const QString httpsHostLine = QStringLiteral(
    "配置的在线服务地址必须使用 https（只有本机地址可以用 http），无法在线回答；本页的时间事实照常可用。");
// Why nothing here can answer online: switched off, a host that is not https, or none.
QString unavailableLine(const DrawerState& state);
QString askPlaceholder(const InsightProjection& projection);

} // namespace InsightsPresentation
