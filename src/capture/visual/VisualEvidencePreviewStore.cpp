#include "capture/visual/VisualEvidencePreviewStore.h"
#include "core/IdentifierSource.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcVisualDiagnosticsMemory, "com.rostelm.keltari.PALLAMO_VISUAL_DIAGNOSTICS_PUBLIC_MEMORY_V1")

namespace {

constexpr qint64 maxCost = std::numeric_limits<qint64>::max();

bool isSymbolicLink(const QString& path, bool* exists)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (exists)
            *exists = false;
        return false;
    }
    if (exists)
        *exists = true;
    return S_ISLNK(info.st_mode);
}

} // namespace

QString visualDecisionText(VisualEvidenceDecision decision)
{
    switch (decision) {
    case VisualEvidenceDecision::noCandidate:
        return QStringLiteral("no_candidate");
    case VisualEvidenceDecision::awaitingConfirmation:
        return QStringLiteral("awaiting_confirmation");
    case VisualEvidenceDecision::confirmed:
        return QStringLiteral("confirmed");
    }
    return {};
}

VisualEvidencePreviewStore::VisualEvidencePreviewStore(int capacity, qint64 byteCapacity,
    std::optional<QString> legacyDirectory, RemoveDirectory removeLegacyDirectory, QObject* parent)
    : QObject(parent)
    , m_capacity(std::max(capacity, 1))
    , m_byteCapacity(std::max<qint64>(byteCapacity, 1))
{
    if (legacyDirectory)
        removeLegacy(*legacyDirectory, removeLegacyDirectory ? removeLegacyDirectory : RemoveDirectory(removeWithoutFollowingLinks));
}

VisualEvidencePreviewStore& VisualEvidencePreviewStore::shared()
{
    static VisualEvidencePreviewStore* store = new VisualEvidencePreviewStore(8, 50'331'648, defaultDirectoryPath());
    return *store;
}

std::optional<QString> VisualEvidencePreviewStore::defaultDirectoryPath()
{
    const QString base = PrivateFiles::applicationDataDirectory();
    if (base.isEmpty())
        return std::nullopt;
    return QDir(base).filePath(QStringLiteral("VisualDiagnostics"));
}

void VisualEvidencePreviewStore::removeWithoutFollowingLinks(const QString& path)
{
    bool exists = false;
    if (isSymbolicLink(path, &exists)) {
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            throw std::system_error(errno, std::generic_category());
        return;
    }
    if (!exists)
        throw std::system_error(ENOENT, std::generic_category());
    // Qt removes links inside the folder as links; it never descends through them.
    if (!QDir(path).removeRecursively())
        throw std::system_error(EACCES, std::generic_category());
}

void VisualEvidencePreviewStore::removeLegacy(const QString& path, const RemoveDirectory& remove)
{
    const QFileInfo info(path);
    const QString parent = info.absolutePath();
    bool parentExists = false;
    if (info.fileName() != QLatin1String("VisualDiagnostics") || path.isEmpty()
        || isSymbolicLink(parent, &parentExists)) {
        m_cleanupStatus = VisualDiagnosticCleanupStatus::failed;
        qCCritical(lcVisualDiagnosticsMemory) << "Legacy diagnostic cleanup failed";
        return;
    }
    try {
        remove(path);
        m_cleanupStatus = VisualDiagnosticCleanupStatus::removed;
    } catch (const std::system_error& error) {
        if (error.code().value() == ENOENT) {
            m_cleanupStatus = VisualDiagnosticCleanupStatus::notRequired;
            return;
        }
        m_cleanupStatus = VisualDiagnosticCleanupStatus::failed;
        qCCritical(lcVisualDiagnosticsMemory) << "Legacy diagnostic cleanup failed";
    } catch (...) {
        m_cleanupStatus = VisualDiagnosticCleanupStatus::failed;
        qCCritical(lcVisualDiagnosticsMemory) << "Legacy diagnostic cleanup failed";
    }
}

qint64 VisualEvidencePreviewStore::totalByteCost() const
{
    qint64 total = 0;
    for (const auto& preview : m_previews) {
        if (preview.byteCost > maxCost - total)
            return maxCost;
        total += preview.byteCost;
    }
    return total;
}

void VisualEvidencePreviewStore::record(const QUuid& eventID, const QString& sourceApp,
    const std::optional<VisualIdentityEvidence>& evidence, VisualEvidenceDecision decision,
    const QDateTime& eventStartedAt, const QDateTime& capturedAt, const QImage& image)
{
    std::vector<size_t> ofEvent;
    for (size_t i = 0; i < m_previews.size(); ++i) {
        if (m_previews[i].eventID == eventID)
            ofEvent.push_back(i);
    }
    if (ofEvent.size() >= 3) {
        const auto lower = std::find_if(ofEvent.begin(), ofEvent.end(),
            [&](size_t i) { return static_cast<int>(m_previews[i].decision) < static_cast<int>(decision); });
        if (lower == ofEvent.end())
            return;
        m_previews.erase(m_previews.begin() + static_cast<std::ptrdiff_t>(*lower));
    }
    VisualEvidencePreview preview;
    preview.id = randomIdentifier();
    preview.eventID = eventID;
    preview.sourceApp = sourceApp;
    preview.evidence = evidence;
    preview.decision = decision;
    preview.eventStartedAt = eventStartedAt;
    preview.capturedAt = capturedAt;
    preview.image = image;
    const qint64 perRow = image.bytesPerLine();
    const qint64 height = image.height();
    qint64 cost = 0;
    if (perRow > 0 && height > 0)
        cost = perRow > maxCost / height ? maxCost : perRow * height;
    preview.byteCost = std::max<qint64>(cost, 1);
    m_previews.push_back(std::move(preview));
    while (!m_previews.empty()
        && (static_cast<qint64>(m_previews.size()) > m_capacity || totalByteCost() > m_byteCapacity))
        m_previews.erase(m_previews.begin());
    Q_EMIT previewsChanged();
}
