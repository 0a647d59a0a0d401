#include "app/entry/LaunchArguments.h"

namespace LaunchArguments {

std::vector<QString> callbackURLs(const QStringList& arguments)
{
    std::vector<QString> urls;
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1String(callbackScheme) + QLatin1Char(':'), Qt::CaseInsensitive))
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.scheme().compare(QLatin1String(callbackScheme), Qt::CaseInsensitive) == 0
            && !(url.host().isEmpty() && url.path().isEmpty()))
            urls.push_back(argument);
    }
    return urls;
}

} // namespace LaunchArguments
