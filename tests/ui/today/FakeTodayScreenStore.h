#pragma once

#include "ui/today/TodayScreenStore.h"

#include <QStringList>

// A store view that holds its values in the open and records each operation it is asked for.
class FakeTodayScreenStore : public TodayScreenStore {
public:
    explicit FakeTodayScreenStore(const Calendar& calendar)
        : m_calendar(calendar)
    {
    }

    TodayZedeRiviViewState flow;
    QDateTime now;
    QDateTime presentationNow;
    bool isToday = true;
    QSet<QUuid> ticked;
    std::uint64_t revision = 0;
    std::optional<PendingReviewCompletionState> completion;
    std::int64_t pendingCount = 0;
    QStringList operations;

    void publish() { Q_EMIT changed(); }

    const TodayZedeRiviViewState& todayFlow() const override { return flow; }
    QDateTime timelineNow() const override
    {
        return isToday && presentationNow.isValid() ? std::max(presentationNow, flow.now) : flow.now;
    }
    bool displaysToday() const override { return isToday; }
    QSet<QUuid> selectedTimeBlockIDs() const override { return ticked; }
    std::uint64_t timelineSelectionFocusRevision() const override { return revision; }
    std::optional<PendingReviewCompletionState> visiblePendingReviewCompletion() const override
    {
        return completion;
    }
    std::int64_t pendingReviewCount() const override { return pendingCount; }
    QDateTime wallClockNow() const override { return now; }
    Calendar calendar() const override { return m_calendar; }

    void selectBlockAndGenerateSuggestionIfRecording(const QUuid& id) override
    {
        operations << QStringLiteral("selectBlock %1").arg(id.toString(QUuid::WithoutBraces));
    }
    void toggleTimeBlockSelection(const QUuid& id) override
    {
        operations << QStringLiteral("toggle %1").arg(id.toString(QUuid::WithoutBraces));
    }
    void createManualTimeBlock(const QDateTime& from, const QDateTime& to) override
    {
        operations
            << QStringLiteral("create %1 %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    }
    void updateTimeBlockBoundary(const QUuid& id, const QDateTime& startAt, const QDateTime& endAt) override
    {
        operations << QStringLiteral("boundary %1 %2 %3")
                          .arg(id.toString(QUuid::WithoutBraces), startAt.toString(Qt::ISODate),
                              endAt.toString(Qt::ISODate));
    }
    void classifyIdleBlock(const QUuid& id, const QString& option) override
    {
        operations << QStringLiteral("classify %1 %2").arg(id.toString(QUuid::WithoutBraces), option);
    }
    void selectFocusSession(const QUuid& id) override
    {
        operations << QStringLiteral("selectFocus %1").arg(id.toString(QUuid::WithoutBraces));
    }
    void openPendingReviewInbox() override { operations << QStringLiteral("openInbox"); }
    void openDailyHandoffFromPendingReviewCompletion(const QDateTime&, const Calendar&) override
    {
        operations << QStringLiteral("openDailyHandoff");
    }

private:
    Calendar m_calendar;
};
