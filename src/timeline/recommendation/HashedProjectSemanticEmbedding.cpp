#include "timeline/recommendation/HashedProjectSemanticEmbedding.h"

#include "core/recommendation/HashedNgramSentenceModel.h"

namespace Model = HashedNgramSentenceModel;

void HashedProjectSemanticEmbedding::configure(const ProjectLearningConfiguration& configuration)
{
    if (configuration.generation < m_configuration.generation)
        throw ProjectSemanticCacheFailure(ProjectSemanticCacheError::staleGeneration);
    if (!(configuration == m_configuration)) {
        m_cache.clear();
        m_insertionOrder.clear();
    }
    m_configuration = configuration;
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
        } catch (const ProjectSemanticCacheFailure&) {
            return std::nullopt;
        }
    }
    const QString cut = text.left(textLimit);
    if (cut.isEmpty())
        return std::nullopt;
    if (const auto found = m_cache.constFind(cut); found != m_cache.constEnd())
        return *found;
    const std::optional<QString> language = Model::language(cut);
    if (!language)
        return std::nullopt;
    ++m_encodingCount;
    const ProjectSemanticVector vector(Model::space(*language), Model::encode(cut));
    remember(vector, cut);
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
