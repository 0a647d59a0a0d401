#include "timeline/recommendation/HashedProjectSemanticEmbedding.h"

#include "core/text/PerceivedCharacters.h"

#include "core/recommendation/HashedNgramSentenceModel.h"

#include <algorithm>
#include <cmath>

namespace Model = HashedNgramSentenceModel;

namespace {

// The hashed model serves both languages, so both are always loaded.
const QStringList loadedLanguages { QStringLiteral("en"), QStringLiteral("zh-Hans") };

} // namespace

HashedProjectSemanticEmbedding::HashedProjectSemanticEmbedding(
    ProjectSemanticDiskCache* diskCache, std::function<void()> yieldPoint)
    : m_ownDiskCache(diskCache ? nullptr : std::make_unique<ProjectSemanticDiskCache>(QString()))
    , m_diskCache(diskCache ? diskCache : m_ownDiskCache.get())
    , m_yieldPoint(std::move(yieldPoint))
{
}

ProjectSemanticCacheKey HashedProjectSemanticEmbedding::diskKey(const QString& cut, const QString& language)
{
    return { ProjectSemanticCacheKey::hash(cut.toUtf8()),
        { Model::space(language), Model::dimension, encodingVersion, evidenceVersion } };
}

void HashedProjectSemanticEmbedding::yield()
{
    if (m_yieldPoint)
        m_yieldPoint();
}

bool HashedProjectSemanticEmbedding::stillCurrent(const ProjectLearningConfiguration& configuration) const
{
    return m_configuration.enabled && m_configuration.generation == configuration.generation
        && m_configuration.resetGeneration == configuration.resetGeneration;
}

void HashedProjectSemanticEmbedding::configure(const ProjectLearningConfiguration& configuration)
{
    if (configuration.generation < m_configuration.generation)
        throw ProjectSemanticCacheFailure(ProjectSemanticCacheError::staleGeneration);
    if (!(configuration == m_configuration)) {
        m_cache.clear();
        m_insertionOrder.clear();
    }
    m_configuration = configuration;
    m_configured = false;
    try {
        m_diskCache->configure(configuration);
    } catch (const ProjectSemanticCacheFailure& failure) {
        ++m_cacheFailureCount;
        if (failure.error == ProjectSemanticCacheError::resetIncomplete
            || failure.error == ProjectSemanticCacheError::staleGeneration)
            throw;
    } catch (...) {
        // A folder that cannot be scanned leaves the disk cache answering misses.
        ++m_cacheFailureCount;
    }
    yield();
    if (!(m_configuration == configuration))
        throw ProjectSemanticCacheFailure(ProjectSemanticCacheError::staleGeneration);
    m_configured = true;
}

std::optional<ProjectSemanticVector> HashedProjectSemanticEmbedding::vector(
    const QString& text, const ProjectLearningConfiguration& configuration)
{
    if (!(configuration == m_configuration) || !configuration.enabled)
        return std::nullopt;
    if (!m_configured) {
        try {
            configure(configuration);
        } catch (...) {
            return std::nullopt;
        }
    }
    // Characters as the user sees them: a cut inside a pair of code units would hash a lone half.
    const QString cut = PerceivedCharacters::prefix(text, textLimit);
    if (cut.isEmpty())
        return std::nullopt;
    if (const auto found = m_cache.constFind(cut); found != m_cache.constEnd())
        return *found;

    // After each wait: the configuration, then what other work may have remembered meanwhile.
    const auto afterWait = [&](const std::optional<ProjectSemanticVector>& fromDisk)
        -> std::optional<std::optional<ProjectSemanticVector>> {
        if (!stillCurrent(configuration))
            return std::optional<ProjectSemanticVector>();
        if (const auto found = m_cache.constFind(cut); found != m_cache.constEnd())
            return std::optional<ProjectSemanticVector>(*found);
        if (fromDisk) {
            remember(*fromDisk, cut);
            return fromDisk;
        }
        return std::nullopt;
    };

    std::vector<ProjectSemanticCacheKey> candidates;
    for (const QString& language : loadedLanguages)
        candidates.push_back(diskKey(cut, language));
    const std::optional<ProjectSemanticVector> unique
        = m_diskCache->uniqueValue(candidates, configuration.generation);
    yield();
    if (const auto answer = afterWait(unique))
        return *answer;

    const std::optional<QString> language = Model::language(cut);
    if (!language || !loadedLanguages.contains(*language))
        return std::nullopt;
    const ProjectSemanticCacheKey key = diskKey(cut, *language);
    const std::optional<ProjectSemanticVector> stored = m_diskCache->value(key, configuration.generation);
    yield();
    if (const auto answer = afterWait(stored))
        return *answer;

    ++m_encodingCount;
    std::vector<double> raw = Model::encode(cut);
    if (!std::all_of(raw.begin(), raw.end(), [](double v) { return std::isfinite(v); }))
        return std::nullopt;
    const ProjectSemanticVector vector(Model::space(*language), std::move(raw));
    remember(vector, cut);
    try {
        m_diskCache->store(vector, key, configuration.generation);
    } catch (...) {
        ++m_cacheFailureCount;
    }
    yield();
    if (!stillCurrent(configuration))
        return std::nullopt;
    return vector;
}

void HashedProjectSemanticEmbedding::remember(const ProjectSemanticVector& vector, const QString& text)
{
    if (!m_cache.contains(text))
        m_insertionOrder.append(text);
    m_cache.insert(text, vector);
    if (m_insertionOrder.size() > maximumCount)
        m_cache.remove(m_insertionOrder.takeFirst());
}
