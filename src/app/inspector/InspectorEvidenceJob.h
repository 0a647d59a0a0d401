#pragma once

#include "app/inspector/KeyedBackgroundTask.h"
#include "core/CapturedActivityEvent.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "timeline/EventLabelRecognizing.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QDateTime>

#include <memory>
#include <vector>

// The background projection of one block's evidence over copies of the day's events that
// overlap the block (an open block and open events reach to `now`) and of the projects; it
// stops as soon as its run is cancelled. The recognizer must stay alive for as long as the
// job may run, so it is shared. Built on the main thread.
KeyedJob<TimeBlockEvidenceProjection> inspectorEvidenceJob(const TimeBlock& block,
    const std::vector<CapturedActivityEvent>& dayEvents, std::vector<Theme> themes, QDateTime now,
    std::shared_ptr<const EventLabelRecognizing> recognizer);
