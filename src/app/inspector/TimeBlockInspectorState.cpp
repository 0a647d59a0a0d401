#include "app/inspector/TimeBlockInspectorState.h"
#include "core/IdentifierSource.h"

#include "app/inspector/TimeBlockDetailPresentation.h"
#include "timeline/TimeBlockSuggestionApplicator.h"

namespace {

bool waitsForReview(TimeBlockState state)
{
    return state == TimeBlockState::needsConfirmation || state == TimeBlockState::idle
        || state == TimeBlockState::mergeSuggested;
}

std::optional<QString> projectName(const TimeBlock& block)
{
    if (!block.theme)
        return std::nullopt;
    return block.theme->name;
}

} // namespace

TimeBlockInspectorState::TimeBlockInspectorState(InspectorStore& store, QObject* parent)
    : QObject(parent)
    , selectedTab(firstTab)
    , m_store(store)
    , m_evidenceTask(this,
          {
              .began = [this](const auto& key) { startEvidence(key); },
              .job = {},
              .start =
                  [this](const TimeBlockDetailEvidenceRequestKey& key,
                      std::function<void(TimeBlockEvidenceProjection)> answer,
                      std::function<void(const QString&)> failed) -> std::function<void()> {
                      // A block that left the day meanwhile is not computed.
                      const auto block = m_store.block(key.blockID);
                      if (!block)
                          return [] {};
                      return m_store.evidenceProjectionAsync(*block, std::move(answer), std::move(failed));
                  },
              .settled = {},
              .isCurrent =
                  [this](const TimeBlockDetailEvidenceRequestKey& key) {
                      return m_store.todayFlow().selectedBlockId == key.blockID && evidenceRequestKey() == key;
                  },
              .finished =
                  [this](const TimeBlockDetailEvidenceRequestKey& key, TimeBlockEvidenceProjection projection) {
                      m_evidenceLoadState = TimeBlockDetailEvidenceLoadState::loaded(key.blockID, std::move(projection));
                      m_evidenceFailedBlockID.reset();
                      Q_EMIT changed();
                      // The recommendation waits for the evidence: its key may be present now.
                      restartLoaders();
                  },
              .failed =
                  [this](const TimeBlockDetailEvidenceRequestKey& key, const QString&) {
                      if (!m_evidenceLoadState.projection(key.blockID)) {
                          m_evidenceFailedBlockID = key.blockID;
                          Q_EMIT changed();
                      }
                  },
          })
    , m_semanticTask(this,
          {
              .began = [this](const auto& key) { startSemantic(key); },
              .job = {},
              .start =
                  [this](const ProjectSemanticRequest& request,
                      std::function<void(std::optional<ProjectRecommendationObservation>)> answer,
                      std::function<void(const QString&)>) {
                      return m_store.projectRecommendationObservation(request, std::move(answer));
                  },
              .settled =
                  [this](const ProjectSemanticRequest&) {
                      if (m_semanticRunToken && m_semanticLoadingToken == m_semanticRunToken) {
                          m_semanticLoadingToken.reset();
                          m_semanticLoadingBlockID.reset();
                          Q_EMIT changed();
                      }
                  },
              .isCurrent =
                  [this](const ProjectSemanticRequest& request) {
                      return semanticRequestKey() == request && m_store.todayFlow().selectedBlockId == request.blockID
                          && !m_pending.hasExplicitPrimaryDecision;
                  },
              .finished =
                  [this](const ProjectSemanticRequest& request,
                      std::optional<ProjectRecommendationObservation> observation) {
                      if (!observation)
                          return;
                      m_semanticObservation = *observation;
                      m_semanticObservationKey = request;
                      const auto block = m_store.selectedBlock();
                      if (block && block->suggestion && editingSuggestionId == block->suggestion->id
                          && waitsForReview(block->state)) {
                          applyProjectPresentation(*observation,
                              request.currentTheme ? std::optional<QString>(request.currentTheme->name)
                                                   : std::nullopt);
                      }
                      Q_EMIT changed();
                  },
              .failed = {},
          })
    , m_splitTask(
          this,
          {
              .began = [this](const auto& key) { startSplit(key); },
              .job = {},
              .start =
                  [this](const TimeBlockAutomaticSplitRequestKey& key, std::function<void(bool)> answer,
                      std::function<void(const QString&)> failed) {
                      return m_store.checkAutomaticSplit(key.block.id, std::move(answer), std::move(failed));
                  },
              .settled = {},
              .isCurrent =
                  [this](const TimeBlockAutomaticSplitRequestKey& key) { return automaticSplitRequestKey() == key; },
              .finished =
                  [this](const TimeBlockAutomaticSplitRequestKey& key, bool answer) {
                      m_splitAvailability = TimeBlockAutomaticSplitAvailability::loaded(key.block.id, answer);
                      Q_EMIT changed();
                  },
              .failed =
                  [this](const TimeBlockAutomaticSplitRequestKey& key, const QString&) {
                      // A check that failed counts as not splittable while the key stands.
                      m_splitAvailability = TimeBlockAutomaticSplitAvailability::loaded(key.block.id, false);
                      Q_EMIT changed();
                  },
          },
          splitCheckDelay)
{
    connect(&m_store, &InspectorStore::changed, this, &TimeBlockInspectorState::refresh);
}

TimeBlockInspectorState::~TimeBlockInspectorState() = default;

void TimeBlockInspectorState::refresh()
{
    const auto& flow = m_store.todayFlow();
    if (!m_initialised || flow.selectedBlockId != m_selectedBlockID) {
        m_initialised = true;
        m_selectedBlockID = flow.selectedBlockId;
        m_selectedFocusSessionID = flow.selectedFocusSessionId;
        selectionChanged(m_store.selectedBlock());
    } else if (flow.selectedFocusSessionId != m_selectedFocusSessionID) {
        m_selectedFocusSessionID = flow.selectedFocusSessionId;
        selectedTab = firstTab;
        editingSuggestionId.reset();
    }
    restartLoaders();
    Q_EMIT changed();
}

void TimeBlockInspectorState::selectionChanged(const std::optional<TimeBlock>& block)
{
    descriptionDraft = block ? TimeBlockDetailPresentation::description(block->title, block->state, block->suggestion)
                                   .value_or(QString())
                             : QString();
    selectedTab = firstTab;
    editingSuggestionId.reset();
    m_pending = PendingProjectRecommendationState();
    m_trace.reset();
    m_semanticObservation.reset();
    m_semanticObservationKey.reset();
    m_semanticLoadingToken.reset();
    m_semanticLoadingBlockID.reset();
    m_evidenceFailedBlockID.reset();
    if (block) {
        m_evidenceLoadState = TimeBlockDetailEvidenceLoadState::loading(block->id);
        m_splitAvailability = TimeBlockAutomaticSplitAvailability::loading(block->id);
    } else {
        m_evidenceLoadState = TimeBlockDetailEvidenceLoadState::idle();
        m_splitAvailability = TimeBlockAutomaticSplitAvailability::idle();
    }
}

void TimeBlockInspectorState::restartLoaders()
{
    m_evidenceTask.setKey(evidenceRequestKey());
    m_semanticTask.setKey(semanticRequestKey());
    m_splitTask.setKey(automaticSplitRequestKey());
}

std::optional<TimeBlockDetailEvidenceRequestKey> TimeBlockInspectorState::evidenceRequestKey() const
{
    const auto block = m_store.selectedBlock();
    if (!block)
        return std::nullopt;
    const auto& flow = m_store.todayFlow();
    return TimeBlockDetailEvidenceRequestKey::make(*block, m_store.evidenceRevision(), flow.themes, m_store.presentNow());
}

std::optional<ProjectSemanticRequest> TimeBlockInspectorState::semanticRequestKey() const
{
    const auto block = m_store.selectedBlock();
    if (!block)
        return std::nullopt;
    const TimeBlockEvidenceProjection* projection = m_evidenceLoadState.projection(block->id);
    if (!projection)
        return std::nullopt;
    ProjectSemanticRequest request;
    request.blockID = block->id;
    request.currentTheme = block->theme;
    request.signature = projection->projectAffinitySignature.value_or(ProjectAffinitySignature {});
    request.projects = m_store.todayFlow().themes;
    request.history = m_store.projectAffinityObservations();
    request.configuration = m_store.projectLearningConfiguration();
    request.learningAvailable = m_store.canUseProjectLearning();
    return request;
}

std::optional<TimeBlockAutomaticSplitRequestKey> TimeBlockInspectorState::automaticSplitRequestKey() const
{
    const auto block = m_store.selectedBlock();
    if (!block)
        return std::nullopt;
    return TimeBlockAutomaticSplitRequestKey::make(
        *block, m_store.evidenceRevision(), m_store.todayFlow().themes, m_store.timeBlockGranularity());
}

void TimeBlockInspectorState::startEvidence(const std::optional<TimeBlockDetailEvidenceRequestKey>& key)
{
    if (!key) {
        m_evidenceLoadState = TimeBlockDetailEvidenceLoadState::idle();
        return;
    }
    m_evidenceFailedBlockID.reset();
    // Evidence of the same block stays on screen until the new projection replaces it.
    if (!m_evidenceLoadState.projection(key->blockID))
        m_evidenceLoadState = TimeBlockDetailEvidenceLoadState::loading(key->blockID);
}

void TimeBlockInspectorState::startSemantic(const std::optional<ProjectSemanticRequest>& key)
{
    m_semanticLoadingToken.reset();
    m_semanticLoadingBlockID.reset();
    m_semanticObservation.reset();
    m_semanticObservationKey.reset();
    m_semanticRunToken.reset();
    if (!m_pending.hasExplicitPrimaryDecision) {
        m_pending = PendingProjectRecommendationState();
        m_trace.reset();
        const auto block = m_store.selectedBlock();
        suggestionThemeName = block && block->theme ? block->theme->name : QString();
    }
    if (!key)
        return;
    m_semanticRunToken = randomIdentifier();
    if (key->learningAvailable) {
        m_semanticLoadingToken = m_semanticRunToken;
        m_semanticLoadingBlockID = key->blockID;
    }
}

void TimeBlockInspectorState::startSplit(const std::optional<TimeBlockAutomaticSplitRequestKey>& key)
{
    m_splitAvailability = key ? TimeBlockAutomaticSplitAvailability::loading(key->block.id)
                              : TimeBlockAutomaticSplitAvailability::idle();
}

void TimeBlockInspectorState::applyProjectPresentation(
    const ProjectRecommendationObservation& observation, const std::optional<QString>& existingThemeName)
{
    if (m_pending.hasExplicitPrimaryDecision)
        return;
    const auto presentation = PendingProjectRecommendationPresentation::resolve(existingThemeName,
        observation.decision.recommendations, TimeBlockDetailPresentation::editableThemes(m_store.todayFlow().themes));
    m_pending = PendingProjectRecommendationState(presentation);
    ProjectRecommendationTrace trace = observation.trace;
    trace.evaluationPresentedAt = m_store.now();
    m_trace = trace;
    if (existingThemeName)
        suggestionThemeName = *existingThemeName;
    else if (presentation.kind == PendingProjectRecommendationPresentation::Case::prefill)
        suggestionThemeName = presentation.projectName;
    else
        suggestionThemeName.clear();
    m_store.recordProjectRecommendationPresentation(trace);
    Q_EMIT changed();
}

void TimeBlockInspectorState::prepareSuggestionEditor(
    const TimeBlock& block, const TimeBlockSuggestion& suggestion, bool force)
{
    if (!force && editingSuggestionId == suggestion.id)
        return;
    const bool explicitDecision = m_pending.hasExplicitPrimaryDecision;
    editingSuggestionId = suggestion.id;
    suggestionDescription = suggestion.proposedDescription;
    if (!explicitDecision) {
        suggestionThemeName = block.theme ? block.theme->name : QString();
        if (m_semanticObservation && m_semanticObservation->trace.blockID == block.id
            && m_semanticObservationKey == semanticRequestKey()) {
            applyProjectPresentation(*m_semanticObservation, projectName(block));
        }
        suggestionSecondaryThemeName.clear();
        suggestionPrimaryFraction = 1.0;
    }
    suggestionLabel = suggestion.proposedLabel;
    Q_EMIT changed();
}

void TimeBlockInspectorState::adoptRecommendation(const Theme& project)
{
    m_pending.recordExplicitPrimaryDecision(project.id);
    suggestionThemeName = project.name;
    suggestionSecondaryThemeName.clear();
    suggestionPrimaryFraction = 1.0;
    Q_EMIT changed();
}

void TimeBlockInspectorState::recordExplicitPrimaryDecision(const std::optional<QUuid>& projectID)
{
    m_pending.recordExplicitPrimaryDecision(projectID);
    Q_EMIT changed();
}

void TimeBlockInspectorState::confirmSuggestionAllocation(
    const std::optional<QUuid>& primaryID, const std::optional<QUuid>& secondaryID, double primaryFraction)
{
    const auto editable = TimeBlockDetailPresentation::editableThemes(m_store.todayFlow().themes);
    auto nameOf = [&](const std::optional<QUuid>& id) {
        if (!id)
            return QString();
        for (const Theme& theme : editable) {
            if (theme.id == *id)
                return theme.name;
        }
        return QString();
    };
    suggestionThemeName = nameOf(primaryID);
    suggestionSecondaryThemeName = nameOf(secondaryID);
    suggestionPrimaryFraction = secondaryID ? primaryFraction : 1.0;
    Q_EMIT changed();
}

bool TimeBlockInspectorState::acceptPendingSuggestion(const TimeBlock& block)
{
    std::optional<QUuid> finalPrimary;
    for (const Theme& theme : TimeBlockDetailPresentation::editableThemes(m_store.todayFlow().themes)) {
        if (theme.name == suggestionThemeName) {
            finalPrimary = theme.id;
            break;
        }
    }
    const auto trace = m_trace;
    const bool wasExplicit = m_pending.hasExplicitPrimaryDecision;
    const QDateTime now = m_store.now();
    const bool committed = m_store.acceptSuggestion(block.id, suggestionDescription,
        suggestionThemeName.isEmpty() ? std::nullopt : std::optional<QString>(suggestionThemeName), suggestionLabel,
        wasExplicit, m_pending.rejectedCandidateID(finalPrimary),
        suggestionSecondaryThemeName.isEmpty() ? std::nullopt : std::optional<QString>(suggestionSecondaryThemeName),
        suggestionPrimaryFraction, now);
    if (trace && trace->blockID == block.id)
        recordTraceLater(trace->recordingConfirmation(finalPrimary, wasExplicit, committed, now));
    return committed;
}

void TimeBlockInspectorState::rejectBlock(const TimeBlock& block)
{
    if (m_trace && m_trace->blockID == block.id) {
        ProjectRecommendationTrace skipped = *m_trace;
        skipped.action = ProjectRecommendationTrace::Action::skipped;
        skipped.finalProjectID.reset();
        skipped.actionAt = m_store.now();
        recordTraceLater(skipped);
    }
    m_store.settleHiddenBlock(block.id, QStringLiteral("已拒绝"), QStringLiteral("已拒绝"),
        QStringLiteral("已拒绝，这个时间块不再显示。"), QStringLiteral("拒绝"), false);
}

void TimeBlockInspectorState::recordTraceLater(const ProjectRecommendationTrace& trace)
{
    // A task of its own after the action returned; nothing waits for it.
    InspectorStore* store = &m_store;
    QMetaObject::invokeMethod(
        store, [store, trace] { store->recordProjectRecommendationTrace(trace); }, Qt::QueuedConnection);
}
