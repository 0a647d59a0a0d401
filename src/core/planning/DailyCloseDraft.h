#pragma once

#include "core/planning/DailyCloseExtraTodo.h"
#include "core/planning/DailyCloseTodoResolution.h"
#include "core/planning/DailyCloseTomorrowDecision.h"
#include "core/planning/DailyHandoffCue.h"
#include "core/planning/DailyProgressDecision.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// The daily close while the user is still composing it: decisions about the closed day's
// todos, the two reflections, and tomorrow's queue (one primary todo and further todos).
// Every rule here reads the draft's own fields only.
struct DailyCloseDraft {
    QUuid reviewID; // also the draft's identity
    QString localDateKey;
    QDateTime firstOpenedAt;
    // The closed day's open todos when the close began; "a todo of the closed day" is one of these.
    std::vector<QUuid> currentTodayTodoIDs;
    std::map<QUuid, DailyCloseTodoResolution> todoResolutions;
    std::optional<DailyProgressDecision> progressDecision;
    QString signalText;
    std::optional<DailyCloseTomorrowDecision> tomorrowDecision;
    std::vector<DailyCloseExtraTodo> additionalTodos;
    std::vector<DailyHandoffCue> cues;
    std::vector<QUuid> reportEvidenceBlockIDs;
    std::optional<QUuid> unavailableSavedPrimaryID;
    std::vector<QUuid> unavailableSavedExtraIDs;

    const QUuid& id() const { return reviewID; }

    bool isReady() const;
    // A primary todo of the closed day that is not resolved as moving on to tomorrow.
    bool hasPrimaryResolutionConflict() const;
    // "No core task" chosen while other choices still move work to tomorrow.
    bool hasExplicitNoneConflict() const;
    // The report's cited blocks, else the cues' source blocks, without repeats.
    std::vector<QUuid> evidenceBlockIDs() const;

    // Makes the further todo with identifier `id` tomorrow's primary; the former primary
    // joins the end of the further todos. Nothing happens for an unknown identifier or a
    // new todo with a blank title. `makeID` names a demoted new primary.
    void promoteAdditionalToPrimary(const QUuid& id, const std::function<QUuid()>& makeID);
    // Appends the current primary to the further todos (a new one under a fresh identifier
    // from `makeID`), without clearing the primary; callers set a new primary right after.
    void demoteCurrentPrimaryToAdditional(const std::function<QUuid()>& makeID);

private:
    bool isTodayTodo(const QUuid& id) const;
    bool hasAdditional(const QUuid& id) const;
};
