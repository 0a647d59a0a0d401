#pragma once

#include "RepositoryTestSupport.h"

#include "core/Json.h"
#include "core/StoredTimestamp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

// Rows written straight into the file, for states the repository's own writes never
// produce (a secondary share outside 0.01...0.99, a secondary equal to the primary,
// unreadable JSON, a timestamp in another form).
class RawRowTest : public RepositoryTest {
protected:
    std::unique_ptr<SQLiteZedeRiviRepository> repository = open();
    std::unique_ptr<LocalSQLiteDatabase> db = raw();

    // `prefix` is a hexadecimal digit.
    static QUuid uuid(char prefix, int n)
    {
        const QUuid id(QStringLiteral("%1%2-0000-0000-0000-000000000000").arg(QLatin1Char(prefix)).arg(n, 7, 10, QLatin1Char('0')));
        if (id.isNull())
            ADD_FAILURE() << "not an identifier: " << prefix << n;
        return id;
    }
    static QString text(const QUuid& id) { return Json::uuidText(id); }
    static QString at(const QDateTime& moment) { return StoredTimestamp::format(moment); }

    void SetUp() override { ensureProfile(); }

    void ensureProfile()
    {
        db->execute(QStringLiteral("INSERT OR IGNORE INTO profiles (id, display_name, timezone, created_at, updated_at)"
                                   " VALUES ('local-profile', 'Local Profile', 'UTC', '2025-01-01T00:00:00.000Z',"
                                   " '2025-01-01T00:00:00.000Z')"));
    }

    // A project row; `metadata` is the stored metadata text as it is.
    void insertProject(const QUuid& id, const QString& name, const QString& metadata,
        const QString& color = QStringLiteral("focus"), int archived = 0)
    {
        db->execute(QStringLiteral("INSERT INTO projects (id, profile_id, name, color_token, is_archived, metadata_json,"
                                   " created_at, updated_at) VALUES (?, 'local-profile', ?, ?, ?, ?, ?, ?)"),
            { text(id), name, color, archived, metadata, QStringLiteral("2025-01-01T00:00:00.000Z"),
                QStringLiteral("2025-01-01T00:00:00.000Z") });
    }

    static QString directionMetadata(const QString& kind, std::optional<qint64> sortIndex = std::nullopt)
    {
        QJsonObject object { { "directionKind", kind } };
        if (sortIndex)
            object.insert("sortIndex", *sortIndex);
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

    struct BlockRow {
        QUuid id;
        std::optional<QUuid> project;
        QDateTime start;
        std::optional<QDateTime> end;
        QString status = QStringLiteral("confirmed");
        std::optional<QUuid> secondary;
        std::optional<double> fraction;
        bool edited = false;
        QJsonArray evidence = {};
        std::optional<QString> updatedAt = std::nullopt; // the start when absent
        std::optional<QString> metadataText = std::nullopt; // replaces the built metadata
        QString title = QStringLiteral("block");
        QString label = QStringLiteral("Coding");
    };

    static QString blockMetadata(const BlockRow& row)
    {
        if (row.metadataText)
            return *row.metadataText;
        QJsonObject object { { "evidence", row.evidence }, { "statusText", QStringLiteral("已确认") },
            { "confirmationOptions", QJsonArray {} } };
        if (row.secondary)
            object.insert("secondaryProjectID", text(*row.secondary));
        if (row.fraction)
            object.insert("secondaryProjectFraction", *row.fraction);
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

    void insertBlock(const BlockRow& row)
    {
        db->execute(QStringLiteral("INSERT INTO time_blocks (id, profile_id, project_id, start_at, end_at, title, label,"
                                   " block_type, status, confidence, source, is_user_edited, metadata_json, created_at,"
                                   " updated_at) VALUES (?, 'local-profile', ?, ?, ?, ?, ?, 'time_block', ?, 'high',"
                                   " 'generated', ?, ?, ?, ?)"),
            { text(row.id), row.project ? SQLiteBinding(text(*row.project)) : SQLiteBinding(), at(row.start),
                row.end ? SQLiteBinding(at(*row.end)) : SQLiteBinding(), row.title, row.label, row.status,
                row.edited, blockMetadata(row), at(row.start), row.updatedAt.value_or(at(row.start)) });
    }

    static QJsonObject correction(int n, const QString& title, std::optional<QString> detail)
    {
        QJsonObject line { { "id", text(uuid('E', n)) }, { "kind", QStringLiteral("userCorrection") },
            { "title", title } };
        if (detail)
            line.insert("detail", *detail);
        return line;
    }
};
