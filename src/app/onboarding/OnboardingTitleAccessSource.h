#pragma once

#include "app/onboarding/OnboardingTitleAccess.h"

#include <QString>
#include <QStringList>

#include <optional>

class AppStore;

namespace OnboardingTitleAccessSource {

// What the store's capture reads of this session (rechecked through the store, or followed
// as capture's status changes), the session's window source asked again, and GNOME's
// Extensions app where it is installed.
OnboardingTitleAccess::Source forStore(AppStore& store);

// The desktop entry of GNOME's Extensions app among the XDG data folders, on a GNOME
// desktop only. Pure but for the file lookups.
std::optional<QString> gnomeExtensionsApp(const QString& currentDesktop, const QStringList& dataFolders);

} // namespace OnboardingTitleAccessSource
