#include "timeline/recommendation/ProjectSemanticLearner.h"

#include "core/recommendation/ProjectAffinityResolver.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace {

constexpr double threshold = 0.6;
constexpr double prefillScore = 0.8;
constexpr double minimumObservedSeconds = 60;

std::size_t signatureHash(const ProjectAffinitySignature& s)
{
    std::size_t seed = qHashMulti(0, s.evidenceVersion.value_or(-1), s.observedDuration.value_or(-1),
        s.blockDuration.value_or(-1), s.apps.size(), s.labelProbabilities.size());
    for (const auto& token : s.titleSubjects)
        seed = qHashMulti(seed, token.value, token.weight);
    return seed;
}

double coverage(const ProjectAffinitySignature& s)
{
    const double observed = s.observedDuration.value_or(0);
    const double block = s.blockDuration.value_or(0);
    if (!std::isfinite(observed) || !std::isfinite(block) || block <= 0 || observed / block < 0)
        return 0;
    return std::min(observed / block, 1.0);
}

QString subjectText(const QString& key)
{
    const qsizetype separator = key.lastIndexOf(QStringLiteral(" | "));
    return separator < 0 ? key : key.mid(separator + 3);
}

double evidenceWeight(double x)
{
    if (x < threshold)
        return 0;
    const double gap = std::max(1 - x, 0.01);
    return 1 / (gap * gap);
}

std::vector<Theme> eligibleProjects(const std::vector<Theme>& projects)
{
    std::vector<Theme> result;
    for (const Theme& project : projects) {
        if (!project.isArchived && !ProjectAffinityResolver::isExcludedProject(project.name))
            result.push_back(project);
    }
    return result;
}

// The earlier decisions compared with a block: in force, of eligible projects, made no later
// than `before`, not of the block itself; newest first, at most 500.
std::vector<ProjectAffinityObservation> selectCases(const std::vector<ProjectAffinityObservation>& history,
    const std::vector<Theme>& eligible, const QDateTime& before, const std::optional<QUuid>& excludedBlock)
{
    std::set<QUuid> eligibleIDs;
    for (const Theme& project : eligible)
        eligibleIDs.insert(project.id);
    std::vector<ProjectAffinityObservation> candidates;
    for (const auto& observation : history) {
        if (excludedBlock && observation.blockID == *excludedBlock)
            continue;
        if (observation.createdAt > before
            || observation.signature.evidenceVersion != ProjectAffinitySignature::currentEvidenceVersion
            || !eligibleIDs.contains(observation.projectID))
            continue;
        candidates.push_back(observation);
    }
    auto current = ProjectAffinityResolver::currentObservations(candidates);
    std::stable_sort(current.begin(), current.end(),
        [](const ProjectAffinityObservation& a, const ProjectAffinityObservation& b) {
            return a.createdAt > b.createdAt;
        });
    if (current.size() > ProjectSemanticLearner::maximumCases)
        current.resize(ProjectSemanticLearner::maximumCases);
    return current;
}

bool stopped(const std::stop_token& stop) { return stop.stop_requested(); }

// The hot loop of an assessment (every block source against every case source). Four
// independent sums of four lanes; the order of additions is fixed, so a machine gives equal
// results for equal inputs. On x86-64 a copy for AVX2 machines is picked at load time.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
double
dot(const double* a, const double* b, std::size_t n)
{
    typedef double Lanes __attribute__((vector_size(32)));
    Lanes s0 {}, s1 {}, s2 {}, s3 {};
    Lanes x0, x1, x2, x3, y0, y1, y2, y3;
    std::size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        std::memcpy(&x0, a + k, sizeof x0);
        std::memcpy(&x1, a + k + 4, sizeof x1);
        std::memcpy(&x2, a + k + 8, sizeof x2);
        std::memcpy(&x3, a + k + 12, sizeof x3);
        std::memcpy(&y0, b + k, sizeof y0);
        std::memcpy(&y1, b + k + 4, sizeof y1);
        std::memcpy(&y2, b + k + 8, sizeof y2);
        std::memcpy(&y3, b + k + 12, sizeof y3);
        s0 += x0 * y0;
        s1 += x1 * y1;
        s2 += x2 * y2;
        s3 += x3 * y3;
    }
    const Lanes sum = (s0 + s1) + (s2 + s3);
    double result = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    for (; k < n; ++k)
        result += a[k] * b[k];
    return result;
}

} // namespace

ProjectSemanticLearner::ProjectSemanticLearner(
    ProjectSemanticEmbedding& embedding, std::function<void()> yieldPoint)
    : m_embedding(embedding)
    , m_yieldPoint(std::move(yieldPoint))
{
}

void ProjectSemanticLearner::yield()
{
    if (m_yieldPoint)
        m_yieldPoint();
}

void ProjectSemanticLearner::configure(const ProjectLearningConfiguration& configuration)
{
    if (configuration.generation < m_configuration.generation)
        throw ProjectSemanticCacheFailure(ProjectSemanticCacheError::staleGeneration);
    if (!(configuration == m_configuration)) {
        ++m_generation;
        m_representations.clear();
        m_representationIndex.clear();
    }
    m_configuration = configuration;
    m_embedding.configure(configuration);
    if (!(m_configuration == configuration))
        throw ProjectSemanticCacheFailure(ProjectSemanticCacheError::staleGeneration);
}

ProjectSemanticLearner::SourceList ProjectSemanticLearner::sources(
    const ProjectAffinitySignature& signature, std::int64_t generation, const std::stop_token& stop)
{
    static const SourceList none = std::make_shared<const std::vector<Source>>();
    if (generation != m_generation || stopped(stop))
        return none;
    if (signature.evidenceVersion != ProjectAffinitySignature::currentEvidenceVersion)
        return none;
    const std::size_t hash = signatureHash(signature);
    const auto [first, last] = m_representationIndex.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (it->second->signature == signature)
            return it->second->sources;
    }
    const ProjectLearningConfiguration snapshot = m_configuration;
    const double c = coverage(signature);
    std::vector<std::pair<QString, double>> weights;
    for (const auto& [key, weight] : ProjectAffinityResolver::weights(signature))
        weights.emplace_back(key, weight);
    std::stable_sort(
        weights.begin(), weights.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (weights.size() > maximumSources)
        weights.resize(maximumSources);
    std::vector<Source> result;
    for (const auto& [key, weight] : weights) {
        if (stopped(stop) || generation != m_generation)
            return none;
        std::optional<ProjectSemanticVector> vector = m_embedding.vector(subjectText(key), snapshot);
        if (generation != m_generation || stopped(stop))
            return none;
        result.push_back({ key, weight * c, std::move(vector) });
    }
    const SourceList shared = std::make_shared<const std::vector<Source>>(std::move(result));
    m_representations.push_back({ signature, shared });
    m_representationIndex.emplace(hash, std::prev(m_representations.end()));
    if (m_representations.size() > maximumRepresentations) {
        const auto oldest = m_representations.begin();
        const auto [from, to] = m_representationIndex.equal_range(signatureHash(oldest->signature));
        for (auto it = from; it != to; ++it) {
            if (it->second == oldest) {
                m_representationIndex.erase(it);
                break;
            }
        }
        m_representations.erase(oldest);
    }
    return shared;
}

double ProjectSemanticLearner::affinity(
    const std::vector<Source>& a, const std::vector<Source>& b, std::stop_token stop)
{
    if (a.empty() || b.empty())
        return 0;
    std::vector<double> bestA(a.size(), 0.0);
    std::vector<double> bestB(b.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (stopped(stop))
            return 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            double s = 0;
            if (a[i].sourceKey == b[j].sourceKey) {
                s = 1;
            } else if (a[i].vector && b[j].vector && a[i].vector->space == b[j].vector->space
                && a[i].vector->values.size() == b[j].vector->values.size() && !a[i].vector->values.empty()) {
                const auto& x = a[i].vector->values;
                const auto& y = b[j].vector->values;
                s = std::clamp(dot(x.data(), y.data(), x.size()), 0.0, 1.0);
            }
            bestA[i] = std::max(bestA[i], s);
            bestB[j] = std::max(bestB[j], s);
        }
    }
    double left = 0;
    double right = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        left += a[i].weight * bestA[i];
    for (std::size_t j = 0; j < b.size(); ++j)
        right += b[j].weight * bestB[j];
    return std::min(left, right);
}

void ProjectSemanticLearner::prepare(const std::vector<ProjectAffinityObservation>& history,
    const std::vector<Theme>& projects, const ProjectLearningConfiguration& configuration,
    const QDateTime& now, std::stop_token stop)
{
    if (!(configuration == m_configuration) || !configuration.enabled)
        return;
    const std::int64_t g = m_generation;
    const std::vector<ProjectAffinityObservation> current
        = selectCases(history, eligibleProjects(projects), now, std::nullopt);
    for (std::size_t k = 0; k < current.size(); ++k) {
        if (k % 16 == 0)
            yield();
        if (stopped(stop) || m_generation != g || !(m_configuration == configuration)
            || !m_configuration.enabled)
            return;
        sources(current[k].signature, g, stop);
    }
}

ProjectSemanticLearningResult ProjectSemanticLearner::assess(const ProjectAffinitySignature& signature,
    const QUuid& blockID, const std::vector<Theme>& projects,
    const std::vector<ProjectAffinityObservation>& history, const QDateTime& before, std::stop_token stop)
{
    const std::int64_t g = m_generation;
    const std::vector<Theme> eligible = eligibleProjects(projects);
    const std::vector<ProjectAffinityObservation> current = selectCases(history, eligible, before, blockID);

    ProjectSemanticLearningResult result;
    result.eligibleCaseCount = std::int64_t(current.size());
    const SourceList blockList = sources(signature, g, stop);
    const std::vector<Source>& blockSources = *blockList;
    std::set<QString> spaces;
    for (const Source& source : blockSources) {
        if (source.vector) {
            spaces.insert(source.vector->space);
            ++result.embeddedSourceCount;
        } else {
            ++result.unavailableSourceCount;
        }
    }

    std::map<QUuid, double> bestPositive;
    std::map<QUuid, double> bestRejection;
    std::map<QUuid, std::int64_t> positiveCount;
    std::map<QUuid, const ProjectAffinityObservation*> nearestPositive;
    std::map<QUuid, const ProjectAffinityObservation*> nearestRejection;
    for (std::size_t k = 0; k < current.size(); ++k) {
        if (k % 16 == 0)
            yield();
        if (stopped(stop) || m_generation != g)
            break;
        const SourceList caseList = sources(current[k].signature, g, stop);
        const std::vector<Source>& caseSources = *caseList;
        if (stopped(stop) || m_generation != g)
            break;
        for (const Source& source : caseSources) {
            if (source.vector)
                spaces.insert(source.vector->space);
        }
        const double a = affinity(blockSources, caseSources, stop);
        const ProjectAffinityObservation& observation = current[k];
        const QUuid& p = observation.projectID;
        if (observation.source == ProjectAffinityObservationSource::manualSelection) {
            const double best = bestPositive.contains(p) ? bestPositive[p] : 0;
            if (a > best)
                nearestPositive[p] = &observation;
            bestPositive[p] = std::max(best, a);
            if (a >= threshold)
                ++positiveCount[p];
        } else {
            const double best = bestRejection.contains(p) ? bestRejection[p] : 0;
            if (a > best)
                nearestRejection[p] = &observation;
            bestRejection[p] = std::max(best, a);
        }
    }

    double strongest = 0;
    for (const auto& [p, value] : bestPositive)
        strongest = std::max(strongest, value);
    for (const auto& [p, value] : bestRejection)
        strongest = std::max(strongest, value);
    const bool semantic = strongest >= threshold;
    const ProjectAffinityAssessment direct = ProjectAffinityResolver().assessment(signature, eligible, {});
    if (!semantic) {
        for (const auto& diagnostic : direct.diagnostics)
            bestPositive[diagnostic.projectID] = diagnostic.support;
    }
    std::map<QUuid, double> net;
    double total = 0;
    for (const auto& [p, s] : bestPositive) {
        const double r = bestRejection.contains(p) ? bestRejection[p] : 0;
        net[p] = std::max(evidenceWeight(s) - evidenceWeight(r), 0.0);
        total += net[p];
    }
    const double observed = signature.observedDuration.value_or(0);
    const double c = coverage(signature);
    double represented = 0;
    for (const Source& source : blockSources)
        represented += source.weight;
    represented = std::min(represented, 1.0);
    double largestPositive = 0;
    for (const auto& [p, value] : bestPositive)
        largestPositive = std::max(largestPositive, value);
    const bool scorable = signature.evidenceVersion == ProjectAffinitySignature::currentEvidenceVersion
        && observed >= minimumObservedSeconds;

    for (const Theme& project : eligible) {
        const QUuid& p = project.id;
        const double s = bestPositive.contains(p) ? bestPositive[p] : 0;
        const double r = bestRejection.contains(p) ? bestRejection[p] : 0;
        const double n = net.contains(p) ? net[p] : 0;
        ProjectEvidenceAssessment diagnostic;
        diagnostic.projectID = p;
        diagnostic.support = s;
        if (semantic)
            diagnostic.unknown = bestPositive.empty() ? 1 : std::max(1 - largestPositive, 0.0);
        else
            diagnostic.unknown = direct.diagnostics.empty() ? 1 : direct.diagnostics.front().unknown;
        double competing = 0;
        for (const auto& [other, value] : bestPositive) {
            if (other != p)
                competing = std::max(competing, value);
        }
        diagnostic.competing = competing;
        diagnostic.completeness = c;
        const double voteShare = total > 0 ? n / total : 0;
        const double retained = s >= threshold ? n / evidenceWeight(s) : 0;
        diagnostic.score = scorable ? std::min({ s, c, voteShare }) * retained : 0;
        if (r > 0 && diagnostic.score < threshold)
            diagnostic.reason = QStringLiteral("semantic-context-correction");
        else
            diagnostic.reason = semantic ? QStringLiteral("semantic-case-competition")
                                         : QStringLiteral("cold-start-direct-evidence");
        diagnostic.metricSemantics = semantic ? QStringLiteral("whole-case-affinity-v3")
                                              : QStringLiteral("literal-time-coverage-v2");
        diagnostic.representedSourceCoverage = represented;
        if (semantic && nearestPositive.contains(p)) {
            diagnostic.nearestPositiveCaseID = nearestPositive[p]->id;
            diagnostic.positiveCaseUpdatedAt = nearestPositive[p]->createdAt;
        }
        if (nearestRejection.contains(p)) {
            diagnostic.nearestRejectionCaseID = nearestRejection[p]->id;
            diagnostic.rejectionCaseUpdatedAt = nearestRejection[p]->createdAt;
        }
        diagnostic.rejectionAffinity = r;
        diagnostic.voteShare = voteShare;
        result.assessment.diagnostics.push_back(diagnostic);
    }

    const ProjectEvidenceAssessment* best = nullptr;
    for (const auto& diagnostic : result.assessment.diagnostics) {
        if (diagnostic.score < threshold)
            continue;
        if (!best || diagnostic.score > best->score
            || (diagnostic.score == best->score
                && diagnostic.projectID.toString(QUuid::WithoutBraces).toUpper()
                    < best->projectID.toString(QUuid::WithoutBraces).toUpper()))
            best = &diagnostic;
    }
    if (best) {
        result.assessment.recommendations.push_back({ best->projectID, best->score,
            best->score >= prefillScore ? ProjectAffinityRecommendationTier::prefill
                                        : ProjectAffinityRecommendationTier::hint,
            positiveCount.contains(best->projectID) ? positiveCount[best->projectID] : 0 });
    }
    for (const QString& space : spaces)
        result.modelSpaces.append(space);
    return result;
}
