#pragma once

#include "ui/style/AppEasing.h"

#include <QEasingCurve>

#include <functional>

class QObject;
class QVariantAnimation;
class QWidget;

// The handoff page's short transitions. Under reduced motion each one jumps to its end at
// once; otherwise it runs on a QVariantAnimation owned by `owner` (named "dailyHandoffMotion"
// so that its end can be reached directly).
namespace DailyHandoffMotion {

inline constexpr int composerMs = 140;
inline constexpr int railMs = 160;
inline constexpr int placeholderMs = 140;
inline constexpr int locatorMs = 160;
inline constexpr int disclosureMs = 160;
inline constexpr int revealMs = 200;

// Calls `step` with values from `from` to `to`, then `done`. Answers the running animation,
// or null when it ended at once.
QVariantAnimation* run(QObject* owner, double from, double to, int milliseconds, const QEasingCurve& curve,
    std::function<void(double)> step, std::function<void()> done = {});

// Fades `widget` in (shown first) or out (hidden at the end) through an opacity effect that
// is removed again when the fade ends.
void fade(QWidget* widget, bool in, int milliseconds, std::function<void()> done = {},
    const QEasingCurve& curve = AppEasing::easeOut());

} // namespace DailyHandoffMotion
