#include "ui/onboarding/OnboardingResources.h"

#include "core/KeltariResources.h"

#include <QDir>
#include <QFileInfo>

namespace OnboardingResources {

std::optional<QString> file(const std::optional<QString>& bundle, const QString& name, const QString& extension)
{
    if (!bundle)
        return std::nullopt;
    const QString path = QDir(*bundle).filePath(name + QLatin1Char('.') + extension);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> file(const QString& name, const QString& extension)
{
    return file(KeltariResources::bundle(), name, extension);
}

namespace {

std::optional<QImage> load(const QString& name)
{
    const auto path = file(name, QStringLiteral("png"));
    if (!path)
        return std::nullopt;
    QImage image(*path);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

const std::optional<QImage>& portrait()
{
    static const std::optional<QImage> image = load(QStringLiteral("PallamoOnboardingPortrait"));
    return image;
}

const std::optional<QImage>& appIcon()
{
    static const std::optional<QImage> image = load(QStringLiteral("PallamoAppIcon"));
    return image;
}

} // namespace OnboardingResources
