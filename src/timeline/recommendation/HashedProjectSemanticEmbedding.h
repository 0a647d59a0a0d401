#pragma once

#include "timeline/recommendation/ProjectSemanticEmbedding.h"

#include <QHash>
#include <QStringList>

#include <cstdint>

// The sentence embedding of project learning over the hashed n-gram model: vectors are
// remembered in memory (2,048 texts, the earliest inserted evicted first) until the
// configuration changes. Texts are cut to 256 characters before anything else.
class HashedProjectSemanticEmbedding : public ProjectSemanticEmbedding {
public:
    static constexpr qsizetype maximumCount = 2048;
    static constexpr qsizetype textLimit = 256;

    void configure(const ProjectLearningConfiguration& configuration) override;
    std::optional<ProjectSemanticVector> vector(
        const QString& text, const ProjectLearningConfiguration& configuration) override;

    std::int64_t encodingCount() const { return m_encodingCount; }
    qsizetype cachedCount() const { return m_cache.size(); }

private:
    void remember(const ProjectSemanticVector& vector, const QString& text);

    ProjectLearningConfiguration m_configuration { true, 0, 0 };
    bool m_configured = false;
    std::int64_t m_encodingCount = 0;
    QHash<QString, ProjectSemanticVector> m_cache;
    QStringList m_insertionOrder;
};
