#pragma once

#include <QString>
#include <QUuid>

// What a point of the day timeline hits. Breaks are never hit; they only show a tooltip.
struct NativeTimelineHit {
    enum class Kind { activity, block, blockSelection, idleChoice, focus };

    Kind kind = Kind::block;
    QUuid id;
    QString option; // the idle option's text; empty for the other kinds

    static NativeTimelineHit activity(const QUuid& id) { return { Kind::activity, id, {} }; }
    static NativeTimelineHit block(const QUuid& id) { return { Kind::block, id, {} }; }
    static NativeTimelineHit blockSelection(const QUuid& id) { return { Kind::blockSelection, id, {} }; }
    static NativeTimelineHit idleChoice(const QUuid& id, const QString& option) { return { Kind::idleChoice, id, option }; }
    static NativeTimelineHit focus(const QUuid& id) { return { Kind::focus, id, {} }; }

    friend bool operator==(const NativeTimelineHit&, const NativeTimelineHit&) = default;
};
