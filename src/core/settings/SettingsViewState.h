#pragma once

#include <QString>

#include <vector>

enum class TopStatusPresentation { notch, menuBar, hidden };
enum class MenuBarDisplayStyle { iconOnly, iconAndStatus };

struct NotchSettings {
    TopStatusPresentation topStatusPresentation = TopStatusPresentation::notch;
    MenuBarDisplayStyle menuBarDisplayStyle = MenuBarDisplayStyle::iconAndStatus;
    bool showNotch = true;
    bool topBarFallback = true;
    bool hoverExpand = true;
    double hoverEntryDelay = 0.15; // seconds
    bool clickOpenZedeRivi = true;
    bool showFocus = true;
    bool askIdle = true;
    bool askLowConfidence = true;
    bool hideWhenPaused = false;
    bool compactAlwaysOnTop = false;

    friend bool operator==(const NotchSettings&, const NotchSettings&) = default;
};

enum class PermissionKind { accessibility, screenRecording, browserURL, notification, launchAtLogin };
enum class PermissionState { on, off, unavailable };

struct PermissionItem {
    QString id;
    PermissionKind kind = PermissionKind::accessibility;
    QString title;
    PermissionState state = PermissionState::off;
    QString detail;

    friend bool operator==(const PermissionItem&, const PermissionItem&) = default;
};

struct IgnoreItem {
    QString id;
    QString target;
    QString kind;
    QString note;

    friend bool operator==(const IgnoreItem&, const IgnoreItem&) = default;
};

struct VisualContextSettings {
    bool enabled = false; // the user's own consent; off until given
    friend bool operator==(const VisualContextSettings&, const VisualContextSettings&) = default;
};

// Every setting the settings section shows, as the store holds it.
struct SettingsViewState {
    std::vector<PermissionItem> permissions;
    VisualContextSettings visualContext;
    bool windowTitleCluesEnabled = false;
    NotchSettings notch;
    std::vector<IgnoreItem> ignoreItems;

    friend bool operator==(const SettingsViewState&, const SettingsViewState&) = default;
};
