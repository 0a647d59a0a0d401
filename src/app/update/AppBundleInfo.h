#pragma once

#include <QVariantMap>

// The build's information entries, the counterpart of an application bundle's
// information list: "CFBundleShortVersionString", "CFBundleVersion" and the two update
// settings, each present only when the build set it.
namespace AppBundleInfo {

QVariantMap dictionary();

// "<short version> (<build>)", with "开发版本" standing for a missing short version and "-"
// for a missing build.
QString versionDescription(const QVariantMap& info);

// The application object carries the build's short version, so every online request names it.
void applyVersionToApplication();

} // namespace AppBundleInfo
