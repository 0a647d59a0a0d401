#include "app/update/AppUpdateConfiguration.h"

#include <QByteArray>

namespace {

bool isStrictBase64(const QString& text)
{
    if (text.isEmpty() || text.size() % 4 != 0)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool alphabet = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
            || u == '/' || u == '=';
        if (!alphabet)
            return false;
    }
    return true;
}

} // namespace

std::optional<AppUpdateConfiguration> AppUpdateConfiguration::fromInfo(const QVariantMap& info)
{
    const QVariant feed = info.value(QString::fromLatin1(feedURLKey));
    if (feed.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUrl url(feed.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;

    const QVariant key = info.value(QString::fromLatin1(publicKeyKey));
    if (key.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString keyText = key.toString();
    if (!isStrictBase64(keyText))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        keyText.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return std::nullopt;
    return AppUpdateConfiguration { url, keyText };
}
