// The capture service's side of the opt-in visual context: which samples are offered to the
// analyzer and where a confirmed identity goes when the answer comes back.
#include "capture/ActivityCaptureService.h"

#include "core/visual/VisualContextMetadata.h"
#include "capture/visual/VisualEvidencePreviewStore.h"
#include "core/repositories/ActivityEventRepository.h"

#include "core/StorageProblem.h"

#include <QPointer>

void ActivityCaptureService::carryVisualIdentity(ActivitySnapshot& sample) const
{
    const ActivitySnapshot* previous = m_currentDraft && m_currentDraft->lastSnapshot ? &*m_currentDraft->lastSnapshot : nullptr;
    const VisualContextMetadata::Map previousMetadata = previous ? previous->metadata : VisualContextMetadata::Map{};
    const std::optional<quint32> previousWindow = previous ? previous->windowID : std::nullopt;
    sample.metadata = VisualContextMetadata::carryValidatedIdentity(
        previousMetadata, sample.metadata, true, previousWindow, sample.windowID);
}

void ActivityCaptureService::analyzeVisualContextIfNeeded(const ActivitySnapshot& sample, const QDateTime& at)
{
    if (!m_currentDraft || !m_options.analyzeVisualContext || !m_options.isVisualContextEnabled())
        return;
    if (sample.identity.eventType == CapturedActivityEventType::idle || !sample.appName || !sample.processIdentifier)
        return;
    const Draft draft = *m_currentDraft;
    VisualContextCaptureInput input;
    input.appName = *sample.appName;
    input.bundleId = sample.bundleId;
    input.processIdentifier = *sample.processIdentifier;
    input.windowID = sample.windowID;
    input.windowTitle = sample.windowTitle;
    if (sample.url && !sample.url->host().isEmpty())
        input.urlHost = sample.url->host();
    input.stableFor = std::max(0.0, static_cast<double>(draft.startedAt.msecsTo(at)) / 1000.0);

    const VisualContextMetadata::Map draftMetadata
        = draft.lastSnapshot ? draft.lastSnapshot->metadata : VisualContextMetadata::Map{};
    const bool hasConfirmedObservation = !VisualContextMetadata::observations(draftMetadata).empty();
    const std::vector<QString> ignored
        = m_options.visualContextIgnoredTargets ? m_options.visualContextIgnoredTargets() : std::vector<QString>{};
    const std::vector<QString> references
        = m_options.visualContextReferenceNames ? m_options.visualContextReferenceNames() : std::vector<QString>{};

    QPointer<ActivityCaptureService> self(this);
    const quint64 generation = m_visualGeneration;
    const QString appName = *sample.appName;
    m_options.analyzeVisualContext(input, ignored, references, at, hasConfirmedObservation,
        [self, generation, at, draft, appName, input](std::optional<LocalVisualContextAnalyzer::Analysis> analysis) {
            if (self)
                self->receiveVisualAnalysis(analysis, generation, at, draft, appName, input);
        });
}

void ActivityCaptureService::receiveVisualAnalysis(const std::optional<LocalVisualContextAnalyzer::Analysis>& analysis,
    quint64 generation, const QDateTime& at, const Draft& draft, const QString& appName,
    const VisualContextCaptureInput& input)
{
    // Events cleared or the consent withdrawn meanwhile: the answer is void.
    if (generation != m_visualGeneration || !m_options.isVisualContextEnabled() || !analysis)
        return;
    VisualEvidencePreviewStore& previews
        = m_options.visualEvidencePreviews ? *m_options.visualEvidencePreviews : VisualEvidencePreviewStore::shared();
    const auto decision = analysis->confirmedEvidence ? VisualEvidenceDecision::confirmed
        : analysis->candidate                         ? VisualEvidenceDecision::awaitingConfirmation
                                                      : VisualEvidenceDecision::noCandidate;
    previews.record(draft.id, appName, analysis->confirmedEvidence ? analysis->confirmedEvidence : analysis->candidate,
        decision, draft.startedAt, at, analysis->image);
    if (!analysis->confirmedEvidence)
        return;
    const VisualIdentityEvidence& evidence = *analysis->confirmedEvidence;

    if (m_currentDraft && m_currentDraft->id == draft.id && m_currentDraft->identity == draft.identity
        && (m_currentDraft->lastSnapshot ? m_currentDraft->lastSnapshot->windowID : std::nullopt) == input.windowID) {
        const VisualContextMetadata::Map current
            = m_currentDraft->lastSnapshot ? m_currentDraft->lastSnapshot->metadata : VisualContextMetadata::Map{};
        const VisualContextMetadata::Map updated = VisualContextMetadata::appending(evidence, at, current);
        if (m_currentDraft->lastSnapshot)
            m_currentDraft->lastSnapshot->metadata = updated;
        const Draft open = *m_currentDraft;
        save(open, m_options.clock(), open.lastSnapshot ? &*open.lastSnapshot : nullptr,
            ActivityCaptureRefreshReason::sampleUpdated);
        return;
    }

    // The draft was closed, replaced or changed: the identity goes into its stored event,
    // provided the reading falls inside it.
    std::vector<CapturedActivityEvent> events;
    try {
        const QDateTime latest = std::max(draft.startedAt, at);
        events = m_repository->loadActivityEvents(draft.startedAt.addSecs(-1), latest.addSecs(1));
    } catch (const std::exception& error) {
        reportVisualStorageFailure(failureMessage(error));
        return;
    } catch (...) {
        reportVisualStorageFailure(StorageProblems::sentence(StorageProblemCause::writeFailed));
        return;
    }
    const auto it = std::find_if(
        events.begin(), events.end(), [&](const CapturedActivityEvent& event) { return event.id == draft.id; });
    if (it == events.end())
        return;
    CapturedActivityEvent event = *it;
    const QDateTime end = event.endedAt.value_or(at);
    if (at < event.startedAt || at > end)
        return;
    const VisualContextMetadata::Map updated = VisualContextMetadata::appending(evidence, at, event.metadata);
    if (updated.empty())
        return;
    bool rewritten = false;
    try {
        rewritten = m_repository->mergeActivityEventMetadata(draft.id, updated);
    } catch (const std::exception& error) {
        reportVisualStorageFailure(failureMessage(error));
        return;
    } catch (...) {
        reportVisualStorageFailure(StorageProblems::sentence(StorageProblemCause::writeFailed));
        return;
    }
    if (!rewritten)
        return;
    event.metadata = updated;
    Q_EMIT eventSaved(ActivityCaptureUpdate{event, ActivityCaptureRefreshReason::sampleUpdated, at});
}

void ActivityCaptureService::reportVisualStorageFailure(const QString& message)
{
    // Shown until the next status report; the persistence error itself is left alone, so
    // that report clears the message (and logs the recovery).
    ActivityCaptureStatus next = m_status;
    next.isRunning = true;
    next.lastError = message;
    if (next == m_status)
        return;
    publishStatus(next, true);
}
