#pragma once

#include "../TimelineFixtures.h"

#include "timeline/EventLabelRecognizing.h"
#include "timeline/evidence/TimeBlockEvidenceProjector.h"

#include <gtest/gtest.h>

#include <QHash>

namespace EvidenceFixture {

using Fixture::at;
using Fixture::Event;
using Type = CapturedActivityEventType;

// Answers a fixed belief per application name; anything else is unresolved.
class FixedRecognizer : public EventLabelRecognizing {
public:
    struct Answer {
        LabelProbabilities probabilities;
        double unresolved = 1;
        std::vector<std::pair<EventLabelRecognitionSource, EventLabelRecognitionSpecificity>> provenance;
    };

    QHash<QString, Answer> answers;
    mutable int calls = 0;

    EventLabelRecognition recognize(const CapturedActivityEvent& event, const std::vector<Theme>&) const override
    {
        ++calls;
        EventLabelRecognition recognition;
        const auto found = answers.constFind(event.appName.value_or(QString()));
        if (found == answers.constEnd())
            return recognition;
        recognition.belief.probabilities = found->probabilities;
        recognition.belief.unresolvedProbability = found->unresolved;
        for (const auto& [source, specificity] : found->provenance) {
            EventLabelRecognitionProvenance entry;
            entry.source = source;
            entry.specificity = specificity;
            recognition.belief.provenance.push_back(entry);
        }
        return recognition;
    }
};

inline TimeBlockEvidenceProjection project(const QDateTime& start, const std::optional<QDateTime>& end,
    const std::vector<CapturedActivityEvent>& events, const QDateTime& now, const EventLabelRecognizing& recognizer)
{
    return TimeBlockEvidenceProjector::project(start, end, events, {}, recognizer, now);
}

inline std::vector<TimeBlockEvidenceOverlap> overlapsOver(
    const std::vector<CapturedActivityEvent>& events, const QDateTime& start, const QDateTime& end)
{
    std::vector<TimeBlockEvidenceOverlap> overlaps;
    for (const auto& event : events) {
        const QDateTime s = std::max(start, event.startedAt);
        const QDateTime e = std::min(end, *event.endedAt);
        if (s < e)
            overlaps.push_back({ &event, s, e });
    }
    return overlaps;
}

} // namespace EvidenceFixture
