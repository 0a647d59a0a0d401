#pragma once

#include "core/FocusActivitySpan.h"
#include "core/FocusInferenceConfiguration.h"
#include "core/FocusSession.h"
#include "core/InferredFocusSession.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <map>
#include <set>
#include <vector>

// Focus sessions found in the day's activity outside the manual sessions: a session starts
// at the earliest moment from which a window of the configured length holds the configured
// share of eligible activity, and grows while the whole session keeps that share.
namespace AutomaticFocusInference {

std::vector<InferredFocusSession> infer(const std::vector<FocusActivitySpan>& spans,
    const std::vector<FocusSession>& manualSessions, const std::set<QUuid>& eligibleLabelIDs,
    const std::map<QUuid, QString>& labelNamesByID, const FocusInferenceConfiguration& configuration,
    const QDateTime& now);

} // namespace AutomaticFocusInference
