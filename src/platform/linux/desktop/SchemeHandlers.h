#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/linux/desktop/DesktopEntryIndex.h"

#include <optional>

// Whether the desktop has an application for a link scheme: an installed desktop entry
// lists "x-scheme-handler/<scheme>" in its MimeType, or a mimeapps.list names one.
namespace SchemeHandlers {

// $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, then the data folders' applications/, each with
// "mimeapps.list", in the order the desktop reads them.
QStringList mimeappsFiles();

// The desktop ids a mimeapps.list names for `mimeType` under [Default Applications] or
// [Added Associations].
QStringList namedHandlers(const QString& mimeappsText, const QString& mimeType);

bool hasHandler(const QString& scheme, DesktopEntryIndex& index, const QStringList& mimeapps = mimeappsFiles());

// The installed application that opens the scheme's links: the first installed one a
// mimeapps.list names (the user's choice), else the first entry listing the scheme.
std::optional<DesktopEntry> handler(
    const QString& scheme, DesktopEntryIndex& index, const QStringList& mimeapps = mimeappsFiles());

// Opens `url` through the desktop when its scheme has a handler; false otherwise or when
// the desktop refuses it. (Kept apart from the rest, so the command-line modes need no GUI
// library for the lookups.)
bool openWithHandler(const QUrl& url, DesktopEntryIndex& index);

} // namespace SchemeHandlers
