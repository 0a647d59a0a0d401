#pragma once

#include "core/visual/VisualIdentityEvidence.h"

#include <QDateTime>
#include <QImage>
#include <QLoggingCategory>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcVisualDiagnosticsMemory)

enum class VisualEvidenceDecision { noCandidate = 0, awaitingConfirmation = 1, confirmed = 2 };
QString visualDecisionText(VisualEvidenceDecision decision);

enum class VisualDiagnosticCleanupStatus { notRequired, removed, failed };

struct VisualEvidencePreview {
    QUuid id;
    QUuid eventID;
    QString sourceApp;
    std::optional<VisualIdentityEvidence> evidence;
    VisualEvidenceDecision decision = VisualEvidenceDecision::noCandidate;
    QDateTime eventStartedAt;
    QDateTime capturedAt;
    QImage image;
    qint64 byteCost = 1;
};

// What the on-device analysis saw and decided, in memory only: at most 8 previews and
// 48 MiB of pixels, at most 3 per event. Main thread only.
class VisualEvidencePreviewStore : public QObject {
    Q_OBJECT

public:
    // Removes one folder; throws std::system_error (or anything) when it cannot.
    using RemoveDirectory = std::function<void(const QString& path)>;

    VisualEvidencePreviewStore(int capacity, qint64 byteCapacity, std::optional<QString> legacyDirectory,
        RemoveDirectory removeLegacyDirectory = {}, QObject* parent = nullptr);

    // Made on first use with 8 previews, 48 MiB and the default legacy folder.
    static VisualEvidencePreviewStore& shared();
    // "<XDG data>/Pallamo/VisualDiagnostics", or nothing without a data folder.
    static std::optional<QString> defaultDirectoryPath();
    // Removes a folder with its contents; a symbolic link is unlinked, never followed.
    static void removeWithoutFollowingLinks(const QString& path);

    void record(const QUuid& eventID, const QString& sourceApp, const std::optional<VisualIdentityEvidence>& evidence,
        VisualEvidenceDecision decision, const QDateTime& eventStartedAt, const QDateTime& capturedAt,
        const QImage& image);

    const std::vector<VisualEvidencePreview>& previews() const { return m_previews; }
    VisualDiagnosticCleanupStatus cleanupStatus() const { return m_cleanupStatus; }
    qint64 totalByteCost() const;
    int capacity() const { return m_capacity; }
    qint64 byteCapacity() const { return m_byteCapacity; }

Q_SIGNALS:
    void previewsChanged();

private:
    void removeLegacy(const QString& path, const RemoveDirectory& remove);

    std::vector<VisualEvidencePreview> m_previews;
    VisualDiagnosticCleanupStatus m_cleanupStatus = VisualDiagnosticCleanupStatus::notRequired;
    int m_capacity;
    qint64 m_byteCapacity;
};
