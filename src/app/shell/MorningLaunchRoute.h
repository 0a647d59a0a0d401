#pragma once

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class PreferenceStore;

// The first open of a new day opens the day plan: at least four hours after the last
// open and in a later 03:00-to-03:00 day.
namespace MorningLaunchRoutePolicy {

inline constexpr qint64 minimumAbsenceSeconds = 14400;

bool shouldOpenDayPlan(const QDateTime& now, const std::optional<QDateTime>& lastOpenedAt, const Calendar& calendar);

} // namespace MorningLaunchRoutePolicy

// Remembers the last open in the preferences ("pallamo.startup.last-opened-at"), or, when
// it has none, in a shared in-memory box.
class MorningLaunchRouteStore {
public:
    static constexpr const char* lastOpenedAtKey = "pallamo.startup.last-opened-at";

    struct Memory {
        std::optional<QDateTime> lastOpenedAt;
    };

    explicit MorningLaunchRouteStore(PreferenceStore* defaults, std::shared_ptr<Memory> memory = nullptr);

    // The rule's answer for the remembered last open; `now` becomes the last open either way.
    bool shouldOpenDayPlanOnOpen(const QDateTime& now, const Calendar& calendar);
    void recordOpen(const QDateTime& at);
    std::optional<QDateTime> lastOpenedAt() const;

private:
    PreferenceStore* m_defaults;
    std::shared_ptr<Memory> m_memory;
};

// Whether a window that became active is the main window: titled "Pallamo" and at the
// normal level (not a floating panel or popup).
namespace MorningMainWindowActivationPolicy {

bool isMainWindowActivation(const QString& windowTitle, bool isNormalLevel);

} // namespace MorningMainWindowActivationPolicy
