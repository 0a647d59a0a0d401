#pragma once

#include <QString>

// Folders and files that hold the user's own data (window titles, notes, the event log)
// are readable by their owner only.
namespace PrivateFiles {

// Creates the folder and any missing parent; every folder created here gets 0700, folders
// that already exist keep their permissions. False when a folder could not be made.
bool ensureDirectory(const QString& path);
// Sets 0700 on an existing folder (only that one, not its parents); false when that failed.
bool restrictDirectory(const QString& path);
// Sets 0600 on an existing file; false when that failed.
bool restrictFile(const QString& path);
// The per-user data folder of the application ("<XDG data>/Pallamo"), not created here.
QString applicationDataDirectory();

} // namespace PrivateFiles
