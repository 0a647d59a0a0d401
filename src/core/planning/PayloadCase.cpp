#include "core/planning/PayloadCase.h"

namespace PayloadCase {

QJsonObject wrap(const QString& caseName, const QJsonObject& payload)
{
    QJsonObject object;
    object.insert(caseName, payload);
    return object;
}

QJsonObject single(const QJsonValue& value)
{
    QJsonObject object;
    object.insert(QStringLiteral("_0"), value);
    return object;
}

QString caseKey(const Json::Reader& reader, std::initializer_list<const char*> cases)
{
    QString found;
    int count = 0;
    for (const char* name : cases) {
        const QString key = QString::fromLatin1(name);
        if (reader.object().contains(key)) {
            found = key;
            ++count;
        }
    }
    if (count != 1)
        throw Json::DecodingError(Json::DecodingErrorKind::typeMismatch, reader.path(),
            QString::fromLatin1(invalidKeyCountMessage));
    return found;
}

} // namespace PayloadCase
