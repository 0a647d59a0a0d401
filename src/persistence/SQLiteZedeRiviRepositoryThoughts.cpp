#include "core/StoredTimestamp.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <algorithm>

// No operation here checks the day key: a malformed key finds no row, and a thought saved
// under one is stored as given. Unlike the other reads, a stored time that does not parse
// only leaves its thought out.

std::optional<MorningThought> SQLiteZedeRiviRepository::loadMorningThought(const QString& localDateKey)
{
    std::optional<MorningThought> thought;
    m_database->query(QStringLiteral("SELECT text, updated_at FROM morning_thoughts"
                                     " WHERE profile_id = ? AND local_date_key = ? LIMIT 1"),
        { profileId, localDateKey }, [&](const SQLiteRow& row) {
            const auto text = row.text(0);
            const auto updatedAt = StoredTimestamp::parse(row.text(1).value_or(QString()));
            if (!text || !updatedAt)
                return;
            thought = MorningThought { localDateKey, *text, *updatedAt };
        });
    return thought;
}

std::vector<MorningThought> SQLiteZedeRiviRepository::loadMorningThoughts(int limit)
{
    std::vector<MorningThought> thoughts;
    m_database->query(QStringLiteral("SELECT local_date_key, text, updated_at FROM morning_thoughts"
                                     " WHERE profile_id = ? ORDER BY local_date_key DESC LIMIT ?"),
        { profileId, std::max(limit, 0) }, [&](const SQLiteRow& row) {
            const auto key = row.text(0);
            const auto text = row.text(1);
            const auto updatedAt = StoredTimestamp::parse(row.text(2).value_or(QString()));
            if (!key || !text || !updatedAt)
                return;
            thoughts.push_back({ *key, *text, *updatedAt });
        });
    return thoughts;
}

void SQLiteZedeRiviRepository::saveMorningThought(const MorningThought& thought)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save thoughts."));
    m_database->transaction([&] {
        upsertProfile();
        m_database->execute(
            QStringLiteral("INSERT INTO morning_thoughts (profile_id, local_date_key, text, updated_at)"
                           " VALUES (?, ?, ?, ?) ON CONFLICT(profile_id, local_date_key) DO UPDATE SET"
                           " text = excluded.text, updated_at = excluded.updated_at"),
            { profileId, thought.localDateKey, thought.text, stored(thought.updatedAt) });
    });
}

void SQLiteZedeRiviRepository::deleteMorningThought(const QString& localDateKey)
{
    refuseIfReadOnly(QStringLiteral("Read-only repository cannot save thoughts."));
    m_database->execute(QStringLiteral("DELETE FROM morning_thoughts WHERE profile_id = ? AND local_date_key = ?"),
        { profileId, localDateKey });
}
