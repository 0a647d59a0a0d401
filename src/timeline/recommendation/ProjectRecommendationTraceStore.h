#pragma once

#include "core/recommendation/ProjectLearningConfiguration.h"
#include "core/recommendation/ProjectRecommendationTrace.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

// What the trace folder holds for one configuration.
struct ProjectEvaluationSnapshot {
    std::vector<ProjectRecommendationTrace> traces;
    std::int64_t unreadableTraceCount = 0;
    std::int64_t generation = 0;
};

struct ProjectRecommendationTraceStoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keeps the recommendation traces, one JSON file per trace (at most `maximumCount`), and
// attaches the user's final project to them. Best effort: record and label writes log a failure
// and never pass it on; only configure reports one. Runs on the learning trace executor; every
// file operation happens inside the call that needs it. The folder lies only under the user's
// own data folder (0700, files 0600); without a folder the store is not enabled. Deletions
// never follow links.
class ProjectRecommendationTraceStore {
public:
    static constexpr int defaultMaximumCount = 200;

    // An empty `directory` disables the store.
    explicit ProjectRecommendationTraceStore(QString directory, int maximumCount = defaultMaximumCount);
    // "<data folder>/ProjectRecommendationTraces", or none.
    static QString defaultDirectory();

    // Throws ProjectRecommendationTraceStoreError when the folder cannot be brought into line.
    void configure(const ProjectLearningConfiguration& configuration);
    void record(ProjectRecommendationTrace trace);
    void recordPrimaryDecision(const QUuid& blockID, const std::optional<QUuid>& projectID,
        const QDateTime& at, std::int64_t generation);
    // Throws when storage is not ready for exactly this configuration or cannot be listed.
    ProjectEvaluationSnapshot evaluationSnapshot(const ProjectLearningConfiguration& configuration) const;

    bool isEnabled() const { return m_enabled; }
    bool isStorageReady() const { return m_storageReady; }
    const ProjectLearningConfiguration& configuration() const { return m_configuration; }
    const QString& directory() const { return m_directory; }

    static std::optional<ProjectEvaluationLabel> latest(const std::optional<ProjectEvaluationLabel>& first,
        const std::optional<ProjectEvaluationLabel>& second);

private:
    QString filePath(const QUuid& id) const;
    void write(const ProjectRecommendationTrace& trace) const;
    ProjectRecommendationTrace read(const QString& path) const;
    QStringList traceFiles() const;
    void prune(const QString& justWritten) const;
    void recordOrThrow(ProjectRecommendationTrace trace);

    bool m_enabled = false;
    QString m_directory;
    int m_maximumCount = defaultMaximumCount;
    ProjectLearningConfiguration m_configuration { true, 0, 0 };
    bool m_storageReady = true;
};
