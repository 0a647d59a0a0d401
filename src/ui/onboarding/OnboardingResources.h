#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The first-run images and movies in the resource bundle, each looked up by name and
// extension at the bundle's top level. Images load once per process; a missing or unreadable
// file stays missing.
namespace OnboardingResources {

// The file `name`.`extension` in `bundle`, when it exists.
std::optional<QString> file(const std::optional<QString>& bundle, const QString& name, const QString& extension);
// In the program's bundle.
std::optional<QString> file(const QString& name, const QString& extension);

const std::optional<QImage>& portrait(); // "PallamoOnboardingPortrait.png"
const std::optional<QImage>& appIcon(); // "PallamoAppIcon.png"

} // namespace OnboardingResources
