#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A later launch the running window program did not answer in time (stopped, or busy) is kept
// as one file in the user's private runtime folder, and the running program takes it once it
// answers again: the browser's sign-in callback is not lost. Only this user can write there.
namespace LaunchHandoff {

struct Launch {
    QString id; // a UUID's text, unique per launch; also what the bus call carried
    QStringList arguments;
    QString activationToken;
    QDateTime keptAt;

    friend bool operator==(const Launch&, const Launch&) = default;
};

// A launch kept longer than this is dropped unread: its callback has expired by then.
inline constexpr qint64 keptForMilliseconds = 10 * 60 * 1000;
// Larger files are not launches of this program.
inline constexpr qint64 maximumFileBytes = 64 * 1024;

// "$XDG_RUNTIME_DIR/pallamo/launches"; none without an absolute runtime folder.
std::optional<QString> defaultFolder();

// The file's bytes (compact JSON; the one writer of the form).
QByteArray toJson(const Launch& launch);
// None for anything that is not a launch of that form.
std::optional<Launch> fromJson(const QByteArray& json);

// Writes one launch into `folder` (made private first, as is its parent); false when it
// cannot be written safely.
bool keep(const QString& folder, const Launch& launch);

// Removes every kept launch from `folder` and answers those kept within `keptForMilliseconds`
// before `now`, oldest first. Links, other users' files and unreadable ones are removed too.
std::vector<Launch> takeAll(const QString& folder, const QDateTime& now);

} // namespace LaunchHandoff
