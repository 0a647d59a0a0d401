#pragma once

#include "core/FocusDuration.h"
#include "core/Json.h"
#include "core/SoundMode.h"
#include "core/settings/SettingsJson.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The settings record and its parts. Enumerations are stored by their case names; every
// key of the JSON form is required. Nothing stores the record itself: what outlives a
// launch lives in user preferences (see SettingsBuilder).

enum class PermissionKind { accessibility, screenRecording, browserURL, notification, launchAtLogin };

template <> struct Json::EnumNames<PermissionKind> {
    static constexpr std::array entries {
        std::pair { PermissionKind::accessibility, "accessibility" },
        std::pair { PermissionKind::screenRecording, "screenRecording" },
        std::pair { PermissionKind::browserURL, "browserURL" },
        std::pair { PermissionKind::notification, "notification" },
        std::pair { PermissionKind::launchAtLogin, "launchAtLogin" },
    };
};

enum class PermissionState { on, off, unavailable };

template <> struct Json::EnumNames<PermissionState> {
    static constexpr std::array entries {
        std::pair { PermissionState::on, "on" },
        std::pair { PermissionState::off, "off" },
        std::pair { PermissionState::unavailable, "unavailable" },
    };
};

enum class URLPolicy { off, domainOnly, full };

template <> struct Json::EnumNames<URLPolicy> {
    static constexpr std::array entries {
        std::pair { URLPolicy::off, "off" },
        std::pair { URLPolicy::domainOnly, "domainOnly" },
        std::pair { URLPolicy::full, "full" },
    };
};

enum class WindowTitlePolicy { off, on, sensitiveOff };

template <> struct Json::EnumNames<WindowTitlePolicy> {
    static constexpr std::array entries {
        std::pair { WindowTitlePolicy::off, "off" },
        std::pair { WindowTitlePolicy::on, "on" },
        std::pair { WindowTitlePolicy::sensitiveOff, "sensitiveOff" },
    };
};

enum class IgnoreKind { doNotRecord, noTitle, domainOnly };

template <> struct Json::EnumNames<IgnoreKind> {
    static constexpr std::array entries {
        std::pair { IgnoreKind::doNotRecord, "doNotRecord" },
        std::pair { IgnoreKind::noTitle, "noTitle" },
        std::pair { IgnoreKind::domainOnly, "domainOnly" },
    };
};

enum class RecognitionMatchKind { app, website, keyword };

template <> struct Json::EnumNames<RecognitionMatchKind> {
    static constexpr std::array entries {
        std::pair { RecognitionMatchKind::app, "app" },
        std::pair { RecognitionMatchKind::website, "website" },
        std::pair { RecognitionMatchKind::keyword, "keyword" },
    };
};

enum class RecognitionSource { defaultRule, userCorrection, confirmedBlocks, systemSuggested };

template <> struct Json::EnumNames<RecognitionSource> {
    static constexpr std::array entries {
        std::pair { RecognitionSource::defaultRule, "defaultRule" },
        std::pair { RecognitionSource::userCorrection, "userCorrection" },
        std::pair { RecognitionSource::confirmedBlocks, "confirmedBlocks" },
        std::pair { RecognitionSource::systemSuggested, "systemSuggested" },
    };
};

enum class RecognitionRuleState { enabled, pending, ignored };

template <> struct Json::EnumNames<RecognitionRuleState> {
    static constexpr std::array entries {
        std::pair { RecognitionRuleState::enabled, "enabled" },
        std::pair { RecognitionRuleState::pending, "pending" },
        std::pair { RecognitionRuleState::ignored, "ignored" },
    };
};

enum class TopStatusPresentation { notch, menuBar, hidden };

template <> struct Json::EnumNames<TopStatusPresentation> {
    static constexpr std::array entries {
        std::pair { TopStatusPresentation::notch, "notch" },
        std::pair { TopStatusPresentation::menuBar, "menuBar" },
        std::pair { TopStatusPresentation::hidden, "hidden" },
    };
};

enum class MenuBarDisplayStyle { iconOnly, iconAndStatus };

template <> struct Json::EnumNames<MenuBarDisplayStyle> {
    static constexpr std::array entries {
        std::pair { MenuBarDisplayStyle::iconOnly, "iconOnly" },
        std::pair { MenuBarDisplayStyle::iconAndStatus, "iconAndStatus" },
    };
};

enum class RetentionPolicy { forever, days30, days90 };

template <> struct Json::EnumNames<RetentionPolicy> {
    static constexpr std::array entries {
        std::pair { RetentionPolicy::forever, "forever" },
        std::pair { RetentionPolicy::days30, "days30" },
        std::pair { RetentionPolicy::days90, "days90" },
    };
};

enum class InfoDensity { comfortable, compact };

template <> struct Json::EnumNames<InfoDensity> {
    static constexpr std::array entries {
        std::pair { InfoDensity::comfortable, "comfortable" },
        std::pair { InfoDensity::compact, "compact" },
    };
};

enum class TimeFormat { h24, h12 };

template <> struct Json::EnumNames<TimeFormat> {
    static constexpr std::array entries {
        std::pair { TimeFormat::h24, "h24" },
        std::pair { TimeFormat::h12, "h12" },
    };
};

enum class WeekStart { monday, sunday };

template <> struct Json::EnumNames<WeekStart> {
    static constexpr std::array entries {
        std::pair { WeekStart::monday, "monday" },
        std::pair { WeekStart::sunday, "sunday" },
    };
};

// One row per system permission the program relies on.
struct PermissionItem {
    QUuid id {};
    PermissionKind kind = PermissionKind::accessibility;
    QString title {};
    PermissionState state = PermissionState::off;
    QString detail {};

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("id", &PermissionItem::id),
            SettingsJson::field("kind", &PermissionItem::kind),
            SettingsJson::field("title", &PermissionItem::title),
            SettingsJson::field("state", &PermissionItem::state),
            SettingsJson::field("detail", &PermissionItem::detail),
        };
    }
    PALLAMO_SETTINGS_JSON(PermissionItem)
    friend bool operator==(const PermissionItem&, const PermissionItem&) = default;
};

// An application or site recorded in a reduced way or not at all.
struct IgnoreItem {
    QUuid id {};
    QString target {};
    IgnoreKind kind = IgnoreKind::doNotRecord;
    QString note {};

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("id", &IgnoreItem::id),
            SettingsJson::field("target", &IgnoreItem::target),
            SettingsJson::field("kind", &IgnoreItem::kind),
            SettingsJson::field("note", &IgnoreItem::note),
        };
    }
    PALLAMO_SETTINGS_JSON(IgnoreItem)
    friend bool operator==(const IgnoreItem&, const IgnoreItem&) = default;
};

// A recognition rule row.
struct RecognitionRule {
    QUuid id {};
    RecognitionMatchKind matchKind = RecognitionMatchKind::app;
    QString source {};
    QString target {};
    RecognitionSource origin = RecognitionSource::defaultRule;
    RecognitionRuleState state = RecognitionRuleState::enabled;

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("id", &RecognitionRule::id),
            SettingsJson::field("matchKind", &RecognitionRule::matchKind),
            SettingsJson::field("source", &RecognitionRule::source),
            SettingsJson::field("target", &RecognitionRule::target),
            SettingsJson::field("origin", &RecognitionRule::origin),
            SettingsJson::field("state", &RecognitionRule::state),
        };
    }
    PALLAMO_SETTINGS_JSON(RecognitionRule)
    friend bool operator==(const RecognitionRule&, const RecognitionRule&) = default;
};

// A proposed recognition rule.
struct RecognitionSuggestion {
    QUuid id {};
    QString target {};
    RecognitionMatchKind matchKind = RecognitionMatchKind::keyword;
    QString keyword {};
    QString origin {};

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("id", &RecognitionSuggestion::id),
            SettingsJson::field("target", &RecognitionSuggestion::target),
            SettingsJson::field("matchKind", &RecognitionSuggestion::matchKind),
            SettingsJson::field("keyword", &RecognitionSuggestion::keyword),
            SettingsJson::field("origin", &RecognitionSuggestion::origin),
        };
    }
    PALLAMO_SETTINGS_JSON(RecognitionSuggestion)
    friend bool operator==(const RecognitionSuggestion&, const RecognitionSuggestion&) = default;
};

// A shortcut row: what it does and its keys as symbols.
struct ShortcutItem {
    QUuid id {};
    QString action {};
    QString keys {};

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("id", &ShortcutItem::id),
            SettingsJson::field("action", &ShortcutItem::action),
            SettingsJson::field("keys", &ShortcutItem::keys),
        };
    }
    PALLAMO_SETTINGS_JSON(ShortcutItem)
    friend bool operator==(const ShortcutItem&, const ShortcutItem&) = default;
};

// A row describing the tray menu.
struct MenuBarItem {
    QUuid id {};
    QString title {};
    QString detail {};

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("id", &MenuBarItem::id),
            SettingsJson::field("title", &MenuBarItem::title),
            SettingsJson::field("detail", &MenuBarItem::detail),
        };
    }
    PALLAMO_SETTINGS_JSON(MenuBarItem)
    friend bool operator==(const MenuBarItem&, const MenuBarItem&) = default;
};

// Which attributes of the front activity are captured.
struct CaptureScope {
    bool appName = true;
    bool windowTitle = true;
    bool browserURL = true;
    bool idle = true;
    URLPolicy urlPolicy = URLPolicy::domainOnly;
    WindowTitlePolicy titlePolicy = WindowTitlePolicy::on;

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("appName", &CaptureScope::appName),
            SettingsJson::field("windowTitle", &CaptureScope::windowTitle),
            SettingsJson::field("browserURL", &CaptureScope::browserURL),
            SettingsJson::field("idle", &CaptureScope::idle),
            SettingsJson::field("urlPolicy", &CaptureScope::urlPolicy),
            SettingsJson::field("titlePolicy", &CaptureScope::titlePolicy),
        };
    }
    PALLAMO_SETTINGS_JSON(CaptureScope)
    friend bool operator==(const CaptureScope&, const CaptureScope&) = default;
};

// The user's opt-in to on-device visual context ("pallamo.visual-context.enabled").
struct VisualContextSettings {
    bool enabled = false;

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("enabled", &VisualContextSettings::enabled),
        };
    }
    PALLAMO_SETTINGS_JSON(VisualContextSettings)
    friend bool operator==(const VisualContextSettings&, const VisualContextSettings&) = default;
};

// Switches of the online AI features.
struct AISettings {
    bool naming = true;
    bool classify = true;
    bool insight = true;
    bool confirmBeforeSend = false;
    bool includeWindowTitleClues = true;

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("naming", &AISettings::naming),
            SettingsJson::field("classify", &AISettings::classify),
            SettingsJson::field("insight", &AISettings::insight),
            SettingsJson::field("confirmBeforeSend", &AISettings::confirmBeforeSend),
            SettingsJson::field("includeWindowTitleClues", &AISettings::includeWindowTitleClues),
        };
    }
    PALLAMO_SETTINGS_JSON(AISettings)
    friend bool operator==(const AISettings&, const AISettings&) = default;
};

// Where and how the live status shows at the top of the screen.
struct NotchSettings {
    TopStatusPresentation topStatusPresentation = TopStatusPresentation::notch;
    MenuBarDisplayStyle menuBarDisplayStyle = MenuBarDisplayStyle::iconAndStatus;
    bool showNotch = true;
    bool topBarFallback = true;
    bool hoverExpand = true;
    double hoverEntryDelay = 0.15;
    bool clickOpenZedeRivi = true;
    bool showFocus = true;
    bool askIdle = true;
    bool askLowConfidence = true;
    bool hideWhenPaused = false;
    bool compactAlwaysOnTop = false;

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("topStatusPresentation", &NotchSettings::topStatusPresentation),
            SettingsJson::field("menuBarDisplayStyle", &NotchSettings::menuBarDisplayStyle),
            SettingsJson::field("showNotch", &NotchSettings::showNotch),
            SettingsJson::field("topBarFallback", &NotchSettings::topBarFallback),
            SettingsJson::field("hoverExpand", &NotchSettings::hoverExpand),
            SettingsJson::field("hoverEntryDelay", &NotchSettings::hoverEntryDelay),
            SettingsJson::field("clickOpenZedeRivi", &NotchSettings::clickOpenZedeRivi),
            SettingsJson::field("showFocus", &NotchSettings::showFocus),
            SettingsJson::field("askIdle", &NotchSettings::askIdle),
            SettingsJson::field("askLowConfidence", &NotchSettings::askLowConfidence),
            SettingsJson::field("hideWhenPaused", &NotchSettings::hideWhenPaused),
            SettingsJson::field("compactAlwaysOnTop", &NotchSettings::compactAlwaysOnTop),
        };
    }
    PALLAMO_SETTINGS_JSON(NotchSettings)
    friend bool operator==(const NotchSettings&, const NotchSettings&) = default;
};

// Questions and reminders, and the daily limit of questions.
struct NotificationSettings {
    bool askAfterIdle = true;
    bool askAfterLongFocus = true;
    bool remindDayEndPending = true;
    std::int64_t dailyAskLimit = 3;

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("askAfterIdle", &NotificationSettings::askAfterIdle),
            SettingsJson::field("askAfterLongFocus", &NotificationSettings::askAfterLongFocus),
            SettingsJson::field("remindDayEndPending", &NotificationSettings::remindDayEndPending),
            SettingsJson::field("dailyAskLimit", &NotificationSettings::dailyAskLimit),
        };
    }
    PALLAMO_SETTINGS_JSON(NotificationSettings)
    friend bool operator==(const NotificationSettings&, const NotificationSettings&) = default;
};

// Defaults of a new focus session.
struct FocusDefaults {
    SoundMode defaultSound = SoundMode::focus;
    FocusDuration defaultDuration = FocusDuration::open;
    bool muteNotifications = true;
    bool blockApps = true;
    bool writeBackToZedeRivi = true;
    bool keepTimingOnPause = false;

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("defaultSound", &FocusDefaults::defaultSound),
            SettingsJson::field("defaultDuration", &FocusDefaults::defaultDuration),
            SettingsJson::field("muteNotifications", &FocusDefaults::muteNotifications),
            SettingsJson::field("blockApps", &FocusDefaults::blockApps),
            SettingsJson::field("writeBackToZedeRivi", &FocusDefaults::writeBackToZedeRivi),
            SettingsJson::field("keepTimingOnPause", &FocusDefaults::keepTimingOnPause),
        };
    }
    PALLAMO_SETTINGS_JSON(FocusDefaults)
    friend bool operator==(const FocusDefaults&, const FocusDefaults&) = default;
};

// Where data lives and how long records are kept.
struct DataStorageSettings {
    QString dataLocation {};
    bool dbStatusOk = true;
    RetentionPolicy retention = RetentionPolicy::forever;

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("dataLocation", &DataStorageSettings::dataLocation),
            SettingsJson::field("dbStatusOk", &DataStorageSettings::dbStatusOk),
            SettingsJson::field("retention", &DataStorageSettings::retention),
        };
    }
    PALLAMO_SETTINGS_JSON(DataStorageSettings)
    friend bool operator==(const DataStorageSettings&, const DataStorageSettings&) = default;
};

// Information density, clock format, first day of the week.
struct AppearanceSettings {
    InfoDensity density = InfoDensity::comfortable;
    TimeFormat timeFormat = TimeFormat::h24;
    WeekStart weekStart = WeekStart::monday;

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("density", &AppearanceSettings::density),
            SettingsJson::field("timeFormat", &AppearanceSettings::timeFormat),
            SettingsJson::field("weekStart", &AppearanceSettings::weekStart),
        };
    }
    PALLAMO_SETTINGS_JSON(AppearanceSettings)
    friend bool operator==(const AppearanceSettings&, const AppearanceSettings&) = default;
};

// Version and reference texts.
struct AboutInfo {
    QString version {};
    QString dbPath {};
    QString helpURL {};
    QString privacyURL {};

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("version", &AboutInfo::version),
            SettingsJson::field("dbPath", &AboutInfo::dbPath),
            SettingsJson::field("helpURL", &AboutInfo::helpURL),
            SettingsJson::field("privacyURL", &AboutInfo::privacyURL),
        };
    }
    PALLAMO_SETTINGS_JSON(AboutInfo)
    friend bool operator==(const AboutInfo&, const AboutInfo&) = default;
};

// Every setting of the program while it runs; built once at start, changed only by the store.
struct SettingsViewState {
    std::vector<PermissionItem> permissions {};
    CaptureScope capture {};
    VisualContextSettings visualContext {};
    std::vector<IgnoreItem> ignoreItems {};
    std::vector<RecognitionRule> rules {};
    std::vector<RecognitionSuggestion> suggestions {};
    AISettings ai {};
    NotchSettings notch {};
    NotificationSettings notifications {};
    FocusDefaults focusDefaults {};
    DataStorageSettings dataStorage {};
    std::vector<ShortcutItem> shortcuts {};
    std::vector<MenuBarItem> menuBar {};
    AppearanceSettings appearance {};
    AboutInfo about {};

    static constexpr auto jsonFields()
    {
        return std::tuple {
            SettingsJson::field("permissions", &SettingsViewState::permissions),
            SettingsJson::field("capture", &SettingsViewState::capture),
            SettingsJson::field("visualContext", &SettingsViewState::visualContext),
            SettingsJson::field("ignoreItems", &SettingsViewState::ignoreItems),
            SettingsJson::field("rules", &SettingsViewState::rules),
            SettingsJson::field("suggestions", &SettingsViewState::suggestions),
            SettingsJson::field("ai", &SettingsViewState::ai),
            SettingsJson::field("notch", &SettingsViewState::notch),
            SettingsJson::field("notifications", &SettingsViewState::notifications),
            SettingsJson::field("focusDefaults", &SettingsViewState::focusDefaults),
            SettingsJson::field("dataStorage", &SettingsViewState::dataStorage),
            SettingsJson::field("shortcuts", &SettingsViewState::shortcuts),
            SettingsJson::field("menuBar", &SettingsViewState::menuBar),
            SettingsJson::field("appearance", &SettingsViewState::appearance),
            SettingsJson::field("about", &SettingsViewState::about),
        };
    }
    PALLAMO_SETTINGS_JSON(SettingsViewState)
    friend bool operator==(const SettingsViewState&, const SettingsViewState&) = default;
};

// Equal records hash equally; the top panel skips repeated notch settings by equality.
std::size_t qHash(const NotchSettings& settings, std::size_t seed = 0);

// The four chapters of the settings page, in page order; stored by their titles.
enum class SettingsCategory { recordingPrivacy, notch, shortcuts, dataStorage };

template <> struct Json::EnumNames<SettingsCategory> {
    static constexpr std::array entries {
        std::pair { SettingsCategory::recordingPrivacy, "常规与记录" },
        std::pair { SettingsCategory::notch, "顶部状态" },
        std::pair { SettingsCategory::shortcuts, "快捷键" },
        std::pair { SettingsCategory::dataStorage, "数据与关于" },
    };
};

namespace SettingsCategories {

QString title(SettingsCategory category);
// The symbol the category list shows (resources/icons/symbols).
QString symbol(SettingsCategory category);
// The category whose title is exactly `title`; none for any other text.
std::optional<SettingsCategory> fromTitle(const QString& title);

} // namespace SettingsCategories
