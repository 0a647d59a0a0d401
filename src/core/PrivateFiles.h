#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Folders and files that hold the user's own data (window titles, notes, the event log)
// are readable by their owner only.
//
// A path that is a symbolic link is never written through nor narrowed: what it names may be
// another program's file. Every write and every narrowing of such a path goes through here.
namespace PrivateFiles {

// Creates the folder and any missing parent; every folder created here gets 0700, folders
// that already exist keep their permissions. False when a folder could not be made.
bool ensureDirectory(const QString& path);
// Takes the group's and others' rights away from an existing folder (only that one, not its
// parents) or file; the owner's own rights are never added to. False when that failed, when
// the path is a symbolic link or belongs to another user (each left as it is).
bool restrictDirectory(const QString& path);
bool restrictFile(const QString& path);
// Whether the path itself is a symbolic link (its target is not looked at).
bool isLink(const QString& path);
// The per-user data folder of the application ("<XDG data>/Pallamo"), not created here.
QString applicationDataDirectory();

enum class WriteOutcome { written, linked, failed };
struct Written {
    WriteOutcome outcome = WriteOutcome::written;
    QString error; // the system's words when it failed
    explicit operator bool() const { return outcome == WriteOutcome::written; }
};
// Replaces the file atomically with `bytes`, with `permissions` from its first byte. A
// path that is a symbolic link is left as it is, and so is its target (`linked`).
Written writeFile(const QString& path, const QByteArray& bytes,
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner);
// Opens (making it, owner only, when missing) a file the program only holds open, never through
// a link at the path; where it cannot be made (a read-only folder) an existing one is opened
// for reading. The descriptor does not pass to programs started later. -1 and the system's
// words when it failed.
struct Opened {
    int descriptor = -1;
    QString error;
};
Opened openHeldFile(const QString& path);
// "无法保存到“preferences.json”：它是一个符号链接……": what the user is told for a linked path.
QString linkedText(const QString& path);

} // namespace PrivateFiles
