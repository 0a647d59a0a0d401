#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/Theme.h"
#include "core/recognition/EventLabelRecognition.h"

#include <cstdint>
#include <vector>

// Whether recognition reports what each matching rule did; only the replay reads it, so a
// draft leaves it out. No stage of a draft reads the beliefs' provenance either: a draft
// leaves both out, which spares it a few copies per event.
enum class RecognitionDiagnostics { kept, left, leftWithProvenance };

// Labels one captured event with a belief. The generator, the evidence projection and the
// split planner all receive the recognizer through this interface.
class EventLabelRecognizing {
public:
    virtual ~EventLabelRecognizing() = default;

    virtual EventLabelRecognition recognize(
        const CapturedActivityEvent& event, const std::vector<Theme>& themes) const = 0;

    // The same as recognize() for each event in turn, without the rule diagnostics (and the
    // provenance) when they are left; implementations may share work between events that
    // look alike.
    virtual std::vector<EventLabelRecognition> recognizeAll(const std::vector<const CapturedActivityEvent*>& events,
        const std::vector<Theme>& themes, RecognitionDiagnostics diagnostics = RecognitionDiagnostics::kept) const;

    // The same as recognizeAll, where `firstAlike[i]` is the index of the first event of the
    // same type and texts as events[i] (events[i] itself when none before it is): nothing else
    // of an event may matter to an implementation that reuses an earlier result through it.
    virtual std::vector<EventLabelRecognition> recognizeAlike(const std::vector<const CapturedActivityEvent*>& events,
        const std::vector<std::uint32_t>& firstAlike, const std::vector<Theme>& themes,
        RecognitionDiagnostics diagnostics = RecognitionDiagnostics::kept) const;

    // recognizeAlike, and per event in `repeatable` whether a later call with the same themes
    // gives that event's type and texts the same result: one that draws no fresh identifier.
    // Only such results may be kept from one draft to the next. This default promises none.
    virtual std::vector<EventLabelRecognition> recognizeAlikeTellingRepeatable(
        const std::vector<const CapturedActivityEvent*>& events, const std::vector<std::uint32_t>& firstAlike,
        const std::vector<Theme>& themes, RecognitionDiagnostics diagnostics, std::vector<char>& repeatable) const;
};
