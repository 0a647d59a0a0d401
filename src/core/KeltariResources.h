#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Finds the resource bundle (soundscape loops, onboarding movies and images, the
// companion's artwork) both in an installed program and when the executable runs from a
// build folder.
namespace KeltariResources {

inline constexpr auto bundleFolderName = "Keltari_Keltari.bundle";

// The places looked at, in order, for an executable in `executableDir`:
//   <executableDir>/../share/pallamo/Keltari_Keltari.bundle   (installed under a prefix)
//   <executableDir>/Keltari_Keltari.bundle                    (beside the executable)
//   <executableDir>/../Keltari_Keltari.bundle                 (one folder up)
// A place that resolves to the same folder as an earlier one is dropped.
QStringList candidates(const QString& executableDir);

// The first candidate that is a readable folder holding at least one entry; nullopt when
// none is.
std::optional<QString> resolveBundle(const QString& executableDir);

// resolveBundle() of the running executable's folder, looked up once per process.
const std::optional<QString>& bundle();

} // namespace KeltariResources
