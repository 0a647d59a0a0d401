#include "core/recommendation/ProjectSemanticCacheKey.h"

#include "core/text/CanonicalJSON.h"

#include <QJsonObject>

QString ProjectSemanticCacheKey::filename() const
{
    const QJsonObject modelObject { { QStringLiteral("space"), model.space },
        { QStringLiteral("dimension"), qint64(model.dimension) },
        { QStringLiteral("encodingVersion"), qint64(model.encodingVersion) },
        { QStringLiteral("evidenceVersion"), qint64(model.evidenceVersion) } };
    const QJsonObject key { { QStringLiteral("textHash"), textHash },
        { QStringLiteral("model"), modelObject } };
    // Strings and integers always have a form, so the encoding cannot fail.
    return hash(CanonicalJSON::encode(key).value_or(QByteArray())) + QStringLiteral(".pvec");
}

QString ProjectSemanticCacheKey::hash(const QByteArray& bytes) { return CanonicalJSON::sha256Hex(bytes); }
