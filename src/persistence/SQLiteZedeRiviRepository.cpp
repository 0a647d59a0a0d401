#include "persistence/SQLiteZedeRiviRepository.h"

#include "core/PrivateFiles.h"
#include "core/StoredTimestamp.h"
#include "core/diagnostics/RuntimeDiagnostics.h"
#include "persistence/ActivityEventLoadCache.h"
#include "persistence/TimeBlockLoadCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

SQLiteZedeRiviRepository::Environment completed(SQLiteZedeRiviRepository::Environment environment)
{
    if (!environment.clock)
        environment.clock = [] { return QDateTime::currentDateTimeUtc(); };
    if (!environment.calendar)
        environment.calendar = [] { return Calendar::current(); };
    if (!environment.diagnostics)
        environment.diagnostics = RuntimeDiagnostics::shared();
    return environment;
}

// A new database file is owner-only from its first byte; SQLite gives its journal files the
// same permissions.
void createPrivateFileIfMissing(const QString& path)
{
    if (QFileInfo::exists(path))
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        file.close();
}

// The file and the companions SQLite makes beside it.
QStringList fileAndCompanions(const QString& path)
{
    return { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal") };
}

// A link among the file and its companions is neither written through nor narrowed: the store
// refuses to open.
void refuseLinks(const QString& path)
{
    for (const QString& each : fileAndCompanions(path)) {
        if (PrivateFiles::isLink(each))
            throw PersistenceError::sqlite(QStringLiteral("Refused a database file that is a symbolic link: ") + each);
    }
}

// The program's own data folder is the owner's only, also where an earlier version left it
// wider; a folder given elsewhere, or a linked one, is used as it is.
void narrowDataFolder(const QString& path)
{
    const QString data = PrivateFiles::applicationDataDirectory();
    if (!data.isEmpty() && QFileInfo(path).absolutePath() == QDir::cleanPath(QFileInfo(data).absoluteFilePath()))
        PrivateFiles::restrictDirectory(data);
}

// Once the file opened as this program's database: it and its companions are the owner's only.
// A file that did not open is not the program's to change.
void narrowFileAndCompanions(const QString& path)
{
    for (const QString& each : fileAndCompanions(path)) {
        if (QFileInfo::exists(each))
            PrivateFiles::restrictFile(each);
    }
}

} // namespace

QString SQLiteZedeRiviRepository::defaultDatabasePath()
{
    const QString folder = PrivateFiles::applicationDataDirectory();
    if (folder.isEmpty())
        throw PersistenceError::sqlite(QStringLiteral("Unable to locate the user data folder."));
    return QDir(folder).filePath(QStringLiteral("pallamo.sqlite"));
}

SQLiteZedeRiviRepository::SQLiteZedeRiviRepository(std::optional<QString> filePath, Environment environment)
    : m_environment(completed(std::move(environment)))
{
    m_filePath = filePath ? *filePath : defaultDatabasePath();
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!PrivateFiles::ensureDirectory(folder)) {
        if (folderPathHoldsFile())
            throw PersistenceError::sqlite(folderPathHoldsFileMessage(folder));
        throw PersistenceError::sqlite(QStringLiteral("Unable to create the database folder: ") + folder);
    }
    refuseLinks(m_filePath);
    narrowDataFolder(m_filePath);
    m_openedExistingFile = QFileInfo::exists(m_filePath);
    createPrivateFileIfMissing(m_filePath);
    m_isReadOnly = false;
    openGuarded([&] {
        m_database = std::make_unique<LocalSQLiteDatabase>(m_filePath, SQLiteOpenMode::readWrite, m_environment.diagnostics);
        m_database->countWritesNaming(QStringLiteral("activity_events"));
        m_database->countWritesNaming(QStringLiteral("time_blocks"));
        m_database->countWritesNaming(QStringLiteral("focus_sessions"));
        m_database->countWritesNaming(QStringLiteral("profiles"));
        m_database->countWritesNaming(QStringLiteral("projects"));
        m_database->countWritesNaming(QStringLiteral("labels"));
        if (!m_environment.reusesWork)
            m_database->setStatementCacheCapacity(0);
        // Read first: a file that is no database, or a newer version's, is not narrowed either.
        refuseNewerSchema();
        narrowFileAndCompanions(m_filePath);
        applySchema();
        m_database->checkBeforeWrites([this] { guardFileBeforeWrite(); });
    });
}

SQLiteZedeRiviRepository::SQLiteZedeRiviRepository(const ReadOnly& readOnly, Environment environment)
    : m_environment(completed(std::move(environment)))
{
    m_filePath = readOnly.filePath;
    if (!QFileInfo::exists(m_filePath))
        throw PersistenceError::sqlite(QStringLiteral("Database does not exist: ") + m_filePath);
    m_isReadOnly = true;
    // Nothing is upgraded here, but a file that is no database or comes from a later
    // version fails now, with its own message, rather than at some later read.
    openGuarded([&] {
        m_database = std::make_unique<LocalSQLiteDatabase>(m_filePath,
            readOnly.leavesNoTrace ? SQLiteOpenMode::readOnlyUntouched : SQLiteOpenMode::readOnly,
            m_environment.diagnostics);
        m_database->countWritesNaming(QStringLiteral("activity_events"));
        if (!m_environment.reusesWork)
            m_database->setStatementCacheCapacity(0);
        refuseNewerSchema();
    });
}

void SQLiteZedeRiviRepository::close() noexcept
{
    // A copy being made reads through the connection.
    waitForFileCopies();
    if (m_database)
        m_database->close();
}

// Whatever goes wrong while opening or upgrading reaches the caller as a PersistenceError;
// the failed step's transaction has rolled back, so the file is as it was before the step.
void SQLiteZedeRiviRepository::openGuarded(const std::function<void()>& body)
{
    try {
        body();
    } catch (const PersistenceError&) {
        throw;
    } catch (const std::exception& error) {
        throw PersistenceError::sqlite(
            QStringLiteral("Unable to open the database: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        throw PersistenceError::sqlite(QStringLiteral("Unable to open the database: unknown error."));
    }
}

SQLiteZedeRiviRepository::~SQLiteZedeRiviRepository() { waitForFileCopies(); }

void SQLiteZedeRiviRepository::upsertProfile()
{
    const QString zone = calendar().timeZoneId();
    const auto asNow = [&] {
        return EnsuredProfile { m_database->dataVersion(), m_database->writesNaming(QStringLiteral("profiles")),
            m_database->rollbacks(), zone };
    };
    if (m_environment.reusesWork && m_ensuredProfile && *m_ensuredProfile == asNow())
        return;
    m_ensuredProfile.reset();
    const QString moment = nowText();
    m_database->execute(QStringLiteral("INSERT INTO profiles (id, display_name, timezone, created_at, updated_at)"
                                       " VALUES (?, ?, ?, ?, ?)"
                                       " ON CONFLICT(id) DO UPDATE SET timezone = excluded.timezone,"
                                       " updated_at = excluded.updated_at WHERE timezone IS NOT excluded.timezone"),
        { profileId, QStringLiteral("Local Profile"), zone, moment, moment });
    if (m_environment.reusesWork)
        m_ensuredProfile = asNow();
}

SQLiteZedeRiviRepository::EnsuredDefaults SQLiteZedeRiviRepository::defaultsAsNow(
    std::int64_t dataVersion, const std::vector<Theme>& themes) const
{
    return { dataVersion, m_database->writesNaming(QStringLiteral("projects")),
        m_database->writesNaming(QStringLiteral("labels")), themes };
}

void SQLiteZedeRiviRepository::refuseIfReadOnly(const QString& message) const
{
    if (m_isReadOnly)
        throw PersistenceError::sqlite(message);
}

QDateTime SQLiteZedeRiviRepository::now() const
{
    return StoredTimestamp::truncatedToMilliseconds(m_environment.clock().toUTC());
}

Calendar SQLiteZedeRiviRepository::calendar() const
{
    return m_environment.calendar();
}

QString SQLiteZedeRiviRepository::stored(const QDateTime& moment)
{
    return StoredTimestamp::format(moment);
}

std::optional<QString> SQLiteZedeRiviRepository::stored(const std::optional<QDateTime>& moment)
{
    if (!moment)
        return std::nullopt;
    return StoredTimestamp::format(*moment);
}

QDateTime SQLiteZedeRiviRepository::date(const QString& text)
{
    if (auto moment = StoredTimestamp::parse(text))
        return *moment;
    throw PersistenceError::invalidDate(text);
}

std::optional<QDateTime> SQLiteZedeRiviRepository::optionalDate(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return date(*text);
}

QJsonValue SQLiteZedeRiviRepository::parseJSON(const QByteArray& bytes, const char* notUTF8Detail)
{
    if (!bytes.isValidUtf8())
        throw PersistenceError::invalidMetadata(QString::fromUtf8(notUTF8Detail));
    return Json::parse(bytes);
}
