#include "core/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace Json {

namespace {

QString describePath(const QString& path)
{
    return path.isEmpty() ? QStringLiteral("<root>") : path;
}

QString composeMessage(DecodingErrorKind kind, const QString& path, const QString& detail)
{
    const char* label = "";
    switch (kind) {
    case DecodingErrorKind::keyNotFound:
        label = "keyNotFound";
        break;
    case DecodingErrorKind::typeMismatch:
        label = "typeMismatch";
        break;
    case DecodingErrorKind::unknownValue:
        label = "unknownValue";
        break;
    case DecodingErrorKind::dataCorrupted:
        label = "dataCorrupted";
        break;
    }
    return QStringLiteral("%1 at %2: %3").arg(QString::fromLatin1(label), describePath(path), detail);
}

bool isDigits(const QString& text, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

int number(const QString& text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text.at(i).unicode() - '0');
    return value;
}

} // namespace

DecodingError::DecodingError(DecodingErrorKind kind, QString codingPath, QString detail)
    : std::runtime_error(composeMessage(kind, codingPath, detail).toStdString())
    , m_kind(kind)
    , m_codingPath(std::move(codingPath))
    , m_detail(std::move(detail))
{
}

QString joinPath(const QString& base, const QString& key)
{
    return base.isEmpty() ? key : base + QLatin1Char('.') + key;
}

QString indexPath(const QString& base, qsizetype index)
{
    return base + QStringLiteral("[%1]").arg(index);
}

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("Bool");
    case QJsonValue::Double:
        return QStringLiteral("Number");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("Array");
    case QJsonValue::Object:
        return QStringLiteral("Dictionary");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

void throwTypeMismatch(const QString& path, const char* expected, const QJsonValue& found)
{
    throw DecodingError(DecodingErrorKind::typeMismatch, path,
        QStringLiteral("Expected to decode %1 but found %2 instead.")
            .arg(QString::fromLatin1(expected), typeName(found)));
}

QString dateText(const QDateTime& moment)
{
    const QDateTime utc = moment.toUTC();
    // Whole seconds: the sub-second part is dropped, never rounded up.
    const qint64 ms = utc.toMSecsSinceEpoch();
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

std::optional<QDateTime> parseDateText(const QString& text)
{
    // yyyy-MM-ddTHH:mm:ssZ, exactly 20 characters.
    if (text.size() != 20)
        return std::nullopt;
    if (!isDigits(text, 0, 4) || text.at(4) != QLatin1Char('-') || !isDigits(text, 5, 2)
        || text.at(7) != QLatin1Char('-') || !isDigits(text, 8, 2) || text.at(10) != QLatin1Char('T')
        || !isDigits(text, 11, 2) || text.at(13) != QLatin1Char(':') || !isDigits(text, 14, 2)
        || text.at(16) != QLatin1Char(':') || !isDigits(text, 17, 2) || text.at(19) != QLatin1Char('Z'))
        return std::nullopt;
    const QDate date(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
    const QTime time(number(text, 11, 2), number(text, 14, 2), number(text, 17, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString uuidText(const QUuid& id)
{
    // QUuid's text without braces, in upper case, written directly.
    static constexpr char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = id.toRfc4122();
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = QLatin1Char('-');
        const auto byte = static_cast<unsigned char>(bytes[i]);
        *out++ = QLatin1Char(digits[byte >> 4]);
        *out++ = QLatin1Char(digits[byte & 0x0F]);
    }
    return text;
}

std::optional<QUuid> parseUuidText(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

QJsonValue Codec<double>::encode(double v)
{
    if (!std::isfinite(v))
        throw std::invalid_argument("Unable to encode a non-finite number as JSON.");
    return v;
}

double Codec<double>::decode(const QJsonValue& v, const QString& path)
{
    if (!v.isDouble())
        throwTypeMismatch(path, "Double", v);
    return v.toDouble();
}

std::int64_t decodeInteger(const QJsonValue& v, const QString& path, std::int64_t min, std::int64_t max)
{
    if (!v.isDouble())
        throwTypeMismatch(path, "Int", v);
    const double d = v.toDouble();
    if (std::trunc(d) != d || d < static_cast<double>(min) || d > static_cast<double>(max))
        throw DecodingError(DecodingErrorKind::dataCorrupted, path,
            QStringLiteral("Parsed JSON number <%1> does not fit.").arg(d));
    return v.toInteger();
}

QDateTime Codec<QDateTime>::decode(const QJsonValue& v, const QString& path)
{
    if (!v.isString())
        throwTypeMismatch(path, "String", v);
    if (auto moment = parseDateText(v.toString()))
        return *moment;
    throw DecodingError(DecodingErrorKind::dataCorrupted, path,
        QStringLiteral("Expected date string to be ISO8601-formatted."));
}

QUuid Codec<QUuid>::decode(const QJsonValue& v, const QString& path)
{
    if (!v.isString())
        throwTypeMismatch(path, "String", v);
    if (auto id = parseUuidText(v.toString()))
        return *id;
    throw DecodingError(DecodingErrorKind::dataCorrupted, path,
        QStringLiteral("Attempted to decode UUID from invalid UUID string."));
}

Reader::Reader(const QJsonValue& value, QString path)
    : m_path(std::move(path))
{
    if (!value.isObject())
        throwTypeMismatch(m_path, "Dictionary", value);
    m_object = value.toObject();
}

bool Reader::has(const QString& key) const
{
    const auto it = m_object.constFind(key);
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

Reader Reader::nested(const QString& key) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isNull() || it->isUndefined())
        throw DecodingError(DecodingErrorKind::keyNotFound, pathOf(key),
            QStringLiteral("No value associated with key \"%1\".").arg(key));
    return Reader(*it, pathOf(key));
}

QByteArray write(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A bare scalar: wrap it in an array and strip the brackets.
    QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

QString writeText(const QJsonValue& value)
{
    return QString::fromUtf8(write(value));
}

QJsonValue parse(const QByteArray& text, const QString& path)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(DecodingErrorKind::dataCorrupted, path,
            QStringLiteral("The given data was not valid JSON: %1.").arg(error.errorString()));
    if (document.isArray())
        return document.array();
    return document.object();
}

} // namespace Json
