#include "timeline/recommendation/ProjectRecommendationTraceStore.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(traceLog, "app.pallamo.ProjectRecommendationTrace")

const QString epochName = QStringLiteral("reset-epoch");

[[noreturn]] void fail(const char* what) { throw ProjectRecommendationTraceStoreError(what); }

QByteArray readSmallFile(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("unreadable file");
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        fail("file too large");
    return bytes;
}

void writeAtomically(const QString& path, const QByteArray& bytes)
{
    const PrivateFiles::Written written = PrivateFiles::writeFile(path, bytes);
    if (written.outcome == PrivateFiles::WriteOutcome::linked)
        fail("linked file");
    if (!written)
        fail("write failed");
}

bool isTraceFile(const QFileInfo& info)
{
    return info.suffix() == QLatin1String("json") && info.isFile() && !info.isSymLink();
}

// A missing time counts as the distant future.
bool presentedBefore(const ProjectRecommendationTrace& a, const ProjectRecommendationTrace& b)
{
    if (!a.evaluationPresentedAt)
        return false;
    if (!b.evaluationPresentedAt)
        return true;
    return *a.evaluationPresentedAt < *b.evaluationPresentedAt;
}

} // namespace

ProjectRecommendationTraceStore::ProjectRecommendationTraceStore(QString directory, int maximumCount)
    : m_enabled(!directory.isEmpty())
    , m_directory(std::move(directory))
    , m_maximumCount(std::max(maximumCount, 1))
{
}

QString ProjectRecommendationTraceStore::defaultDirectory()
{
    const QString base = PrivateFiles::applicationDataDirectory();
    return base.isEmpty() ? QString() : base + QStringLiteral("/ProjectRecommendationTraces");
}

std::optional<ProjectEvaluationLabel> ProjectRecommendationTraceStore::latest(
    const std::optional<ProjectEvaluationLabel>& first, const std::optional<ProjectEvaluationLabel>& second)
{
    if (!first)
        return second;
    if (!second)
        return first;
    return second->committedAt > first->committedAt ? second : first;
}

QString ProjectRecommendationTraceStore::filePath(const QUuid& id) const
{
    return m_directory + QLatin1Char('/') + id.toString(QUuid::WithoutBraces).toUpper()
        + QStringLiteral(".json");
}

void ProjectRecommendationTraceStore::configure(const ProjectLearningConfiguration& configuration)
{
    if (configuration.generation < m_configuration.generation)
        return;
    m_configuration = configuration;
    m_storageReady = false;
    if (!m_enabled) {
        m_storageReady = true;
        return;
    }
    std::int64_t epoch = 0;
    const QString epochPath = m_directory + QLatin1Char('/') + epochName;
    const QFileInfo epochInfo(epochPath);
    if (epochInfo.exists() || epochInfo.isSymLink()) {
        if (epochInfo.isSymLink() || !epochInfo.isFile())
            fail("reset epoch is not a file");
        const QByteArray bytes = readSmallFile(epochPath, 64);
        bool ok = false;
        epoch = bytes.trimmed().toLongLong(&ok);
        if (!ok)
            fail("reset epoch unreadable");
    }
    if (epoch > configuration.generation)
        fail("reset epoch ahead of the configuration");
    if (epoch < configuration.resetGeneration) {
        if (QFileInfo(m_directory).isDir()) {
            for (const QString& path : traceFiles()) {
                if (!QFile::remove(path))
                    fail("purge failed");
            }
        }
        if (!PrivateFiles::ensureDirectory(m_directory))
            fail("folder not created");
        writeAtomically(epochPath, QByteArray::number(qint64(configuration.resetGeneration)));
    }
    m_storageReady = true;
}

QStringList ProjectRecommendationTraceStore::traceFiles() const
{
    QDir dir(m_directory);
    if (!dir.exists())
        return {};
    QStringList result;
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& info : entries) {
        if (isTraceFile(info))
            result.append(info.filePath());
    }
    return result;
}

ProjectRecommendationTrace ProjectRecommendationTraceStore::read(const QString& path) const
{
    const QByteArray bytes = readSmallFile(path, 4 * 1024 * 1024);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        fail("trace undecodable");
    try {
        return ProjectRecommendationTrace::fromJson(document.object());
    } catch (const std::exception&) {
        fail("trace undecodable");
    }
}

void ProjectRecommendationTraceStore::write(const ProjectRecommendationTrace& trace) const
{
    // QJsonDocument writes object keys sorted.
    writeAtomically(filePath(trace.id), QJsonDocument(trace.toJson()).toJson(QJsonDocument::Indented));
}

ProjectEvaluationSnapshot ProjectRecommendationTraceStore::evaluationSnapshot(
    const ProjectLearningConfiguration& configuration) const
{
    if (!m_storageReady || !(configuration == m_configuration))
        fail("storage not ready");
    ProjectEvaluationSnapshot snapshot;
    snapshot.generation = configuration.generation;
    if (!m_enabled)
        return snapshot;
    for (const QString& path : traceFiles()) {
        if (!QFileInfo::exists(path))
            continue;
        try {
            snapshot.traces.push_back(read(path));
        } catch (const std::exception&) {
            ++snapshot.unreadableTraceCount;
        }
    }
    return snapshot;
}

void ProjectRecommendationTraceStore::prune(const QString& justWritten) const
{
    QDir dir(m_directory);
    QFileInfoList entries;
    for (const QFileInfo& info :
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (isTraceFile(info))
            entries.append(info);
    }
    // The trace just written is the newest even when an earlier one shares its timestamp.
    std::stable_sort(entries.begin(), entries.end(), [&](const QFileInfo& a, const QFileInfo& b) {
        const bool aJust = a.absoluteFilePath() == justWritten;
        const bool bJust = b.absoluteFilePath() == justWritten;
        if (aJust != bJust)
            return aJust;
        const QDateTime left = a.lastModified();
        const QDateTime right = b.lastModified();
        if (!left.isValid())
            return false;
        if (!right.isValid())
            return true;
        return left > right;
    });
    for (qsizetype i = m_maximumCount; i < entries.size(); ++i) {
        if (!QFile::remove(entries[i].filePath()))
            fail("prune failed");
    }
}

void ProjectRecommendationTraceStore::record(ProjectRecommendationTrace trace)
{
    if (!m_enabled || !m_storageReady || !m_configuration.enabled
        || trace.learningGeneration.value_or(0) != m_configuration.generation)
        return;
    try {
        recordOrThrow(std::move(trace));
    } catch (const std::exception&) {
        qCCritical(traceLog) << "Project recommendation diagnostic write failed; product state is unchanged.";
    }
}

void ProjectRecommendationTraceStore::recordOrThrow(ProjectRecommendationTrace trace)
{
    if (!trace.evaluationPresentedAt) {
        trace.evaluationPair.reset();
        trace.evaluationLabel.reset();
    }
    if (!PrivateFiles::ensureDirectory(m_directory))
        fail("folder not created");
    const QString path = filePath(trace.id);
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) {
        if (!isTraceFile(existing))
            fail("trace path is not a file");
        const ProjectRecommendationTrace stored = read(path);
        trace.evaluationPair = stored.evaluationPair;
        trace.evaluationPresentedAt = stored.evaluationPresentedAt;
        trace.evaluationLabel = latest(stored.evaluationLabel, trace.evaluationLabel);
        if (stored.actionAt && (!trace.actionAt || *trace.actionAt < *stored.actionAt))
            return;
    } else if (trace.evaluationPair) {
        const ProjectEvaluationSnapshot snapshot = evaluationSnapshot(m_configuration);
        const ProjectRecommendationTrace* earliest = nullptr;
        for (const auto& candidate : snapshot.traces) {
            if (candidate.blockID != trace.blockID || !candidate.evaluationPair
                || candidate.evaluationPair->version != trace.evaluationPair->version)
                continue;
            if (!earliest || presentedBefore(candidate, *earliest))
                earliest = &candidate;
        }
        if (earliest) {
            ProjectRecommendationTrace stored = *earliest;
            if (presentedBefore(trace, stored)) {
                trace.evaluationLabel = latest(stored.evaluationLabel, trace.evaluationLabel);
                stored.evaluationPair.reset();
                stored.evaluationLabel.reset();
            } else {
                stored.evaluationLabel = latest(stored.evaluationLabel, trace.evaluationLabel);
                trace.evaluationPair.reset();
                trace.evaluationLabel.reset();
            }
            write(stored);
        }
    }
    write(trace);
    prune(QFileInfo(filePath(trace.id)).absoluteFilePath());
}

void ProjectRecommendationTraceStore::recordPrimaryDecision(
    const QUuid& blockID, const std::optional<QUuid>& projectID, const QDateTime& at, std::int64_t generation)
{
    if (!m_enabled || !m_storageReady || !m_configuration.enabled || generation != m_configuration.generation)
        return;
    try {
        const ProjectEvaluationSnapshot snapshot = evaluationSnapshot(m_configuration);
        for (ProjectRecommendationTrace trace : snapshot.traces) {
            if (trace.blockID != blockID || !trace.evaluationPair || !trace.evaluationPresentedAt
                || *trace.evaluationPresentedAt > at)
                continue;
            trace.evaluationLabel = latest(trace.evaluationLabel, ProjectEvaluationLabel { projectID, at });
            write(trace);
        }
    } catch (const std::exception&) {
        qCCritical(traceLog) << "Project evaluation label write failed; product state is unchanged.";
    }
}
