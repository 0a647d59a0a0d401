#pragma once

#include "core/recommendation/ProjectLearningConfiguration.h"
#include "core/recommendation/ProjectSemanticCacheKey.h"
#include "core/recommendation/ProjectSemanticVector.h"
#include "timeline/recommendation/ProjectSemanticEmbedding.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

// A file-system failure of the vector cache (listing, deleting, creating, writing).
struct ProjectSemanticDiskCacheFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keeps sentence vectors across restarts: one binary property list per vector, named after the
// hash of its key, at most `maximumEntries` files and `maximumBytes` bytes, the earliest written
// evicted first. Answers only for the configured generation while learning is on; a larger reset
// generation than the folder's "reset-epoch" empties the folder once. Runs on the learning
// executor; every file operation happens inside the call that needs it. An empty directory
// means the cache never touches the disk. Deletions never follow links.
class ProjectSemanticDiskCache {
public:
    static constexpr std::int64_t maximumEntryBytes = 32768;
    static constexpr std::int64_t maximumDimension = 2048;
    static constexpr std::int64_t defaultMaximumEntries = 10000;
    static constexpr std::int64_t defaultMaximumBytes = 100663296;

    struct Entry {
        ProjectSemanticCacheKey key;
        std::vector<double> values;
    };

    explicit ProjectSemanticDiskCache(QString directory, std::int64_t maximumEntries = defaultMaximumEntries,
        std::int64_t maximumBytes = defaultMaximumBytes);
    // "<data folder>/ProjectSemanticCache", or none when there is no data folder.
    static QString defaultDirectory();

    // Throws ProjectSemanticCacheFailure (staleGeneration, resetIncomplete) or
    // ProjectSemanticDiskCacheFileError when the folder cannot be scanned.
    void configure(const ProjectLearningConfiguration& configuration);
    // Never throw.
    std::optional<ProjectSemanticVector> value(const ProjectSemanticCacheKey& key, std::int64_t generation);
    std::optional<ProjectSemanticVector> uniqueValue(
        const std::vector<ProjectSemanticCacheKey>& keys, std::int64_t generation);
    // Throws ProjectSemanticCacheFailure (staleGeneration, invalidEntry) or
    // ProjectSemanticDiskCacheFileError.
    void store(
        const ProjectSemanticVector& vector, const ProjectSemanticCacheKey& key, std::int64_t generation);

    // Dimension 1 to 2,048, one value per dimension, all finite, of unit length.
    static bool isValidVector(const std::vector<double>& values, std::int64_t dimension);
    static QByteArray encode(const Entry& entry);
    // Binary or XML property lists; none for anything else.
    static std::optional<Entry> decode(const QByteArray& bytes);

    const QString& directory() const { return m_directory; }
    std::int64_t maximumEntries() const { return m_maximumEntries; }
    std::int64_t maximumBytes() const { return m_maximumBytes; }
    bool isReady() const { return m_ready; }
    std::int64_t hits() const { return m_hits; }
    std::int64_t misses() const { return m_misses; }
    std::int64_t failures() const { return m_failures; }
    std::int64_t bytes() const { return m_bytes; }
    // Entry file names, the next to be evicted first.
    const QStringList& order() const { return m_order; }

private:
    QString path(const QString& name) const;
    bool serves(std::int64_t generation) const;
    void resetFolder(std::int64_t resetGeneration);
    void index();
    void remove(const QString& name);
    void evictFirst();
    void write(const QString& name, const QByteArray& bytes);

    QString m_directory;
    std::int64_t m_maximumEntries;
    std::int64_t m_maximumBytes;
    ProjectLearningConfiguration m_configuration = ProjectLearningConfiguration::unloaded();
    QHash<QString, std::int64_t> m_sizes;
    QStringList m_order;
    std::int64_t m_bytes = 0;
    bool m_indexed = false;
    bool m_ready = false;
    std::int64_t m_hits = 0;
    std::int64_t m_misses = 0;
    std::int64_t m_failures = 0;
};
