#include "timeline/EventLabelRecognizing.h"

std::vector<EventLabelRecognition> EventLabelRecognizing::recognizeAll(
    const std::vector<const CapturedActivityEvent*>& events, const std::vector<Theme>& themes,
    RecognitionDiagnostics diagnostics) const
{
    std::vector<EventLabelRecognition> result;
    result.reserve(events.size());
    for (const CapturedActivityEvent* event : events) {
        result.push_back(recognize(*event, themes));
        if (diagnostics != RecognitionDiagnostics::kept)
            result.back().diagnostics.clear();
        if (diagnostics == RecognitionDiagnostics::leftWithProvenance)
            result.back().belief.provenance.clear();
    }
    return result;
}

std::vector<EventLabelRecognition> EventLabelRecognizing::recognizeAlike(
    const std::vector<const CapturedActivityEvent*>& events, const std::vector<std::uint32_t>& /*firstAlike*/,
    const std::vector<Theme>& themes, RecognitionDiagnostics diagnostics) const
{
    return recognizeAll(events, themes, diagnostics);
}

std::vector<EventLabelRecognition> EventLabelRecognizing::recognizeAlikeTellingRepeatable(
    const std::vector<const CapturedActivityEvent*>& events, const std::vector<std::uint32_t>& firstAlike,
    const std::vector<Theme>& themes, RecognitionDiagnostics diagnostics, std::vector<char>& repeatable) const
{
    repeatable.assign(events.size(), 0);
    return recognizeAlike(events, firstAlike, themes, diagnostics);
}
