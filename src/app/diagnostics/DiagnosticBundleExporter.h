#pragma once

#include "core/IdentifierSource.h"
#include "core/diagnostics/RuntimeDiagnostics.h"

#include <QFuture>
#include <QTimeZone>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

struct sqlite3;

// A failed diagnostic export, with the text the settings page shows.
class DiagnosticBundleExportError : public std::runtime_error {
public:
    enum class Kind { sqlite, archive, partialCannotReplaceExisting, fileSystem };
    DiagnosticBundleExportError(Kind kind, QString text = {});
    Kind kind() const { return m_kind; }
    const QString& text() const { return m_text; }
    QString description() const;

private:
    Kind m_kind;
    QString m_text;
};

// What a package covers: one time-flow day [start, end), or the whole database.
struct DiagnosticPackageScope {
    enum class Kind { selectedDay, complete };
    Kind kind = Kind::complete;
    QDateTime start;
    QDateTime end;
    static DiagnosticPackageScope complete() { return {}; }
    static DiagnosticPackageScope selectedDay(QDateTime start, QDateTime end)
    {
        return { Kind::selectedDay, std::move(start), std::move(end) };
    }
    friend bool operator==(const DiagnosticPackageScope&, const DiagnosticPackageScope&) = default;
};

enum class DiagnosticDatabaseStatus { included, missing, unavailable };
QString diagnosticDatabaseStatusText(DiagnosticDatabaseStatus status);

struct DiagnosticBundleMetadata {
    int formatVersion = 3;
    QString packageKind; // "complete" or "normal"
    QDateTime exportedAt;
    QString appVersion;
    QString appBuild;
    QString bundleIdentifier;
    QString macOSVersion; // the system's version text; the key keeps its stored name
    QString architecture;
    QStringList includedFiles;
    QStringList excludedData;
    std::optional<QDateTime> selectedRangeStart;
    std::optional<QDateTime> selectedRangeEnd;
    std::optional<DiagnosticDatabaseStatus> databaseStatus;
    std::optional<QString> timezone;

    // Pretty-printed, sorted keys, dates with whole seconds.
    QByteArray toJsonBytes() const;
};

// The end of an export run in the background: a status, or the failure.
struct DiagnosticExportOutcome {
    std::optional<DiagnosticDatabaseStatus> status;
    std::optional<DiagnosticBundleExportError> error;
};

// Writes one zip troubleshooting package: version facts, a Chinese README, the runtime
// event log and, when it can be made, a copy of the database (whole, or reduced to one
// day). Never replaces an existing file with a package that lacks the database. Runs off
// the main thread; nothing is uploaded.
class DiagnosticBundleExporter {
public:
    // (source folder, destination file) -> a zip whose one top entry is the folder.
    using Archive = std::function<void(const QString& sourceFolder, const QString& destination)>;

    struct Facts {
        QString appVersion;
        QString appBuild;
        QString bundleIdentifier;
        QString systemVersion;
        QString architecture;
        std::optional<QString> timezone;
        static Facts current();
    };

    // `databasePath` none: the store's default location. `stagingRoot` none: the data
    // folder. `now` stamps the package.
    DiagnosticBundleExporter(std::optional<QString> databasePath, DiagnosticPackageScope scope, Facts facts,
        std::shared_ptr<RuntimeDiagnostics> diagnostics, QDateTime now,
        std::optional<QString> stagingRoot = std::nullopt);

    // "Pallamo-Complete-Diagnostic-20261217-094500.zip" in `zone`'s local time.
    static QString suggestedFileName(
        const DiagnosticPackageScope& scope, const QDateTime& now, const QTimeZone& zone);
    static QString suggestedFileName(const DiagnosticPackageScope& scope, const QDateTime& now)
    {
        return suggestedFileName(scope, now, QTimeZone::systemTimeZone());
    }
    static DiagnosticBundleMetadata metadata(
        const DiagnosticPackageScope& scope, const Facts& facts, const QDateTime& now);

    // Blocks until the zip is at `destination`. Throws DiagnosticBundleExportError.
    DiagnosticDatabaseStatus exportTo(const QString& destination) const;
    // The same on a pool thread; the main thread stays free.
    QFuture<DiagnosticExportOutcome> exportInBackground(const QString& destination) const;

    QString readme(DiagnosticDatabaseStatus status) const;
    const DiagnosticBundleMetadata& preparedMetadata() const { return m_metadata; }
    const std::optional<QString>& databasePath() const { return m_databasePath; }
    void setArchive(Archive archive) { m_archive = std::move(archive); }
    void setIdentifierSource(IdentifierSource source) { m_newID = std::move(source); }
    const QString& stagingRoot() const { return m_stagingRoot; }
    // The folder staging folders are made in: "<XDG data>/Pallamo/DiagnosticStaging".
    static QString defaultStagingRoot();
    // libzip; its error text becomes the archive failure.
    static void archiveWithZip(const QString& sourceFolder, const QString& destination);

    // The database copy (through SQLite's online backup) and its reduction to one day.
    // Throw DiagnosticBundleExportError of kind sqlite.
    static void backupDatabase(const QString& source, const QString& copy);
    static void limitSnapshot(const QString& copy, const QDateTime& start, const QDateTime& end);

private:
    std::optional<QString> m_databasePath;
    DiagnosticPackageScope m_scope;
    DiagnosticBundleMetadata m_metadata;
    std::shared_ptr<RuntimeDiagnostics> m_diagnostics;
    QString m_stagingRoot;
    Archive m_archive;
    IdentifierSource m_newID;
};
