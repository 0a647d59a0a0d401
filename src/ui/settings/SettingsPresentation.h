#pragma once

#include "app/agent/CodexAgentSettings.h"
#include "app/store/PersistenceState.h"
#include "app/update/AppUpdateController.h"
#include "core/ActivityCaptureStatus.h"
#include "core/Calendar.h"
#include "core/settings/SettingsPermissions.h"
#include "core/settings/SettingsViewState.h"
#include "platform/linux/LaunchAtLoginService.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QRectF>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// What the settings page shows, decided without widgets.
namespace SettingsPresentation {

// --- page ---

// The chapter the category list highlights, from the viewport's height and the chapters'
// frames in the document (y down from the viewport's top). None: leave it as it is.
std::optional<SettingsCategory> selectedCategory(
    double viewportHeight, const std::map<SettingsCategory, QRectF>& frames, double bottomInset = 48);

inline const QString returnTitle = QStringLiteral("返回应用");
inline const QString clearTodayTitle = QStringLiteral("清空今日记录");
inline const QString clearTodayMessage
    = QStringLiteral("将清空今日已采集的事件日志。时间块会保留，采集会继续。此操作不可撤销。");
inline const QString clearedNotice = QStringLiteral("已清空今日记录。");
inline const QString clearFailedNotice = QStringLiteral("未能清空今日记录，请稍后重试。");

// --- recording ---

QString launchAtLoginNote(LaunchAtLoginStatus status);
inline const QString launchAtLoginDetail = QStringLiteral("由桌面的自动启动项管理，不需要额外的隐私权限。");
inline const QString launchAtLoginHelp = QStringLiteral("请在桌面的自动启动设置中确认 Pallamo。");
// The help footer shows for an error only (approval never occurs on this desktop).
bool showsLaunchAtLoginFooter(LaunchAtLoginStatus status, const std::optional<QString>& error);

enum class CaptureAction { pause, resume };
enum class StatusTone { muted, warning, success };

struct CapturePresentation {
    QString title;
    QString detail;
    StatusTone tone = StatusTone::success;
    QString buttonTitle;
    CaptureAction action = CaptureAction::pause;
    friend bool operator==(const CapturePresentation&, const CapturePresentation&) = default;
};
CapturePresentation capture(bool isTrackingPaused, const ActivityCaptureStatus& status);
QColor toneColor(StatusTone tone);

struct GranularityOption {
    TimeBlockGranularityProfile profile;
    QString title;
    QString description;
};
std::vector<GranularityOption> granularityOptions();

inline const QString visualAssistTitle = QStringLiteral("提高通用 App 内的识别准确度");
QString visualAssistDetail(SettingsPermissions::Session session);
bool visualAssistEnabled(SettingsPermissions::Session session);

// The read-only rows of what this session lets capture read.
struct ReadonlyEntry {
    QString title;
    QString value;
    // Why the road is closed and what to do, where the row has more to say than its value.
    QString detail;
};
std::vector<ReadonlyEntry> sessionRows(
    const std::vector<PermissionItem>& permissions, SettingsPermissions::Session session);

// --- top status ---

struct PresentationChoice {
    TopStatusPresentation presentation;
    QString title;
    QString explanation;
};
std::vector<PresentationChoice> presentationChoices();
QString presentationExplanation(TopStatusPresentation presentation);
QString menuBarStyleTitle(MenuBarDisplayStyle style);
inline const QString noTrayText = QStringLiteral("没有可用的系统托盘。");
inline const QString waylandPanelText = QStringLiteral("Wayland 下顶部面板是普通窗口，位置由桌面决定。");

// The hover delay as the row shows it: two fraction digits in the locale, then " 秒".
QString hoverDelayText(double seconds, const QLocale& locale);
// One stepper step from `seconds`, snapped to 0.05 within 0.1 to 1.0.
double steppedHoverDelay(double seconds, int steps);

// --- data and about ---

QString databaseStatusText(const PersistenceState& state);
// The data section's note: while storage is unavailable, "不可用：" and the plain cause; after the
// database file was replaced this run, the state and what became of it.
QString databaseNote(const PersistenceState& state, const ActivityCaptureStatus& capture);
QString updateNotice(AppUpdateManualCheckResult result);
inline const QString skillRepositoryAddress = QStringLiteral("https://github.com/rostelm/pallamo-skill");
QString skillPrompt();
QString copyButtonTitle(std::optional<bool> copySucceeded);
QString copyButtonSymbol(std::optional<bool> copySucceeded);

// The export sheet's day: 03:00 of the chosen date to 03:00 of the next, and its text.
struct ExportDay {
    QDateTime start;
    QDateTime end;
};
ExportDay exportDay(const QDateTime& selectedDate, const Calendar& calendar);
QString exportRangeText(const ExportDay& day, const Calendar& calendar);

} // namespace SettingsPresentation
