#pragma once

#include "RepositoryTestSupport.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackError.h"

// Records of the planning tables and a way to make one table's writes fail, on top of the
// repository fixture.
class PlanningStorageTest : public RepositoryTest {
protected:
    std::unique_ptr<SQLiteZedeRiviRepository> repository = open();

    static QUuid uuid(int n)
    {
        return QUuid(QStringLiteral("C0000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
    }
    static QString idText(int n) { return Json::uuidText(uuid(n)); }

    static QDateTime at(int minutes) { return QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC).addSecs(60 * minutes); }

    static ActionTodo todo(int n, ActionTodoAddress address, ActionTodoState state = ActionTodoState::open)
    {
        ActionTodo t;
        t.id = uuid(n);
        t.title = QStringLiteral("todo %1").arg(n);
        t.address = std::move(address);
        t.state = state;
        t.createdAt = at(n);
        t.updatedAt = at(n + 100);
        t.stateChangedAt = at(n + 200);
        return t;
    }
    static ActionTodo dayTodo(int n, const QString& key, ActionTodoState state = ActionTodoState::open)
    {
        return todo(n, ActionTodoAddress::day(key), state);
    }

    // A project row of the profile, so that records may refer to it.
    void insertProject(int n, bool archived = false)
    {
        auto db = raw();
        db->execute(QStringLiteral("INSERT OR IGNORE INTO profiles (id, display_name, timezone, created_at, updated_at)"
                                   " VALUES ('local-profile', 'Local Profile', 'UTC', ?, ?)"),
            { QStringLiteral("2025-03-01T00:00:00.000Z"), QStringLiteral("2025-03-01T00:00:00.000Z") });
        db->execute(QStringLiteral("INSERT INTO projects (id, profile_id, name, color_token, is_archived, created_at,"
                                      " updated_at) VALUES (?, 'local-profile', ?, 'focus', ?, ?, ?)"),
            { idText(n), QStringLiteral("project %1").arg(n), archived, QStringLiteral("2025-03-01T00:00:00.000Z"),
                QStringLiteral("2025-03-01T00:00:00.000Z") });
    }

    // Every insert into or update of `table` fails from now on, as a full disk or a
    // constraint would.
    void breakWritesTo(const QString& table)
    {
        auto db = raw();
        for (const char* event : { "INSERT", "UPDATE", "DELETE" })
            db->execute(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'injected"
                                       " failure'); END")
                            .arg(table, QString::fromLatin1(event)));
    }

    QString profileUpdatedAt() { return texts(QStringLiteral("SELECT updated_at FROM profiles")).value(0); }

    template <typename F>
    static ActionFeedbackError expectCloseError(F&& call)
    {
        try {
            call();
        } catch (const ActionFeedbackError& error) {
            return error;
        }
        ADD_FAILURE() << "no ActionFeedbackError thrown";
        return ActionFeedbackError::invalidDailyClose({});
    }
};
