#pragma once

#include "timeline/recommendation/ProjectSemanticDiskCache.h"
#include "timeline/recommendation/ProjectSemanticEmbedding.h"

#include <QHash>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// The sentence embedding of project learning over the hashed n-gram model. Vectors are
// remembered in memory (2,048 texts, the earliest inserted evicted first) until the
// configuration changes, and on disk through the vector cache. Texts are cut to 256 characters
// before anything else. Lookups go from cheap to dear: memory, the disk under every model, the
// language, the disk under that language's model, and only then the encoder. Every wait on the
// disk cache is a yield point; each is followed by a check that the configuration still holds.
class HashedProjectSemanticEmbedding : public ProjectSemanticEmbedding {
public:
    static constexpr qsizetype maximumCount = 2048;
    static constexpr qsizetype textLimit = 256;
    static constexpr std::int64_t encodingVersion = 1;
    static constexpr std::int64_t evidenceVersion = 2;

    // Without a disk cache, vectors are kept in memory only.
    explicit HashedProjectSemanticEmbedding(
        ProjectSemanticDiskCache* diskCache = nullptr, std::function<void()> yieldPoint = {});

    void configure(const ProjectLearningConfiguration& configuration) override;
    std::optional<ProjectSemanticVector> vector(
        const QString& text, const ProjectLearningConfiguration& configuration) override;

    // The disk cache key of a text already cut to 256 characters under one language's model.
    static ProjectSemanticCacheKey diskKey(const QString& cut, const QString& language);

    std::int64_t encodingCount() const { return m_encodingCount; }
    std::int64_t cacheFailureCount() const { return m_cacheFailureCount; }
    qsizetype cachedCount() const { return m_cache.size(); }

private:
    void remember(const ProjectSemanticVector& vector, const QString& text);
    void yield();
    bool stillCurrent(const ProjectLearningConfiguration& configuration) const;

    std::unique_ptr<ProjectSemanticDiskCache> m_ownDiskCache;
    ProjectSemanticDiskCache* m_diskCache;
    std::function<void()> m_yieldPoint;
    ProjectLearningConfiguration m_configuration { true, 0, 0 };
    bool m_configured = false;
    std::int64_t m_encodingCount = 0;
    std::int64_t m_cacheFailureCount = 0;
    QHash<QString, ProjectSemanticVector> m_cache;
    QStringList m_insertionOrder;
};
