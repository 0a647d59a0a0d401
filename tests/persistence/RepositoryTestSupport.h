#pragma once

#include "core/diagnostics/RuntimeDiagnostics.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/PersistenceError.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

// A repository on a file in a temporary folder, with a clock the test sets, a fixed
// calendar and an event log of its own.
class RepositoryTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QDateTime clock = QDateTime(QDate(2025, 3, 1), QTime(8, 15, 30, 123), Qt::UTC);
    QString zone = QStringLiteral("Asia/Shanghai");
    std::shared_ptr<RuntimeDiagnostics> diagnostics
        = std::make_shared<RuntimeDiagnostics>(temp.filePath(QStringLiteral("diagnostics")));

    QString path() const { return temp.filePath(QStringLiteral("Pallamo/pallamo.sqlite")); }

    SQLiteZedeRiviRepository::Environment environment()
    {
        return { [this] { return clock; }, [this] { return Calendar(zone); }, diagnostics };
    }

    std::unique_ptr<SQLiteZedeRiviRepository> open()
    {
        return std::make_unique<SQLiteZedeRiviRepository>(path(), environment());
    }

    std::unique_ptr<SQLiteZedeRiviRepository> openReadOnly()
    {
        return std::make_unique<SQLiteZedeRiviRepository>(SQLiteZedeRiviRepository::ReadOnly { path() }, environment());
    }

    // A connection of the test's own to look at the file.
    std::unique_ptr<LocalSQLiteDatabase> raw()
    {
        return std::make_unique<LocalSQLiteDatabase>(path(), SQLiteOpenMode::readWrite, diagnostics);
    }

    static QStringList texts(LocalSQLiteDatabase& db, const QString& sql, const LocalSQLiteDatabase::Bindings& b = {})
    {
        QStringList result;
        db.query(sql, b, [&](const SQLiteRow& row) { result << row.text(0).value_or(QStringLiteral("<null>")); });
        return result;
    }

    QStringList texts(const QString& sql, const LocalSQLiteDatabase::Bindings& b = {}) { return texts(*raw(), sql, b); }

    std::int64_t scalar(const QString& sql, const LocalSQLiteDatabase::Bindings& b = {})
    {
        return raw()->scalarInt(sql, b);
    }

    static unsigned unixMode(const QString& file)
    {
        struct stat info {};
        if (::stat(QFile::encodeName(file).constData(), &info) != 0)
            return 0;
        return info.st_mode & 0777;
    }

    template <typename F>
    static PersistenceError expectPersistenceError(F&& call)
    {
        try {
            call();
        } catch (const PersistenceError& error) {
            return error;
        }
        ADD_FAILURE() << "no PersistenceError thrown";
        return PersistenceError::sqlite({});
    }
};
