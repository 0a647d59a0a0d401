#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Finds the resource bundle (soundscape loops, onboarding movies and images, the
// companion's artwork) both in an installed program and when the executable runs from a
// build folder.
namespace KeltariResources {

inline constexpr auto bundleFolderName = "Keltari_Keltari.bundle";

// The places looked at, in order, for a program whose own folder is `bundleDir` and whose
// resources, when it has a resource folder, live in `resourceDir`:
//   <resourceDir>/Keltari_Keltari.bundle                  (only when a resource folder is given)
//   <bundleDir>/Contents/Resources/Keltari_Keltari.bundle
//   <bundleDir>/Keltari_Keltari.bundle                    (beside the executable)
//   <bundleDir>/../Keltari_Keltari.bundle                 (one folder up)
// A place that resolves to the same folder as an earlier one is dropped; the places
// themselves are returned as built, not resolved.
QStringList candidates(const QString& bundleDir, const std::optional<QString>& resourceDir);

// The first candidate that is a readable folder holding at least one entry; nullopt when
// none is.
std::optional<QString> resolveBundle(const QString& bundleDir, const std::optional<QString>& resourceDir);

// The installed resource folder of an executable in `executableDir`: <prefix>/share/pallamo
// for an executable in <prefix>/bin.
QString installedResourceDir(const QString& executableDir);

// resolveBundle() of the running executable's folder and its installed resource folder,
// looked up once per process: a bundle that is missing at the first call stays missing.
const std::optional<QString>& bundle();

} // namespace KeltariResources
