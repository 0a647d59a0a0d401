#include "core/recommendation/ProjectAffinityResolver.h"

#include "core/text/LocalizedTextOrder.h"

#include <QSet>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

bool isIdeographic(char32_t c)
{
    return QChar::script(c) == QChar::Script_Han || c == 0x3006 || c == 0x3007
        || (c >= 0x3021 && c <= 0x3029);
}

qsizetype graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool containsIdeograph(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        if (isIdeographic(c))
            return true;
    }
    return false;
}

QString withoutWhiteSpace(const QString& text)
{
    QString result;
    for (const QChar c : text) {
        if (!c.isSpace())
            result.append(c);
    }
    return result;
}

} // namespace

bool ProjectAffinityResolver::subject(const QString& subject, const QString& name)
{
    const QString compact = withoutWhiteSpace(name);
    const bool ideographic = containsIdeograph(compact);
    if (graphemeCount(compact) < (ideographic ? 2 : 3))
        return false;
    const QStringList components = subject.split(QStringLiteral(" / "));
    if (ideographic) {
        for (const QString& component : components) {
            if (withoutWhiteSpace(component).contains(compact))
                return true;
        }
        return false;
    }
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& component : components) {
        const QStringList parts = component.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QSet<QString> present(parts.begin(), parts.end());
        if (std::all_of(
                words.begin(), words.end(), [&](const QString& word) { return present.contains(word); }))
            return true;
    }
    return false;
}

std::map<QString, double> ProjectAffinityResolver::weights(const ProjectAffinitySignature& signature)
{
    std::map<QString, double> result;
    for (const auto& token : signature.titleSubjects) {
        if (!std::isfinite(token.weight) || token.weight <= 0)
            continue;
        double& weight = result[token.value];
        weight = std::max(weight, std::min(token.weight, 1.0));
    }
    double sum = 0;
    for (const auto& [key, weight] : result)
        sum += weight;
    if (sum > 1) {
        for (auto& [key, weight] : result)
            weight /= sum;
    }
    return result;
}

std::vector<ProjectAffinityObservation> ProjectAffinityResolver::currentObservations(
    const std::vector<ProjectAffinityObservation>& observations)
{
    // Blocks in the order they first appear, so equal inputs give equal outputs.
    std::vector<QUuid> blocks;
    std::unordered_map<QString, std::vector<const ProjectAffinityObservation*>> byBlock;
    for (const auto& observation : observations) {
        auto& list = byBlock[observation.blockID.toString()];
        if (list.empty())
            blocks.push_back(observation.blockID);
        list.push_back(&observation);
    }
    std::vector<ProjectAffinityObservation> result;
    for (const QUuid& block : blocks) {
        const auto& list = byBlock[block.toString()];
        const ProjectAffinityObservation* choice = nullptr;
        for (const auto* observation : list) {
            if (observation->source == ProjectAffinityObservationSource::manualSelection
                && (!choice || observation->createdAt > choice->createdAt))
                choice = observation;
        }
        std::vector<const ProjectAffinityObservation*> rejections;
        for (const auto* observation : list) {
            if (observation->source != ProjectAffinityObservationSource::recommendationRejection)
                continue;
            if (choice && observation->projectID == choice->projectID
                && !(observation->createdAt > choice->createdAt))
                continue;
            rejections.push_back(observation);
        }
        if (choice) {
            const bool rejectedAfter = std::any_of(rejections.begin(), rejections.end(),
                [&](const ProjectAffinityObservation* r) { return r->projectID == choice->projectID; });
            if (!rejectedAfter)
                result.push_back(*choice);
        }
        for (const auto* rejection : rejections)
            result.push_back(*rejection);
    }
    return result;
}

QString ProjectAffinityResolver::normalizedProjectName(const QString& name)
{
    const QString folded = foldedForComparison(name);
    QStringList pieces;
    QString piece;
    for (const char32_t c : folded.toUcs4()) {
        if (QChar::isLetter(c) || QChar::isNumber(c)) {
            piece.append(QString::fromUcs4(&c, 1));
        } else if (!piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces.join(QLatin1Char(' '));
}

bool ProjectAffinityResolver::isExcludedProject(const QString& name)
{
    static const QStringList excluded { QStringLiteral("未归类"), QStringLiteral("杂项"),
        QStringLiteral("分心") };
    return excluded.contains(normalizedProjectName(name));
}

ProjectAffinityAssessment ProjectAffinityResolver::assessment(const ProjectAffinitySignature& signature,
    const std::vector<Theme>& projects, const std::vector<ProjectAffinityObservation>&) const
{
    std::vector<const Theme*> eligible;
    for (const Theme& project : projects) {
        if (!project.isArchived && !isExcludedProject(project.name))
            eligible.push_back(&project);
    }
    const auto positive
        = [](const std::optional<double>& value) { return value && std::isfinite(*value) && *value > 0; };
    if (signature.evidenceVersion != requiredEvidenceVersion || !positive(signature.observedDuration)
        || !positive(signature.blockDuration))
        return {};

    std::vector<QString> names;
    names.reserve(eligible.size());
    for (const Theme* project : eligible)
        names.push_back(normalizedProjectName(project->name));
    std::vector<double> scores(eligible.size(), 0.0);
    for (const auto& [key, weight] : weights(signature)) {
        const qsizetype separator = key.lastIndexOf(QStringLiteral(" | "));
        const QString text = separator < 0 ? key : key.mid(separator + 3);
        std::vector<std::size_t> candidates;
        for (std::size_t i = 0; i < eligible.size(); ++i) {
            if (subject(text, names[i]))
                candidates.push_back(i);
        }
        for (const std::size_t i : candidates)
            scores[i] += weight / double(candidates.size());
    }
    double total = 0;
    for (const double score : scores)
        total += score;
    total = std::min(total, 1.0);
    const double completeness = std::min(*signature.observedDuration / *signature.blockDuration, 1.0);

    ProjectAffinityAssessment result;
    for (std::size_t i = 0; i < eligible.size(); ++i) {
        ProjectEvidenceAssessment diagnostic;
        diagnostic.projectID = eligible[i]->id;
        diagnostic.support = std::min(scores[i], 1.0);
        diagnostic.unknown = std::max(1.0 - total, 0.0);
        diagnostic.competing = std::max(total - diagnostic.support, 0.0);
        diagnostic.completeness = completeness;
        const double representative = std::min(completeness, diagnostic.support);
        if (*signature.observedDuration < minimumObservedSeconds) {
            diagnostic.reason = QStringLiteral("insufficient-observed-duration");
            diagnostic.score = 0;
        } else if (representative < minimumRepresentativeEvidence) {
            diagnostic.reason = QStringLiteral("insufficient-representative-evidence");
            diagnostic.score = representative;
        } else {
            diagnostic.reason = QStringLiteral("representative-evidence");
            diagnostic.score = representative;
        }
        result.diagnostics.push_back(diagnostic);
    }
    const ProjectEvidenceAssessment* best = nullptr;
    for (const auto& diagnostic : result.diagnostics) {
        if (diagnostic.score >= minimumRepresentativeEvidence && (!best || diagnostic.score > best->score))
            best = &diagnostic;
    }
    if (best) {
        result.recommendations.push_back({ best->projectID, best->score,
            best->score >= prefillScore ? ProjectAffinityRecommendationTier::prefill
                                        : ProjectAffinityRecommendationTier::hint,
            0 });
    }
    return result;
}
