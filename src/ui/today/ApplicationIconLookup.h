#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include <optional>

// Finds an application's icon from what capture recorded as its identifier: a desktop
// entry id ("org.gnome.Nautilus") or a WM_CLASS ("firefox", "Code"). It looks for a theme
// icon of that name, then for the desktop entry that names such a window (StartupWMClass,
// desktop id, reverse-DNS suffix) and takes its Icon key. A null icon when nothing matches.
namespace ApplicationIconLookup {

QIcon icon(const QString& applicationID);

// Forgets the index of desktop entries, so entries written afterwards are found.
void resetDesktopEntryIndex();

} // namespace ApplicationIconLookup

// The timeline's icons, looked up at most once per identifier for the life of the process,
// misses included.
namespace NativeTimelineIconCache {

// Rendered at 28 × 28 device pixels (14-point icons on a 2× screen stay sharp).
std::optional<QImage> image(const QString& applicationID);

} // namespace NativeTimelineIconCache
